#include "devicefacade.h"

#include "stoptoken.h"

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
