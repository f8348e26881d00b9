/*
 * Turns the analyzer's SCPI operations into requests for N9020AWorker. Each method passes
 * request() a lambda that emits a signal carrying the request id, and names the worker's matching
 * finish signal. Only when request() returns Wait::Finished does the method read the worker's
 * stored result: writeResult(), getReadResult() or takeNumbers(). The setters build their command
 * text here, with numbers printed by general() and a trailing newline. Marker readings send two
 * commands in one text and parse the single answer line with ScpiNumber.
 */
#include "n9020a.h"

#include "autoconnectflag.h"
#include "logfile.h"
#include "n9020aworker.h"
#include "scpinumber.h"

namespace {

// The time in ms allowed to every fixed command and marker query below; the callers' own timeouts
// apply only to sendCommand, query and queryNumbers.
const int kCommandTimeout = 1000;

// "%g" of the value widened to double: C-locale syntax whatever the user's locale.
QString general(float value)
{
    // For example 1.5e9f becomes "1.5e+09", so setCenterFrequency(1.5e9f, "Hz") sends
    // ":FREQ:CENTER 1.5e+09Hz\n"; %g keeps six significant digits.
    return QString::asprintf("%g", double(value));
}

} // namespace

N9020A* N9020A::instance()
{
    // Created on the first call and kept for the life of the process; the function-local static
    // makes that first creation happen once even with concurrent callers.
    static N9020A* analyzer = new N9020A;
    return analyzer;
}

N9020A::N9020A() : worker(new N9020AWorker)
{
    // All connections are made before startWorker, so nothing the worker emits once it runs goes
    // unconnected.
    connect(worker, &N9020AWorker::connectChanged, this, &N9020A::connectChanged);
    connect(this, &N9020A::connected, worker, &N9020AWorker::onConnect);
    connect(this, &N9020A::disconnected, worker, &N9020AWorker::onDisconnect);
    connect(this, &N9020A::writeData, worker, &N9020AWorker::onWriteData);
    connect(this, &N9020A::writeReadData, worker, &N9020AWorker::onWriteReadData);
    connect(this, &N9020A::writeReadNumbers, worker, &N9020AWorker::onWriteReadNumbers);
    // The stored choice decides whether the worker starts scanning by itself, so auto-connect
    // survives a restart.
    worker->setAutoConnect(loadAutoConnectFlag(kDeviceKind));
    startWorker(worker);
}

QString N9020A::peerAddress() const
{
    return worker->peerAddress();
}

int N9020A::peerPort() const
{
    return worker->peerPort();
}

bool N9020A::isConnected(const QString& ip, int port) const
{
    if (!worker->isConnected())
        return false;
    // An empty ip with port 0 means "connected to any peer", which is how N9020ADevice asks.
    if (ip.isEmpty() && port == 0)
        return true;
    return worker->peerAddress() == ip && worker->peerPort() == port;
}

void N9020A::autoConnect()
{
    // Dropping the current link first matters because the worker's scan only tries a peer while
    // its socket is not connected.
    emit disconnected();
    worker->setAutoConnect(true);
    storeAutoConnectFlag(kDeviceKind, true);
}

bool N9020A::manualConnect(const QString& ip, int port, int timeout)
{
    worker->setAutoConnect(false);
    storeAutoConnectFlag(kDeviceKind, false);
    // Naming the peer already connected turns manualConnect into a disconnect that reports
    // success; with an empty ip and port 0 any link counts as that peer.
    if (isConnected(ip, port)) {
        emit disconnected();
        return true;
    }
    const Wait wait = request(worker, &N9020AWorker::connectFinish,
                              [&](quint32 id) { emit connected(id, ip, port, timeout); });
    if (wait == Wait::Refused) {
        ZAVIX_LOG_FAILURE(tr("N9020A is busy, connect is refused"));
        return false;
    }
    // Besides the request finishing, the worker must still count as connected, because a peer
    // whose identification did not match is dropped again.
    return wait == Wait::Finished && worker->isConnected();
}

bool N9020A::sendCommand(const QString& cmd, int timeout)
{
    const Wait wait =
        request(worker, &N9020AWorker::writeFinish, [&](quint32 id) { emit writeData(id, cmd, timeout); });
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("N9020A is busy, request is refused"));
    // A refused or unfinished request returns false without reading the worker's flag, which could
    // belong to an earlier write.
    return wait == Wait::Finished && worker->writeResult();
}

