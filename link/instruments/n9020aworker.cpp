/*
 * Runs the analyzer's TCP traffic in the worker's thread: connection attempts checked with
 * "*IDN?", plain writes, single queries and query sequences. Each ends with a finish signal
 * carrying its request id, after which the facade reads the stored result. mirrorState copies the
 * socket's connected state and peer into mutex-guarded fields, which the facade reads instead of
 * the socket. The closing flag marks aborts the worker starts itself, so the socket's disconnected
 * handler stays silent during them. Every query goes through writeReadLine, which drops stale
 * input, writes the command and leaves the answer text in answer for getReadResult, logAnswer and
 * onWriteReadNumbers.
 */
#include "n9020aworker.h"

#include "dbmanager.h"
#include "logfile.h"
#include "scpianswer.h"
#include "scpinumber.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>

namespace {

// The kind under which the analyzer's addresses are stored; it equals N9020A::kDeviceKind.
const unsigned kAnalyzerKind = 2;
const char* const kTrafficLog = "n9020ALog.txt";

} // namespace

#define N9020A_TRAFFIC(text) ZAVIX_LOG_LINE(QString::fromLatin1(kTrafficLog), text)

N9020AWorker::N9020AWorker(QObject* parent) : DeviceWorker(parent), socket(new QTcpSocket(this))
{
    connect(socket, &QTcpSocket::stateChanged, this, &N9020AWorker::mirrorState);
    // The analyzer closing the connection (or the network losing it) is a disconnect too.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // While the worker is aborting the socket itself, the handler stays silent; onDisconnect
        // announces false on its own.
        if (closing)
            return;
        mirrorState();
        emit connectChanged(false);
    });
}

N9020AWorker::~N9020AWorker() = default;

void N9020AWorker::mirrorState()
{
    QMutexLocker lock(&stateMutex);
    const bool socketConnected = socket->state() == QAbstractSocket::ConnectedState;
    setConnected(socketConnected);
    // Outside ConnectedState the peer is cleared to an empty text and port 0, so a stale peer can
    // never match N9020A::isConnected(ip, port).
    peerIp = socketConnected ? socket->peerAddress().toString() : QString();
    peerPortNumber = socketConnected ? socket->peerPort() : 0;
}

QString N9020AWorker::peerAddress() const
{
    QMutexLocker lock(&stateMutex);
    return peerIp;
}

int N9020AWorker::peerPort() const
{
    QMutexLocker lock(&stateMutex);
    return peerPortNumber;
}

bool N9020AWorker::getReadResult(QString& out) const
{
    out = answer;
    // After a failed query answer is empty, because writeReadLine clears what it received before
    // storing it.
    return readyOk;
}

void N9020AWorker::stopDevice()
{
    DeviceWorker::stopDevice();
    // The flag spans only the abort, so any disconnected signal raised during it is ignored.
    closing = true;
    socket->abort();
    closing = false;
    mirrorState();
}

