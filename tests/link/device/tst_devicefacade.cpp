#include "devicefacade.h"

#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// A device whose every request takes a chosen time and records which request it served last.
class SlowWorker : public DeviceWorker
{
    Q_OBJECT
public:
    std::atomic<quint32> lastServed{0};
    std::atomic<int> served{0};
    std::atomic<int> checks{0};

public slots:
    void onCheckConnect() override { checks.fetch_add(1); }
    void onWork(quint32 id, int ms)
    {
        QThread::msleep(static_cast<unsigned long>(ms));
        lastServed.store(id);
        served.fetch_add(1);
        emit workFinish(id);
    }

signals:
    void workFinish(quint32 id);
};

class SlowDevice : public DeviceFacade
{
    Q_OBJECT
public:
    SlowDevice() : worker(new SlowWorker)
    {
        connect(this, &SlowDevice::work, worker, &SlowWorker::onWork);
        startWorker(worker);
    }

    Wait call(int workMs, int timeoutMs, quint32* id = nullptr)
    {
        return request(
            worker, &SlowWorker::workFinish,
            [&](quint32 requestId) {
                if (id)
                    *id = requestId;
                emit work(requestId, workMs);
            },
            timeoutMs);
    }

    SlowWorker* worker;

signals:
    void work(quint32 id, int ms);
};

} // namespace

class TstDeviceFacade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void finishEndsTheWait();
    void lateFinishDoesNotEndTheNextWait();
    void secondCallWhilePendingIsRefused();
    void timeoutReturnsTimedOut();
    void workerRunsInItsOwnThreadAndChecks();
    void shutdownStopsTheThread();

private:
    SlowDevice* device = nullptr;
};

void TstDeviceFacade::initTestCase()
{
    device = new SlowDevice;
}

void TstDeviceFacade::finishEndsTheWait()
{
    quint32 id = 0;
    QCOMPARE(device->call(20, -1, &id), DeviceFacade::Wait::Finished);
    QCOMPARE(device->worker->lastServed.load(), id);
    QVERIFY(!device->isBusy());
}

void TstDeviceFacade::lateFinishDoesNotEndTheNextWait()
{
    quint32 first = 0;
    QCOMPARE(device->call(300, 30, &first), DeviceFacade::Wait::TimedOut);
    // The worker is still busy with the first request; its finish arrives while the second waits.
    quint32 second = 0;
    QCOMPARE(device->call(50, -1, &second), DeviceFacade::Wait::Finished);
    QVERIFY(second != first);
    QCOMPARE(device->worker->lastServed.load(), second);
}

void TstDeviceFacade::secondCallWhilePendingIsRefused()
{
    DeviceFacade::Wait nested = DeviceFacade::Wait::Finished;
    bool nestedRan = false;
    // A timer firing inside the first call's local event loop, as a GUI timer or dialog would.
    QTimer::singleShot(20, this, [&] {
        nestedRan = true;
        QVERIFY(device->isBusy());
        nested = device->call(10, -1);
    });
    const int servedBefore = device->worker->served.load();
    QCOMPARE(device->call(150, -1), DeviceFacade::Wait::Finished);
    QVERIFY(nestedRan);
    QCOMPARE(nested, DeviceFacade::Wait::Refused);
    QCOMPARE(device->worker->served.load(), servedBefore + 1);
}

void TstDeviceFacade::timeoutReturnsTimedOut()
{
    QCOMPARE(device->call(200, 20), DeviceFacade::Wait::TimedOut);
    QVERIFY(!device->isBusy());
    // Let the late finish drain so it cannot touch the next test.
    QTRY_VERIFY(device->worker->lastServed.load() != 0);
    QTest::qWait(250);
}

void TstDeviceFacade::workerRunsInItsOwnThreadAndChecks()
{
    QVERIFY(device->worker->thread() != QThread::currentThread());
    QVERIFY(device->worker->thread()->isRunning());
    // The presence check fires once a second in the device thread.
    const int before = device->worker->checks.load();
    QTRY_VERIFY_WITH_TIMEOUT(device->worker->checks.load() > before, 3000);
}

void TstDeviceFacade::shutdownStopsTheThread()
{
    QThread* thread = device->worker->thread();
    QVERIFY(device->shutdown(2000));
    QVERIFY(thread->isFinished());
    QCOMPARE(device->call(10, -1), DeviceFacade::Wait::Stopped);
}

QTEST_MAIN(TstDeviceFacade)
#include "tst_devicefacade.moc"
