#pragma once

#include "connectstatus.h"
#include "dbrecords.h"
#include "visa.h"

#include <QObject>
#include <QString>

class QTcpSocket;

// The bench signal generator, over GPIB (through the VISA layer) or TCP. It lives in the GUI
// thread and waits in local event loops (GPIB reads block inside VISA instead). An entry whose
// ip is empty or "0.0.0.0" is GPIB with its port as the GPIB address. Traffic goes to the debug
// dock.
class SignalGenerator : public QObject
{
    Q_OBJECT
public:
    static SignalGenerator* instance();

    bool isConnected() const;
    bool isConnected(const S_NetworkTable& entry) const;
    S_NetworkTable networkTable() const;

    bool write(const QString& cmd);
    bool read(QString& answer);
    bool writeRead(const QString& cmd, QString& answer, int timeout);
    bool connectDevice(const S_NetworkTable& entry, int timeout);
    void disconnectDevice();
    // Switches automatic mode off; the connection and the stored flag stay as they are.
    void stopAutoConnect();

    void reset();
    bool selectFsk();
    void setOutput(bool on);
    void setFrequency(uint hz);
    void setAmplitude(float level);
    // The queries fail (false, 0, 0) when the exchange fails. An answer that is not a number is
    // printed to the debug dock and gives false, 0 (no generator runs at 0 Hz) and NaN.
    bool outputState();
    int frequency();
    float amplitude();

    // "GPIB0::%d::INSTR" for a GPIB address.
    static QString gpibResource(int address);
    static bool isGpibEntry(const S_NetworkTable& entry);

signals:
    void connected(ConnectStatus status);

public slots:
    void checkConnect();
    void autoConnect(bool restore = false);
    bool manualConnect(S_NetworkTable entry);

private:
    explicit SignalGenerator(QObject* parent = nullptr);
    void printNotANumber(const QString& answer);

    QTcpSocket* socket;
    ViSession resourceManager = 0;
    ViSession instrument = 0;
    bool gpib = false;
    bool autoMode = false;
    bool connectedFlag = false;
    int nextIndex = 0;
    S_NetworkTable current;
};
