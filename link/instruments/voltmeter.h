#pragma once

#include "dbrecords.h"
#include "devicefacade.h"

#include <QStringList>

class VoltmeterWorker;

// The bench's programmable power supply (a "DP8" model on USB, through the VISA layer) as the
// GUI thread sees it: a process-wide facade over VoltmeterWorker, which runs in its own thread.
// Every wait also ends by the operation's own time-out, because VISA may block the worker for up
// to 5 s.
class Voltmeter : public DeviceFacade
{
    Q_OBJECT
public:
    static constexpr uint kDeviceKind = 5;

    static Voltmeter* instance();

    // The five middle texts of an entry joined by "::".
    static QString resourceOf(const S_UsbTable& entry);

    // The USB instruments the VISA layer sees now; any thread may call it.
    QStringList findUsbResources();
    // "%1(%2)" with the name and interface of the stored entry of the last identified instrument.
    QString deviceText();
    bool isConnected() const;
    bool isConnected(const S_UsbTable& entry) const;
    void autoConnect();
    bool manualConnect(const QString& resource, int timeout);
    bool writeData(const QString& cmd, int timeout);
    bool writeReadData(const QString& cmd, QString& answer, int timeout);

    bool setVoltage(int channel, float volts);
    bool setCurrent(int channel, float amps);
    bool setOutput(int channel, bool on);
    bool setVoltageProtection(int channel, float volts);
    bool setCurrentProtection(int channel, float amps);
    bool beep();
    bool clearStatus();
    bool reset();

    // The reading: 0 when the query fails, NaN (and a failure line) when the answer is not a number.
    float measureVoltage(int channel);
    float measureCurrent(int channel);
    float measurePower(int channel);
    // False also when the answer is not a number (with a failure line).
    bool isOutputOn(int channel);

signals:
    void connectChanged(bool connected);
    void connected(quint32 requestId, const QString& resource);
    void disconnected();
    void writtenData(quint32 requestId, const QString& cmd);
    void writtenReadData(quint32 requestId, const QString& cmd);

private:
    Voltmeter();
    float measure(const QString& cmd);

    VoltmeterWorker* worker;
};
