#pragma once

#include "device.h"

class N9020A;

// The spectrum analyzer's device face, over the N9020A facade.
class N9020ADevice : public Device
{
    Q_OBJECT
public:
    explicit N9020ADevice(QObject* parent = nullptr);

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
    N9020A* analyzer;
};
