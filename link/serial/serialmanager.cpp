/*
 * Carries board requests from the GUI thread to SerialWorker through signals and waits for each
 * one's finish signal through request(). Request data is placed on the worker before the hand-over
 * signal, and the result is taken only after Wait::Finished. mayHandOver keeps a second request
 * from overwriting a pending one. Connection choices also store the auto-connect flag, which the
 * constructor loads before the worker starts.
 */
#include "serialmanager.h"

#include "autoconnectflag.h"
#include "logfile.h"
#include "serialworker.h"
#include "taviprotocol.h"

SerialManager* SerialManager::instance()
{
    // A function-local static, created once on the first call and never deleted.
    static SerialManager* manager = new SerialManager;
    return manager;
}

SerialManager::SerialManager() : worker(new SerialWorker)
{
    connect(worker, &SerialWorker::connectChanged, this, &SerialManager::connectChanged);
    connect(this, &SerialManager::connected, worker, &SerialWorker::onConnect);
    connect(this, &SerialManager::disconnected, worker, &SerialWorker::onDisconnect);
    connect(this, &SerialManager::writtenTavi, worker, &SerialWorker::onWriteReadTavi);
    connect(this, &SerialManager::writtenTaviEach, worker, &SerialWorker::onWriteReadTaviEach);
    // Relayed in the link's thread: no listener, no cost; a listener in another thread is queued.
    connect(worker, &SerialWorker::requestTaken, this, &SerialManager::requestTaken, Qt::DirectConnection);
    // The stored flag is set before startWorker, so the worker starts in the stored mode.
    worker->setAutoConnect(loadAutoConnectFlag(kDeviceKind));
    startWorker(worker);
}

QStringList SerialManager::availablePorts() const
{
    return worker->availablePorts();
}

QString SerialManager::portName() const
{
    return worker->portName();
}

bool SerialManager::isConnected(const QString& port) const
{
    if (!worker->isConnected())
        return false;
    return port.isEmpty() || worker->isAddress(port);
}

bool SerialManager::manualConnect(const QString& port)
{
    // A manual choice turns automatic connection off, both now and in the stored flag.
    worker->setAutoConnect(false);
    storeAutoConnectFlag(kDeviceKind, false);
    // Choosing the port that is already connected toggles it off; an empty port name matches any
    // connection here.
    if (isConnected(port)) {
        emit disconnected();
        return true;
    }
    const Wait wait = request(worker, &SerialWorker::connectFinish, [&](quint32 id) {
        emit connected(id, port, SerialWorker::kManualConnectTimeoutMs);
    });
    if (wait == Wait::Refused) {
        ZAVIX_LOG_FAILURE(QStringLiteral("Serial port is busy, connect is refused[COM:%1]").arg(port));
        return false;
    }
    // Only a finished request whose handshake left the worker connected counts as success; any
    // other Wait value gives false.
    return wait == Wait::Finished && worker->isConnected();
}

void SerialManager::autoConnect()
{
    emit disconnected();
    worker->setAutoConnect(true);
    storeAutoConnectFlag(kDeviceKind, true);
}

void SerialManager::disconnectPort()
{
    emit disconnected();
}

bool SerialManager::mayHandOver(const char* function) const
{
    // The link check comes first, so an unconnected link logs that rather than busy.
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE_AS(function, QStringLiteral("Serial port is not connect device!"));
        return false;
    }
    // Checked before the hand-over: the pending request's packet must stay untouched.
    if (isBusy()) {
        ZAVIX_LOG_FAILURE_AS(function, QStringLiteral("Serial port is busy, request is refused!"));
        return false;
    }
    return true;
}

bool SerialManager::writeReadTavi(const TaviPacket& packet, TaviPacket& response, int count, int timeout)
{
    if (!mayHandOver(__func__))
        return false;
    // The packet is set on the worker before the signal is emitted, so the worker finds it when it
    // takes up the request.
    worker->setRequest(packet);
    const Wait wait = request(worker, &SerialWorker::writeReadFinish,
                              [&](quint32 id) { emit writtenTavi(id, count, timeout); });
    if (wait != Wait::Finished)
        return false;
    return worker->takeResponse(response);
}

int SerialManager::writeReadTaviEach(const QVector<TaviStep>& steps, QVector<TaviPacket>& answers, int count,
                                     int timeout, const StopToken& stop)
{
    answers.clear();
    // A single step runs through writeReadTavi, and its accepts() then decides between a result of
    // 1 and 0.
    if (steps.size() == 1) {
        // A sequence of one is the single exchange: no step after it to stop.
        TaviPacket answer;
        if (!writeReadTavi(steps.first().request, answer, count, timeout))
            return 0;
        answers.append(answer);
        return steps.first().accepts(answer) ? 1 : 0;
    }
    // An empty sequence returns 0 without logging or touching the worker.
    if (steps.isEmpty() || !mayHandOver(__func__))
        return 0;
    worker->setSteps(steps);
    const Wait wait = request(worker, &SerialWorker::writeReadEachFinish,
                              [&](quint32 id) { emit writtenTaviEach(id, count, timeout, stop); });
    if (wait != Wait::Finished)
        return 0;
    return worker->takeStepAnswers(answers);
}

bool SerialManager::exchangeItems(int cmd, TaviItemList& items)
{
    TaviPacket packet;
    packet.setCmd(cmd);
    packet.setItems(items);
    TaviPacket response;
    if (!writeReadTavi(packet, response, 3, 3000))
        return false;
    // items is replaced even when a reply then fails the check, and an empty response list gives
    // true.
    items = response.items();
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).reply != TaviProtocol::Result::Ok)
            return false;
    }
    return true;
}

bool SerialManager::getItems(TaviItemList& items)
{
    return exchangeItems(TaviProtocol::Command::Read, items);
}

bool SerialManager::setItems(TaviItemList& items)
{
    return exchangeItems(TaviProtocol::Command::Write, items);
}

bool SerialManager::stopTavi()
{
    // This only signals the worker; the result does not depend on whether an exchange was running.
    worker->stopTrying();
    return true;
}
