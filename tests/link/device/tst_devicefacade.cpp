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
    // A negative time is a request that fails at once.
    void onWork(quint32 id, int ms)
    {
        QThread::msleep(static_cast<unsigned long>(qMax(ms, 0)));
        lastServed.store(id);
        served.fetch_add(1);
        passOn(ms >= 0);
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

    FollowOnPtr prepare(int workMs, const FollowOnPtr& next = nullptr)
    {
        return prepareFollowOn(worker, &SlowWorker::workFinish, [this, workMs, next](quint32 requestId) {
            sentFrom.store(QThread::currentThread());
            worker->setFollowOn(next);
            emit work(requestId, workMs);
        });
    }
    Wait await(FollowOn& request) { return awaitFollowOn(request); }

    SlowWorker* worker;
    // The thread that sent the last prepared request.
    std::atomic<QThread*> sentFrom{nullptr};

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
    void followOnGoesOutFromThePreviousDevicesThread_data();
    void followOnGoesOutFromThePreviousDevicesThread();
    void withdrawnFollowOnNeverGoesOut();
    void droppedFollowOnIsWaitedForWhenItWentOut();
    void shutdownStopsTheThread();
    void cleanupTestCase();

private:
    SlowDevice* device = nullptr;
    SlowDevice* second = nullptr;
};

void TstDeviceFacade::initTestCase()
{
    device = new SlowDevice;
    second = new SlowDevice;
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

void TstDeviceFacade::followOnGoesOutFromThePreviousDevicesThread_data()
{
    QTest::addColumn<int>("firstMs");
    QTest::addColumn<bool>("passedOn");
    QTest::newRow("first succeeds: sent by its thread") << 30 << true;
    QTest::newRow("first fails: sent by the await") << -1 << false;
}

void TstDeviceFacade::followOnGoesOutFromThePreviousDevicesThread()
{
    QFETCH(int, firstMs);
    QFETCH(bool, passedOn);
    const int servedBefore = second->worker->served.load();
    const FollowOnPtr next = second->prepare(10);
    QVERIFY(next);
    QVERIFY(second->isBusy());
    // Busy from the preparation on: neither a second preparation nor a request gets through.
    QVERIFY(!second->prepare(10));
    QCOMPARE(second->call(10, -1), DeviceFacade::Wait::Refused);

    const FollowOnPtr first = device->prepare(firstMs, next);
    QCOMPARE(device->await(*first), DeviceFacade::Wait::Finished);
    QVERIFY(!device->isBusy());
    QCOMPARE(device->sentFrom.load(), QThread::currentThread());
    if (passedOn)
        QTRY_COMPARE(second->worker->served.load(), servedBefore + 1);
    QVERIFY(second->isBusy());
    QCOMPARE(second->await(*next), DeviceFacade::Wait::Finished);
    QVERIFY(!second->isBusy());
    QCOMPARE(second->worker->served.load(), servedBefore + 1);
    QCOMPARE(second->sentFrom.load(), passedOn ? device->worker->thread() : QThread::currentThread());
    // Awaited, it is settled: a second wait or a drop does nothing.
    QCOMPARE(second->await(*next), DeviceFacade::Wait::Stopped);
    DeviceFacade::drop(*next);
    QCOMPARE(second->worker->served.load(), servedBefore + 1);
}

void TstDeviceFacade::withdrawnFollowOnNeverGoesOut()
{
    const int servedBefore = second->worker->served.load();
    const FollowOnPtr next = second->prepare(10);
    const FollowOnPtr first = device->prepare(10, next);
    // Withdrawn while the request before it runs (a window closing): the device thread finds it so.
    QTimer::singleShot(0, this, [next] { QVERIFY(next->withdraw()); });
    QCOMPARE(device->await(*first), DeviceFacade::Wait::Finished);
    QCOMPARE(second->await(*next), DeviceFacade::Wait::Stopped);
    QVERIFY(!second->isBusy());
    QTest::qWait(50);
    QCOMPARE(second->worker->served.load(), servedBefore);
    QVERIFY(!next->send());
    // The facade takes requests again.
    QCOMPARE(second->call(10, -1), DeviceFacade::Wait::Finished);
}

void TstDeviceFacade::droppedFollowOnIsWaitedForWhenItWentOut()
{
    const int servedBefore = second->worker->served.load();
    const FollowOnPtr next = second->prepare(150);
    const FollowOnPtr first = device->prepare(10, next);
    QCOMPARE(device->await(*first), DeviceFacade::Wait::Finished);
    // The run ends before it awaits the reading that has gone out: dropping it waits for its end.
    QTRY_VERIFY(next->wentOut());
    QVERIFY(!next->withdraw());
    DeviceFacade::drop(*next);
    QCOMPARE(second->worker->served.load(), servedBefore + 1);
    QVERIFY(!second->isBusy());
}

void TstDeviceFacade::shutdownStopsTheThread()
{
    QThread* thread = device->worker->thread();
    QVERIFY(device->shutdown(2000));
    QVERIFY(thread->isFinished());
    QCOMPARE(device->call(10, -1), DeviceFacade::Wait::Stopped);
}

void TstDeviceFacade::cleanupTestCase()
{
    QVERIFY(second->shutdown(2000));
}

QTEST_MAIN(TstDeviceFacade)
#include "tst_devicefacade.moc"
