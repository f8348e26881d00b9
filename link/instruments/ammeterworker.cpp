/*
 * Drives the ammeter over its serial port in the device thread. Connecting opens the port at
 * kBaudRate, sends *IDN? and counts the meter as connected only when the answer contains a known
 * model name. Each request slot stores its result before emitting its finish signal, which the
 * facade waits for. A failed write or read gets one retry after the port is reopened, and a lost()
 * from the port ends the connection. While auto-connect is on, the timer-driven check tries one
 * untried port per tick.
 */
#include "ammeterworker.h"

#include "logfile.h"
#include "scpianswer.h"
#include "serialport.h"
#include "serialports.h"

#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

const char* const kTrafficLog = "ammeterLog.txt";

// Same rule as the facade's: text up to the first NUL, read as UTF-8.
QString textOf(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace

#define AMMETER_TRAFFIC(text) ZAVIX_LOG_LINE(QString::fromLatin1(kTrafficLog), text)

AmmeterWorker::AmmeterWorker(QObject* parent, const SerialPortFactory& ports)
    : DeviceWorker(parent), port(ports.createPort(this))
{
    // Only key 0 is filled; onConnect accepts an answer containing any value stored here.
    models.insert(0, QStringLiteral("VICTOR 8155"));
    // The port has closed itself; what is left is the announcement.
    connect(port, &SerialPort::lost, this, &AmmeterWorker::closePort);
}

QString AmmeterWorker::deviceName() const
{
    QMutexLocker lock(&textMutex);
    return modelText;
}

bool AmmeterWorker::getReadResult(QString& out) const
{
    QMutexLocker lock(&textMutex);
    // The request slots set answer and readOk before readyFinish, so the facade reads them after
    // its wait.
    out = answer;
    return readOk;
}

bool AmmeterWorker::openPort(const QString& name, qint32 baudRate, QSerialPort::DataBits dataBits,
                             QSerialPort::Parity parity, QSerialPort::StopBits stopBits,
                             QSerialPort::FlowControl flowControl)
{
    // The address is recorded before the open is tried, so address() names the port even when the
    // open fails.
    setAddress(name);
    port->setPortName(name);
    port->setSettings(baudRate, dataBits, parity, stopBits, flowControl);
    return port->open(QIODevice::ReadWrite);
}

void AmmeterWorker::closePort()
{
    // The flag drops before connectChanged(false) goes out, so a listener asking isConnected()
    // sees false.
    setConnected(false);
    emit connectChanged(false);
    port->close();
}

bool AmmeterWorker::readLine(QByteArray& received, int timeout)
{
    // A torn answer is no answer: a retry starts from nothing.
    const bool whole = ScpiAnswer::readLine(*port, received, timeout);
    // For example, half a line at the timeout leaves received empty, so the logged and stored
    // answer is empty.
    if (!whole)
        received.clear();
    return whole;
}

void AmmeterWorker::onConnect(quint32 requestId, const QString& name, int timeout)
{
    // Only a meter identified in this attempt counts as connected.
    if (port->isOpen())
        closePort();
    else
        setConnected(false);

    // Fixed framing: 8 data bits, no parity, one stop bit, no flow control.
    if (!openPort(name, kBaudRate, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                  QSerialPort::NoFlowControl)) {
        // During an auto-connect scan, ports that fail are expected, so only manual attempts log
        // the failure.
        if (!isAutoConnect())
            ZAVIX_LOG_FAILURE(tr("Open com is failed[COM=%1]").arg(name));
        emit connectFinish(requestId);
        return;
    }
    // Stale input is dropped so the identification answer is the next line read.
    port->clear(QSerialPort::Input);
    const QByteArray command("*IDN?\n");
    port->write(command);
    AMMETER_TRAFFIC(tr("[%1] Ammeter write data [len:%2]: %3").arg(name).arg(command.size()).arg(QString::fromLatin1(command)));

    QByteArray received;
    if (!readLine(received, timeout)) {
        if (!isAutoConnect())
            ZAVIX_LOG_FAILURE(tr("Write data and wait for read ready is timeout[COM=%1]").arg(name));
    } else {
        const QString text = textOf(received);
        AMMETER_TRAFFIC(tr("[%1] Ammeter read  data [len:%2]: %3").arg(name).arg(text.length()).arg(text));
        // The first model whose name appears anywhere in the answer wins; for example, "X,VICTOR
        // 8155,1" matches key 0.
        for (auto it = models.cbegin(); it != models.cend(); ++it) {
            if (text.contains(it.value())) {
                {
                    // The model text is guarded because deviceName() is read from the GUI thread.
                    QMutexLocker lock(&textMutex);
                    modelText = it.value();
                }
                setConnected(true);
                emit connectChanged(true);
                break;
            }
        }
    }
    // An answer naming no known model, or no answer at all, still leaves the port open; closing it
    // here makes the next attempt start closed.
    if (!isConnected() && port->isOpen())
        closePort();
    // Emitted on every path so the facade's wait ends; scan attempts pass id 0.
    emit connectFinish(requestId);
}

void AmmeterWorker::onDisconnect()
{
    closePort();
}

void AmmeterWorker::onCheckConnect()
{
    // While the port is open, the check only confirms it still appears in the list. A vanished
    // port is closed without waiting for an error.
    if (port->isOpen()) {
        if (!availableSerialPorts().contains(portName()))
            closePort();
        return;
    }
    if (!isAutoConnect())
        return;
    const QStringList ports = availableSerialPorts();
    for (const QString& name : ports) {
        // triedPorts holds the ports attempted this round. For example, with ports A, B and C the
        // ticks try A, then B, then C, and the round then starts over.
        if (!triedPorts.contains(name)) {
            triedPorts.append(name);
            onConnect(0, name, kScanConnectTimeoutMs);
            break;
        }
    }
    // A new round starts once as many ports were tried as are listed. A shrinking list also
    // triggers this: tried [A,B] against a list of [A] clears it.
    if (triedPorts.size() >= ports.size())
        triedPorts.clear();
}

bool AmmeterWorker::reopenAndRewrite(const QByteArray& bytes, const QString& cmd, const char* function)
{
    // The name and settings set before are kept, so a plain close and open returns to the same
    // device.
    port->close();
    if (!port->open(QIODevice::ReadWrite)) {
        ZAVIX_LOG_FAILURE_AS(function, tr("Ammeter try open com is failed"));
        // A port that cannot be reopened is a lost connection, not a connected-but-closed one
        // (announced once: a port error may have ended it already).
        if (isConnected())
            closePort();
        return false;
    }
    // Only the write is repeated here; the caller then waits again with its full timeout.
    port->write(bytes);
    ZAVIX_LOG_LINE_AS(
        QString::fromLatin1(kTrafficLog), function,
        tr("[%1] Ammeter Rewrite Data [Len:%2]: %3").arg(portName()).arg(cmd.length()).arg(cmd));
    return true;
}

void AmmeterWorker::onWriteData(quint32 requestId, const QString& cmd, int timeout)
{
    // Reset first so every path reports failure unless the write completes.
    writeOk = false;
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE(tr("Ammeter is not connect"));
    } else {
        const QByteArray bytes = cmd.toUtf8();
        port->write(bytes);
        AMMETER_TRAFFIC(tr("[%1] Ammeter Write Data [Len:%2]: %3").arg(portName()).arg(cmd.length()).arg(cmd));
        // A write counts when nothing is left pending or the pending bytes drain within timeout. A
        // port that closed itself during the write fails this check.
        bool ok = port->isOpen() && (port->bytesToWrite() == 0 || port->waitForBytesWritten(timeout));
        if (!ok) {
            ZAVIX_LOG_FAILURE(tr("Ammeter write data is timeout"));
            // One retry: reopen the port, resend the bytes, then wait again.
            if (reopenAndRewrite(bytes, cmd, __func__)) {
                ok = port->bytesToWrite() == 0 || port->waitForBytesWritten(timeout);
                if (!ok)
                    ZAVIX_LOG_FAILURE(tr("Ammeter try write data is timeout"));
            }
        }
        writeOk = ok;
    }
    // Emitted on every path, after writeOk is stored.
    emit writtenFinish(requestId);
}

