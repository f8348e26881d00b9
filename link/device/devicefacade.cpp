#include "devicefacade.h"

#include "stoptoken.h"

#include <QEventLoop>
#include <QThread>

DeviceFacade::DeviceFacade(QObject* parent) : QObject(parent), thread(new QThread(this))
{
    // Batch requests carry their run's token into the device thread.
    qRegisterMetaType<StopToken>();
}

void DeviceFacade::startWorker(DeviceWorker* worker)
{
    deviceWorker = worker;
    worker->moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

QString DeviceFacade::deviceAddress() const
{
    return deviceWorker ? deviceWorker->address() : QString();
}

void DeviceFacade::stopAutoConnect()
{
    if (deviceWorker)
        deviceWorker->setAutoConnect(false);
}

DeviceFacade::Wait DeviceFacade::awaitFollowOn(FollowOn& request)
{
    if (followOn != &request)
        return Wait::Stopped;
    request.send();
    return settleFollowOn();
}

void DeviceFacade::drop(FollowOn& request)
{
    DeviceFacade* facade = request.owner();
    if (facade->followOn != &request)
        return;
    request.withdraw();
    facade->settleFollowOn();
}

DeviceFacade::Wait DeviceFacade::settleFollowOn()
{
    if (followOn->wentOut()) {
        QEventLoop loop;
        followOnLoop = &loop;
        // A finish that came already still lets one pass of the event loop run first: what was
        // queued meanwhile (a Stop, a close) is taken while the request counts as under way, as
        // when this thread had sent it itself.
        if (followOnDone)
            loop.processEvents();
        else
            loop.exec();
        followOnLoop = nullptr;
    }
    const bool done = followOnDone;
    disconnect(followOnFinished);
    followOn = nullptr;
    pending = false;
    return done ? Wait::Finished : Wait::Stopped;
}

bool DeviceFacade::shutdown(int waitMs)
{
    stopped = true;
    if (!deviceWorker || !thread->isRunning())
        return true;
    // Queued behind whatever the worker is doing, so the device is closed in its own thread.
    DeviceWorker* worker = deviceWorker;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->stopDevice();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    return thread->wait(static_cast<unsigned long>(qMax(0, waitMs)));
}
