// The busy scope against real nested event loops: an object asked to go while one of its calls
// waits in a loop stays until that call has returned, and then goes once; a window asked to close
// meanwhile hides at once and closes once, also when its finish waits in a loop of its own.
#include "busyscope.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

class TstBusyScope : public QObject
{
    Q_OBJECT
private slots:
    void deleteAskedInsideTheWaitComesAfterIt();
    void nestedScopesWaitForTheOutermost();
    void idleOwnerActsAtOnce();
    void ownerDestroyedWhileHeldDropsItsActions();
    void closeOfAnIdleWindowFinishesAtOnce();
    void closeDuringAWaitHidesAtOnceAndFinishesOnceAfterIt();
    void closeAskedWhileTheFinishWaitsIsDropped();
};

namespace {

// A call of `owner` that waits `ms` in a local event loop under a scope, running `meanwhile` from it.
void waitingCall(QObject* owner, int ms, const std::function<void()>& meanwhile, bool* ownerAliveAfterWait)
{
    BusyScope busy(owner);
    QPointer<QObject> alive(owner);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        meanwhile();
        // Whatever was posted for deletion would go here, still inside the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    *ownerAliveAfterWait = !alive.isNull();
}

} // namespace

void TstBusyScope::deleteAskedInsideTheWaitComesAfterIt()
{
    QPointer<QObject> owner = new QObject;
    bool aliveAfterWait = false;
    waitingCall(
        owner, 30, [&] { BusyScope::deleteWhenIdle(owner); }, &aliveAfterWait);
    QVERIFY(aliveAfterWait);
    QVERIFY(owner);
    QVERIFY(!BusyScope::isBusy(owner));
    QTRY_VERIFY(owner.isNull());
}

void TstBusyScope::nestedScopesWaitForTheOutermost()
{
    QObject owner;
    QStringList order;
    {
        BusyScope outer(&owner);
        {
            BusyScope inner(&owner);
            BusyScope::whenIdle(&owner, [&] { order.append(QStringLiteral("first")); });
            BusyScope::whenIdle(&owner, [&] { order.append(QStringLiteral("second")); });
        }
        QVERIFY(BusyScope::isBusy(&owner));
        QVERIFY(order.isEmpty());
    }
    QCOMPARE(order, (QStringList{"first", "second"}));
    QVERIFY(!BusyScope::isBusy(&owner));
    // A later scope starts clean: nothing queued runs again.
    {
        BusyScope again(&owner);
    }
    QCOMPARE(order.size(), 2);
}

void TstBusyScope::idleOwnerActsAtOnce()
{
    QObject owner;
    bool ran = false;
    BusyScope::whenIdle(&owner, [&] { ran = true; });
    QVERIFY(ran);
}

void TstBusyScope::ownerDestroyedWhileHeldDropsItsActions()
{
    bool ran = false;
    auto* owner = new QObject;
    {
        BusyScope held(owner);
        BusyScope::whenIdle(owner, [&] { ran = true; });
        delete owner; // its parent went first, say
    }
    QVERIFY(!ran);
    // A new object at any address starts idle.
    QObject next;
    QVERIFY(!BusyScope::isBusy(&next));
}

void TstBusyScope::closeOfAnIdleWindowFinishesAtOnce()
{
    QWidget window;
    window.show();
    QStringList order;
    BusyScope::closeWhenIdle(
        &window, [&] { order.append(QStringLiteral("stop")); },
        [&] { order.append(QStringLiteral("finish")); });
    QCOMPARE(order, (QStringList{"stop", "finish"}));
    QVERIFY(!window.isVisible());
    QVERIFY(!BusyScope::isClosing(&window));
    // Closed, it can be closed again (shown anew, say).
    BusyScope::closeWhenIdle(
        &window, [] {}, [&] { order.append(QStringLiteral("again")); });
    QCOMPARE(order.last(), QStringLiteral("again"));
}

void TstBusyScope::closeDuringAWaitHidesAtOnceAndFinishesOnceAfterIt()
{
    QWidget window;
    window.show();
    int stops = 0;
    int finishes = 0;
    bool hiddenInsideTheWait = false;
    bool closingInsideTheWait = false;
    int finishesInsideTheWait = -1;
    bool aliveAfterWait = false;
    waitingCall(
        &window, 30,
        [&] {
            const auto close = [&] {
                BusyScope::closeWhenIdle(
                    &window, [&] { ++stops; }, [&] { ++finishes; });
            };
            close();
            close(); // Escape, then the owner going away
            hiddenInsideTheWait = !window.isVisible();
            closingInsideTheWait = BusyScope::isClosing(&window);
            finishesInsideTheWait = finishes;
        },
        &aliveAfterWait);
    QVERIFY(hiddenInsideTheWait);
    QVERIFY(closingInsideTheWait);
    QCOMPARE(stops, 1);
    // The finish ran when the waiting call's scope ended, not inside the wait.
    QCOMPARE(finishesInsideTheWait, 0);
    QCOMPARE(finishes, 1);
    QVERIFY(!BusyScope::isClosing(&window));
    QVERIFY(!BusyScope::isBusy(&window));
}

// A finish that sends what the close owes waits for the answer; a close asked for meanwhile (the
// owner going away, say) is the same close and must not announce the window a second time.
void TstBusyScope::closeAskedWhileTheFinishWaitsIsDropped()
{
    QWidget window;
    window.show();
    int stops = 0;
    int finishes = 0;
    bool closingInsideTheFinish = false;
    bool aliveAfterWait = false;
    const auto close = [&](const std::function<void()>& finish) {
        BusyScope::closeWhenIdle(
            &window, [&] { ++stops; }, finish);
    };
    close([&] {
        waitingCall(
            &window, 30,
            [&] {
                closingInsideTheFinish = BusyScope::isClosing(&window);
                close([&] { ++finishes; });
            },
            &aliveAfterWait);
        ++finishes;
    });
    QVERIFY(closingInsideTheFinish);
    QCOMPARE(stops, 1);
    QCOMPARE(finishes, 1);
    QVERIFY(!BusyScope::isClosing(&window));
    // Once finished, the window closes again as any other.
    close([&] { ++finishes; });
    QCOMPARE(finishes, 2);
}

QTEST_MAIN(TstBusyScope)
#include "tst_busyscope.moc"