bool AmmeterWorker::writeReadLine(const QString& cmd, int timeout, QByteArray& received, const char* function)
{
    // Input still waiting answered an earlier request whose wait gave up.
    port->clear(QSerialPort::Input);
    ScpiAnswer::dropLateInput(*port);
    const QByteArray bytes = cmd.toUtf8();
    port->write(bytes);
    ZAVIX_LOG_LINE_AS(QString::fromLatin1(kTrafficLog), function,
                      tr("[%1] Ammeter Write Data [Len:%2]: %3").arg(portName()).arg(cmd.length()).arg(cmd));
    // A port closed by a lost() during the write skips the read and goes straight to the retry.
    bool ok = port->isOpen() && readLine(received, timeout);
    if (!ok) {
        ZAVIX_LOG_FAILURE_AS(function, tr("Ammeter wait for ready read is timeout"));
        // The retry waits up to timeout a second time, so a failing request can take roughly two
        // timeouts plus the reopen.
        if (reopenAndRewrite(bytes, cmd, function)) {
            ok = readLine(received, timeout);
            if (!ok)
                ZAVIX_LOG_FAILURE_AS(function, tr("Ammeter try wait for ready read is timeout"));
        }
    }
    return ok;
}

// answer is overwritten on failure too, with whatever readLine left (empty after a torn line), so
// getReadResult does not return an earlier request's text.
QString AmmeterWorker::takeAnswer(const QByteArray& received, const char* function)
{
    const QString text = textOf(received);
    {
        QMutexLocker lock(&textMutex);
        answer = text;
    }
    ZAVIX_LOG_LINE_AS(QString::fromLatin1(kTrafficLog), function,
                      tr("[%1] Ammeter Read Data [Len:%2]: %3").arg(portName()).arg(text.length()).arg(text));
    return text;
}

