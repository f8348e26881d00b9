/*
 * Base of the device workers: a child timer, moving thread with the worker, runs onCheckConnect
 * every kCheckIntervalMs, and a mutex guards the address so any thread can read it.
 */
#include "deviceworker.h"

#include <QMutexLocker>
#include <QTimer>

DeviceWorker::DeviceWorker(QObject* parent) : QObject(parent), checkTimer(new QTimer(this))
{
    checkTimer->setInterval(kCheckIntervalMs);
    connect(checkTimer, &QTimer::timeout, this, &DeviceWorker::onCheckConnect);
    checkTimer->start();
}

QString DeviceWorker::address() const
{
    QMutexLocker lock(&addressMutex);
    return addressText;
}

bool DeviceWorker::isAddress(const QString& name) const
{
    QMutexLocker lock(&addressMutex);
    return addressText == name;
}

void DeviceWorker::setAddress(const QString& name)
{
    QMutexLocker lock(&addressMutex);
    addressText = name;
}

void DeviceWorker::stopDevice()
{
    // Only the timer stops here; derived overrides close their handle and call this too.
    checkTimer->stop();
}
