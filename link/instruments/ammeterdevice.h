#pragma once

#include "device.h"

class Ammeter;

// The ammeter's device face, over the Ammeter facade.
class AmmeterDevice : public Device
{
    Q_OBJECT
public:
    explicit AmmeterDevice(QObject* parent = nullptr);

    bool isConnected() const override;
    // The serial ports, each checked while the meter is connected on it.
    QVector<Address> addresses() const override;
    ConnectResult manualConnect(const Address& address) override;

protected:
    QString connectedText() const override;
    void startAutoConnect() override;
    void stopAutoConnect() override;
    void dropConnection() override;

private:
    Ammeter* ammeter;
};