void AmmeterWorker::onWriteReadData(quint32 requestId, const QString& cmd, int timeout)
{
    readOk = false;
    QByteArray received;
    if (!isConnected())
        ZAVIX_LOG_FAILURE(tr("Ammeter is not connect"));
    else
        readOk = writeReadLine(cmd, timeout, received, __func__);
    // Runs even when not connected, which stores an empty answer.
    takeAnswer(received, __func__);
    emit readyFinish(requestId);
}

void AmmeterWorker::onWriteReadEach(quint32 requestId, const QStringList& cmds, int timeout,
                                    const StopToken& stop)
{
    readOk = false;
    QStringList taken;
    for (int i = 0; i < cmds.size(); ++i) {
        // The stop token is checked only before the second and later commands, so a started batch
        // sends at least one command and none is cut short.
        if (i > 0 && stop.isStopped()) {
            readOk = false;
            break;
        }
        QByteArray received;
        // Checked per command, because a lost port in the middle of a batch clears the connected
        // flag.
        if (!isConnected()) {
            ZAVIX_LOG_FAILURE(tr("Ammeter is not connect"));
            readOk = false;
            break;
        }
        readOk = writeReadLine(cmds.at(i), timeout, received, __func__);
        const QString text = takeAnswer(received, __func__);
        // A failed command's text goes into answer but not into taken. For example, with three
        // commands where the second times out, answers holds one entry and readOk is false.
        if (!readOk)
            break;
        taken.append(text);
    }
    {
        QMutexLocker lock(&textMutex);
        // Published under the mutex before readyFinish, for takeReadResults in the GUI thread.
        answers = taken;
    }
    emit readyFinish(requestId);
}

bool AmmeterWorker::takeReadResults(QStringList& out) const
{
    {
        QMutexLocker lock(&textMutex);
        out = answers;
    }
    // False after a stop too, even when every command that went out was answered.
    return readOk;
}

void AmmeterWorker::stopDevice()
{
    // The base stops the timer first, so no later check can reopen the port.
    DeviceWorker::stopDevice();
    if (port->isOpen())
        port->close();
    // Unlike closePort, this clears the flag without emitting connectChanged.
    setConnected(false);
}