QString N9020AWorker::textOf(QByteArray bytes)
{
    // For example, bytes "ABC\0junk" become "ABC".
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

void N9020AWorker::onCheckConnect()
{
    // Only in auto mode, and only when no link is up; a connected socket needs no scan.
    if (socket->state() == QAbstractSocket::ConnectedState || !isAutoConnect())
        return;
    QVector<S_NetworkTable> entries;
    {
        // Scoped so the database object is gone before the connect attempt, which can block for
        // the timeout plus the identification wait.
        DbManager db;
        db.findNetworkTable(entries, kAnalyzerKind);
    }
    if (entries.isEmpty())
        return;
    // The index wraps when it runs past the list, including when the list has shrunk: with three
    // entries the tries go 0, 1, 2, 0.
    if (nextEntry >= entries.size())
        nextEntry = 0;
    const S_NetworkTable entry = entries.at(nextEntry);
    // Id 0 marks the scan's own attempt, for which no facade request is waiting.
    onConnect(0, entry.ip, entry.port, 1000);
    ++nextEntry;
}

void N9020AWorker::onConnect(quint32 requestId, const QString& ip, int port, int timeout)
{
    // Any socket that is not idle, even one still connecting, is dropped first; this also
    // announces false.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        onDisconnect();
    const QHostAddress address(ip);
    // A text that is no numeric address (an empty one included) never connects.
    if (!address.isNull() && port > 0 && port <= 65535)
        socket->connectToHost(address, quint16(port), QIODevice::ReadWrite);
    // The address check is repeated so that an invalid address fails at once without waiting; only
    // manual attempts log a timeout, so the once-per-second scan does not fill the log.
    if (address.isNull() || port <= 0 || port > 65535 || !socket->waitForConnected(timeout)) {
        if (!isAutoConnect())
            ZAVIX_LOG_FAILURE(tr("Wait for Conneted is timeout"));
        socket->abort();
        mirrorState();
        emit connectFinish(requestId);
        return;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        ZAVIX_LOG_FAILURE(tr("Tcp State is error[State:%1]").arg(int(socket->state())));
        emit connectFinish(requestId);
        return;
    }
    socket->write("*IDN?\n");
    QByteArray identity;
    // The identification answer gets the same timeout again, so a whole attempt can take about
    // twice the timeout.
    if (!ScpiAnswer::readLine(*socket, identity, timeout)) {
        ZAVIX_LOG_FAILURE(tr("Write data is timeout"));
        onDisconnect();
        emit connectFinish(requestId);
        return;
    }
    const QString text = textOf(identity);
    // Any identity text containing "N9020A" is accepted; anything else is logged and the link
    // dropped.
    if (text.contains(QLatin1String("N9020A"))) {
        mirrorState();
        emit connectChanged(true);
    } else {
        ZAVIX_LOG_FAILURE(tr("Device is not N9020A[IDN=%1]").arg(text));
        onDisconnect();
    }
    emit connectFinish(requestId);
}

void N9020AWorker::onDisconnect()
{
    // abort, disconnectFromHost and close run with the flag set; false is announced once here,
    // even when no link was up.
    closing = true;
    socket->abort();
    socket->disconnectFromHost();
    socket->close();
    closing = false;
    mirrorState();
    emit connectChanged(false);
}

void N9020AWorker::onWriteData(quint32 requestId, const QString& cmd, int timeout)
{
    // Reset first, so a write refused for lack of a link reads as failed.
    writeOk = false;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        ZAVIX_LOG_FAILURE(tr("N9020A is not connect"));
    } else {
        QString command = cmd;
        // The command is cut at its first NUL before sending, while the traffic line shows the
        // text as given.
        const int nul = command.indexOf(QChar(0));
        if (nul >= 0)
            command.truncate(nul);
        socket->write(command.toUtf8());
        bool ok = true;
        QElapsedTimer clock;
        clock.start();
        // The loop runs until everything is sent, each wait getting only what is left of the
        // budget: with 1000 ms and 300 spent the next wait gets 700, and qMax keeps it at 0 or
        // more.
        while (ok && socket->bytesToWrite() > 0)
            ok = socket->waitForBytesWritten(qMax(0, timeout - int(clock.elapsed())));
        writeOk = ok;
        N9020A_TRAFFIC(tr("N9020A Write Cmd : %1").arg(cmd));
        if (!ok)
            ZAVIX_LOG_FAILURE(tr("N9020A write data is timeout"));
    }
    emit writeFinish(requestId);
}

bool N9020AWorker::writeReadLine(const QString& cmd, int timeout, const char* function)
{
    readyOk = false;
    QByteArray received;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        ZAVIX_LOG_FAILURE_AS(function, tr("N9020A is not connect"));
    } else {
        // Whatever is still in the socket answered an earlier request whose wait gave up.
        ScpiAnswer::dropLateInput(*socket);
        QString command = cmd;
        const int nul = command.indexOf(QChar(0));
        if (nul >= 0)
            command.truncate(nul);
        socket->write(command.toUtf8());
        ZAVIX_LOG_LINE_AS(QString::fromLatin1(kTrafficLog), function, tr("N9020A Write Data : %1").arg(cmd));
        readyOk = ScpiAnswer::readLine(*socket, received, timeout);
        if (!readyOk) {
            // No bytes at all means a timeout; some bytes without a line end mean a torn answer,
            // which is logged and then thrown away.
            if (received.isEmpty())
                ZAVIX_LOG_FAILURE_AS(function, tr("N9020A wait for ready read is timeout"));
            else
                ZAVIX_LOG_FAILURE_AS(function,
                                     tr("N9020A answer has no line end : %1").arg(textOf(received)));
            received.clear();
        }
    }
    answer = textOf(received);
    return readyOk;
}

void N9020AWorker::logAnswer(const char* function)
{
    ZAVIX_LOG_LINE_AS(QString::fromLatin1(kTrafficLog), function, tr("N9020A Read  Data : %1").arg(answer));
}

void N9020AWorker::onWriteReadData(quint32 requestId, const QString& cmd, int timeout)
{
    writeReadLine(cmd, timeout, __func__);
    logAnswer(__func__);
    emit writeReadFinish(requestId);
}

void N9020AWorker::onWriteReadNumbers(quint32 requestId, const QStringList& cmds, int timeout,
                                      const StopToken& stop)
{
    QStringList taken;
    for (int i = 0; i < cmds.size(); ++i) {
        // Stop is checked only before the second and later queries, so the first always goes out.
        if (i > 0 && stop.isStopped())
            break;
        const bool ok = writeReadLine(cmds.at(i), timeout, __func__);
        logAnswer(__func__);
        if (!ok)
            break;
        // The answer is kept before it is checked, so a non-number answer is the last one stored:
        // "1.5", "-3", "ERR" keeps all three and sends nothing more.
        taken.append(answer);
        float value = 0;
        if (!ScpiNumber::parseFloat(answer, &value))
            break;
    }
    // Replaced whole: a first query that fails leaves an empty list.
    numbers = taken;
    emit writeReadNumbersFinish(requestId);
}
