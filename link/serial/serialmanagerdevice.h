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
    // The serial ports, each checked while the link runs on it.
    QVector<Address> addresses() const override;
    ConnectResult manualConnect(const Address& address) override;

protected:
    QString connectedText() const override;
    void startAutoConnect() override;
    void stopAutoConnect() override;
    void dropConnection() override;

private:
    SerialManager* link;
};
