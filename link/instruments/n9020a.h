#pragma once

#include "devicefacade.h"
#include "stoptoken.h"

#include <QStringList>

class N9020AWorker;

// The bench's spectrum analyzer over TCP as the GUI thread sees it: a process-wide facade over
// N9020AWorker, which runs in its own thread. Requests are always handed to the worker, which
// refuses them itself while the analyzer is not connected.
class N9020A : public DeviceFacade
{
    Q_OBJECT
public:
    static constexpr uint kDeviceKind = 2;

    static N9020A* instance();

    QString peerAddress() const;
    int peerPort() const;
    bool isConnected(const QString& ip = QString(), int port = 0) const;
    void autoConnect();
    bool manualConnect(const QString& ip, int port, int timeout);
    bool sendCommand(const QString& cmd, int timeout);
    bool query(const QString& cmd, QString& answer, int timeout);
    // The queries in one hand-over to the analyzer's thread, each as query() would send it; the
    // next goes out only after an answer that is a number, and not once `stop` is stopped
    // (checked between queries: the first always goes out). `answers` holds those answered, in
    // order: each a number but perhaps the last.
    void queryNumbers(const QStringList& cmds, QStringList& answers, int timeout,
                      const StopToken& stop = StopToken());
    // The marker's level or frequency as the analyzer sends it: 0 when the query fails, NaN (and a
    // failure line) when the answer is not a number.
    float markerPeakPower(int marker);
    float markerPeakFrequency(int marker);

    void reset();
    void setCenterFrequency(float value, const QString& unit);
    void setSpan(float value, const QString& unit);
    void setStartFrequency(float value, const QString& unit);
    void setStopFrequency(float value, const QString& unit);
    void setReferenceLevel(int level);
    void setAttenuation(int attenuation);
    void markerToPeak(int marker);
    void setMarkerPositionMode(int marker);
    void setTraceAverage();
    void setTraceClearWrite();
    void setTraceMaxHold();

signals:
    void connectChanged(bool connected);
    void connected(quint32 requestId, const QString& ip, int port, int timeout = 1000);
    void disconnected();
    void writeData(quint32 requestId, const QString& cmd, int timeout = 1000);
    void writeReadData(quint32 requestId, const QString& cmd, int timeout = 1000);
    void writeReadNumbers(quint32 requestId, const QStringList& cmds, int timeout, const StopToken& stop);

private:
    N9020A();
    float markerValue(const QString& cmd);

    N9020AWorker* worker;
};
