#pragma once

#include "device.h"

class SerialManager;

// The board link's device face, over the SerialManager facade.
class SerialManagerDevice : public Device
{
    Q_OBJECT
public:
    explicit SerialManagerDevice(QObject* parent = nullptr);

    bool isConnected() const override;
    QString statusText() const override;
    // The serial ports, each checked while the link runs on it.
    QVector<Address> addresses() const override;
    ConnectResult manualConnect(const Address& address) override;

protected:
    void startAutoConnect() override;
    void stopAutoConnect() override;
    void dropConnection() override;

private:
    QString connectedText() const;

    SerialManager* link;
};
