/*
 * Runs the ammeter's GUI-thread side. Each public call emits a signal carrying a request id to the
 * AmmeterWorker and hands that emission to request(). Its Wait result says whether the matching
 * finish signal came (Finished) or the request was refused, and only after Finished is the result
 * the worker stored read. Commands become local 8-bit bytes here and are read back as UTF-8 text
 * up to the first NUL. Manual connection switches auto-connect off and persists that choice for
 * kDeviceKind.
 */
#include "ammeter.h"

#include "ammeterworker.h"
#include "autoconnectflag.h"
#include "logfile.h"
#include "scpinumber.h"
#include "serialports.h"

namespace {

// A request's bytes reach the worker as text: up to the first NUL, read as UTF-8.
QString textOf(QByteArray bytes)
{
    // For example, bytes "READ?\0x" become "READ?", while bytes without a NUL pass whole.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace

Ammeter* Ammeter::instance()
{
    // Built on first use; C++ makes that first construction thread-safe.
    static Ammeter* ammeter = new Ammeter;
    return ammeter;
}

Ammeter::Ammeter() : worker(new AmmeterWorker)
{
    // The lambdas capture the raw worker pointer. With the worker as context object, they run in
    // the worker's thread.
    AmmeterWorker* w = worker;
    connect(worker, &AmmeterWorker::connectChanged, this, &Ammeter::connectChanged);
    connect(this, &Ammeter::connected, worker, &AmmeterWorker::onConnect);
    connect(this, &Ammeter::disconnected, worker, &AmmeterWorker::onDisconnect);
    connect(this, &Ammeter::writtenData, worker,
            [w](quint32 id, const QByteArray& cmd, int timeout) { w->onWriteData(id, textOf(cmd), timeout); });
    connect(this, &Ammeter::writtenReadData, worker,
            [w](quint32 id, const QByteArray& cmd, int timeout) { w->onWriteReadData(id, textOf(cmd), timeout); });
    connect(this, &Ammeter::writtenReadEach, worker, &AmmeterWorker::onWriteReadEach);
    // The persisted auto-connect choice is applied before startWorker hands the worker over.
    worker->setAutoConnect(loadAutoConnectFlag(kDeviceKind));
    startWorker(worker);
}

QString Ammeter::portName() const
{
    return worker->portName();
}

QString Ammeter::deviceName() const
{
    return worker->deviceName();
}

bool Ammeter::isConnected(const QString& port) const
{
    if (!worker->isConnected())
        return false;
    // An empty port matches any connection. For example, isConnected("ttyUSB0") is false while the
    // meter sits on ttyUSB1.
    return port.isEmpty() || worker->isAddress(port);
}

QStringList Ammeter::availablePorts() const
{
    return availableSerialPorts();
}

void Ammeter::autoConnect()
{
    worker->setAutoConnect(true);
    storeAutoConnectFlag(kDeviceKind, true);
}

bool Ammeter::manualConnect(const QString& port, int timeout)
{
    worker->setAutoConnect(false);
    storeAutoConnectFlag(kDeviceKind, false);
    // Naming the connected port again acts as a toggle: disconnected() is emitted without waiting,
    // and the call reports true.
    if (isConnected(port)) {
        emit disconnected();
        return true;
    }
    // A connect counts only when the wait finished and the worker then reports connected. Any
    // other Wait returns false, with a log line only when refused.
    const Wait wait =
        request(worker, &AmmeterWorker::connectFinish, [&](quint32 id) { emit connected(id, port, timeout); });
    if (wait == Wait::Refused) {
        ZAVIX_LOG_FAILURE(tr("Ammeter is busy, connect is refused[COM=%1]").arg(port));
        return false;
    }
    return wait == Wait::Finished && worker->isConnected();
}

bool Ammeter::writeData(const QString& cmd, int timeout)
{
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE(tr("Can not connect devices"));
        return false;
    }
    // The worker gets these local 8-bit bytes read as UTF-8, so ASCII commands pass unchanged.
    const QByteArray bytes = cmd.toLocal8Bit();
    const Wait wait = request(worker, &AmmeterWorker::writtenFinish,
                              [&](quint32 id) { emit writtenData(id, bytes, timeout); });
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("Ammeter is busy, request is refused"));
    // The worker stores writeResult before emitting writtenFinish, so it is current once the wait
    // has finished.
    return wait == Wait::Finished && worker->writeResult();
}

bool Ammeter::writeReadData(const QString& cmd, QString& answer, int timeout)
{
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE(tr("Can not connect devices"));
        return false;
    }
    const QByteArray bytes = cmd.toLocal8Bit();
    const Wait wait = request(worker, &AmmeterWorker::readyFinish,
                              [&](quint32 id) { emit writtenReadData(id, bytes, timeout); });
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("Ammeter is busy, request is refused"));
    if (wait != Wait::Finished)
        return false;
    // Copies whatever answer the worker stored, even on failure, and returns its read flag.
    return worker->getReadResult(answer);
}

bool Ammeter::writeReadEach(const QStringList& cmds, QStringList& answers, int timeout, const StopToken& stop)
{
    // Cleared first, so a refused or unconnected call leaves no stale answers behind.
    answers.clear();
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE(tr("Can not connect devices"));
        return false;
    }
    // Each command reaches the worker as writeReadData's does.
    QStringList texts;
    for (const QString& cmd : cmds)
        texts.append(textOf(cmd.toLocal8Bit()));
    // The whole list travels in one signal, and a single readyFinish ends the wait however many
    // commands went out.
    const Wait wait = request(worker, &AmmeterWorker::readyFinish,
                              [&](quint32 id) { emit writtenReadEach(id, texts, timeout, stop); });
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("Ammeter is busy, request is refused"));
    if (wait != Wait::Finished)
        return false;
    return worker->takeReadResults(answers);
}

float Ammeter::readCurrent()
{
    QString range;
    // Either query failing returns 0 before any reading is parsed; each query waits up to 1000.
    if (!writeReadData(QStringLiteral("FUNCtion:RANGe:VALue?\n"), range, 1000))
        return 0;
    // A range answer containing 'B' passes factor 1 to ScpiNumber::reading, and any other range
    // passes 1000.
    const float factor = range.contains(QLatin1Char('B')) ? 1.0f : 1000.0f;
    QString reading;
    if (!writeReadData(QStringLiteral("READ?\n"), reading, 1000))
        return 0;
    return ScpiNumber::reading(reading, this, __func__, __LINE__, factor);
}
