#pragma once

#include "connectstatus.h"
#include "device.h"

class SignalGenerator;

// The signal generator's device face, over SignalGenerator. Its status texts name the model text
// (idn) of the entry it works with.
class SignalGeneratorDevice : public Device
{
    Q_OBJECT
public:
    explicit SignalGeneratorDevice(QObject* parent = nullptr);

    bool isConnected() const override;
    // The stored entries as "idn - address:port" or "idn - GPIB0:address", each carrying the whole
    // entry as a map ("idn", "ip", "port", "remark").
    QVector<Address> addresses() const override;
    ConnectResult manualConnect(const Address& address) override;

protected:
    QString connectedText() const override;
    void startAutoConnect() override;
    void stopAutoConnect() override;
    void dropConnection() override;

private:
    void onStatus(ConnectStatus status);

    SignalGenerator* generator;
};
