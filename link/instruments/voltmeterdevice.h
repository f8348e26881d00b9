#pragma once

#include "device.h"

class Voltmeter;

// The programmable power supply's device face, over the Voltmeter facade.
class VoltmeterDevice : public Device
{
    Q_OBJECT
public:
    explicit VoltmeterDevice(QObject* parent = nullptr);

    bool isConnected() const override;
    // The stored USB instruments as "name:interface", each carrying its VISA resource.
    QVector<Address> addresses() const override;
    ConnectResult manualConnect(const Address& address) override;

protected:
    QString connectedText() const override;
    void startAutoConnect() override;
    void stopAutoConnect() override;
    void dropConnection() override;

private:
    Voltmeter* supply;
};
