/*
 * Declares the scope's Device subclass, which holds the Scope instance and turns its connected
 * signal into Device status reports.
 */
#pragma once

#include "connectstatus.h"
#include "device.h"

class Scope;

// The oscilloscope's device face, over Scope.
class ScopeDevice : public Device
{
    Q_OBJECT
public:
    explicit ScopeDevice(QObject* parent = nullptr);

    bool isConnected() const override;
    // The stored addresses as "address:port".
    QVector<Address> addresses() const override;
    ConnectResult manualConnect(const Address& address) override;

protected:
    QString connectedText() const override;
    void startAutoConnect() override;
    void stopAutoConnect() override;
    void dropConnection() override;

private:
    void onStatus(ConnectStatus status);

    Scope* scope;
};