bool N9020A::query(const QString& cmd, QString& answer, int timeout)
{
    const Wait wait =
        request(worker, &N9020AWorker::writeReadFinish, [&](quint32 id) { emit writeReadData(id, cmd, timeout); });
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("N9020A is busy, request is refused"));
    if (wait != Wait::Finished)
        return false;
    return worker->getReadResult(answer);
}

void N9020A::queryNumbers(const QStringList& cmds, QStringList& answers, int timeout, const StopToken& stop)
{
    // Cleared first, so a refused or unfinished request leaves no answers from an earlier call.
    answers.clear();
    const Wait wait = request(worker, &N9020AWorker::writeReadNumbersFinish,
                              [&](quint32 id) { emit writeReadNumbers(id, cmds, timeout, stop); });
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("N9020A is busy, request is refused"));
    if (wait == Wait::Finished)
        answers = worker->takeNumbers();
}

float N9020A::markerValue(const QString& cmd)
{
    QString answer;
    if (!query(cmd, answer, kCommandTimeout))
        return 0;
    // A failed query gives 0 without parsing; only an answer that arrived goes through ScpiNumber.
    return ScpiNumber::reading(answer, this, __func__, __LINE__);
}

float N9020A::markerPeakPower(int marker)
{
    // Marker 1 gives ":CALC:MARK1:MAX\n; :CALC:MARK1:Y?\n": the marker moves to the peak, then one
    // answer line carries its level.
    return markerValue(QStringLiteral(":CALC:MARK%1:MAX\n; :CALC:MARK%1:Y?\n").arg(marker));
}

float N9020A::markerPeakFrequency(int marker)
{
    return markerValue(QStringLiteral(":CALC:MARK%1:MAX\n; :CALC:MARK%1:X?\n").arg(marker));
}

void N9020A::reset()
{
    sendCommand(QStringLiteral("*RST\n"), kCommandTimeout);
}

void N9020A::setCenterFrequency(float value, const QString& unit)
{
    sendCommand(QStringLiteral(":FREQ:CENTER ") + general(value) + unit + QLatin1Char('\n'), kCommandTimeout);
}

void N9020A::setSpan(float value, const QString& unit)
{
    sendCommand(QStringLiteral(":FREQ:SPAN ") + general(value) + unit + QLatin1Char('\n'), kCommandTimeout);
}

void N9020A::setStartFrequency(float value, const QString& unit)
{
    sendCommand(QStringLiteral(":FREQ:STAR ") + general(value) + unit + QLatin1Char('\n'), kCommandTimeout);
}

void N9020A::setStopFrequency(float value, const QString& unit)
{
    sendCommand(QStringLiteral(":FREQ:STOP ") + general(value) + unit + QLatin1Char('\n'), kCommandTimeout);
}

void N9020A::setReferenceLevel(int level)
{
    // The level goes in as an integer with the unit attached, e.g. -10 gives
    // ":DISP:WIND:TRAC:Y:RLEV -10dBm\n"; the setters ignore sendCommand's result.
    sendCommand(QStringLiteral(":DISP:WIND:TRAC:Y:RLEV %1dBm\n").arg(level), kCommandTimeout);
}

void N9020A::setAttenuation(int attenuation)
{
    sendCommand(QStringLiteral(":POW:ATT %1dB\n").arg(attenuation), kCommandTimeout);
}

void N9020A::markerToPeak(int marker)
{
    sendCommand(QStringLiteral(":CALC:MARK%1:MAX\n").arg(marker), kCommandTimeout);
}

void N9020A::setMarkerPositionMode(int marker)
{
    sendCommand(QStringLiteral(":CALC:MARK%1:MODE POS\n").arg(marker), kCommandTimeout);
}

void N9020A::setTraceAverage()
{
    sendCommand(QStringLiteral(":TRAC:TYPE AVER\n"), kCommandTimeout);
}

void N9020A::setTraceClearWrite()
{
    sendCommand(QStringLiteral(":TRAC:TYPE WRITE\n"), kCommandTimeout);
}

void N9020A::setTraceMaxHold()
{
    sendCommand(QStringLiteral(":TRAC:TYPE MAXH\n"), kCommandTimeout);
}
