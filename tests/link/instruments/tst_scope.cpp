/*
 * Tests the Scope singleton against local SCPI simulators. It checks identification by *IDN?,
 * manual connect as a toggle, answer framing in writeRead, unreachable addresses, and the auto
 * scan over the network table stored under id 6 together with its stored config flag. The
 * connected signal carries a ConnectStatus: each test reads it as a list of ints, where a manual
 * attempt emits 1 and then 2 on success or 0 on refusal. cleanup turns auto mode off before
 * dropping any remaining link.
 */
#include "dbmanager.h"
#include "scope.h"
#include "scpisimulator.h"
#include "testappfolder.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

QList<int> statuses(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << int(args.at(0).value<ConnectStatus>());
    return out;
}

bool storedFlag()
{
    DbManager db;
    return db.findConfigFlag(6);
}

void storeFlag(bool on)
{
    DbManager db;
    db.setConfigFlag(6, on);
}

void storeEntries(const QVector<S_NetworkTable>& rows)
{
    DbManager db;
    QVERIFY(db.setNetworkTable(rows, 6));
}

S_NetworkTable entryOf(const ScpiSimulator& sim)
{
    S_NetworkTable e;
    // Only the address and port are stored: the auto scan identifies each entry by asking the
    // simulator.
    e.ip = sim.host();
    e.port = sim.port();
    return e;
}

} // namespace

class TestScope : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void identification_data();
    void identification();
    void connectedEntryToggles();
    void lateAnswerIsNotTaken();
    void partialAnswerIsAssembled();
    void tornAnswerIsNoAnswer();
    void unreachableAddress_data();
    void unreachableAddress();
    void autoScanTriesEntriesInTurn();
    void restoreWithoutStoredFlagChangesNothing();

private:
    TestAppFolder folder;
};

void TestScope::initTestCase()
{
    QVERIFY(folder.buildDatabase());
}

void TestScope::cleanup()
{
    // Auto mode is turned off first so no scan tick reconnects after the disconnect below.
    Scope::instance()->manualConnect(QString(), 0); // auto mode off
    if (Scope::instance()->isConnected())
        Scope::instance()->disconnectDevice();
}

void TestScope::identification_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("model inside") << QByteArray("ACME,MSO5104,DS5A000001,00.01") << true;
    // The model name is matched as a case-sensitive substring of the identity, so it is accepted
    // alone and rejected in lower case.
    QTest::newRow("model alone") << QByteArray("MSO5104") << true;
    QTest::newRow("lower case") << QByteArray("ACME,mso5104,1,1") << false;
    QTest::newRow("other model") << QByteArray("ACME,MSO5074,1,1") << false;
    QTest::newRow("empty line") << QByteArray("") << false;
}

void TestScope::identification()
{
    QFETCH(QByteArray, identity);
    QFETCH(bool, accepted);
    ScpiSimulator sim(identity);
    QVERIFY(sim.start());
    // The flag is set beforehand so the next checks can show that a manual connect clears it.
    storeFlag(true);
    Scope* scope = Scope::instance();
    QSignalSpy spy(scope, &Scope::connected);
    QCOMPARE(scope->manualConnect(sim.host(), sim.port()), accepted);
    QVERIFY(!storedFlag());
    QCOMPARE(sim.commands(), QStringList{"*IDN?"});
    QCOMPARE(sim.received(), QByteArray("*IDN?\n"));
    QCOMPARE(scope->isConnected(), accepted);
    QCOMPARE(statuses(spy), accepted ? (QList<int>{1, 2}) : (QList<int>{1, 0}));
    if (accepted) {
        QVERIFY(scope->isConnected(sim.host(), sim.port()));
        QVERIFY(!scope->isConnected(sim.host(), sim.port() + 1));
        QVERIFY(!scope->isConnected("127.0.0.2", sim.port()));
        QCOMPARE(scope->peerAddress(), QString("127.0.0.1:%1").arg(sim.port()));
    }
}

void TestScope::connectedEntryToggles()
{
    ScpiSimulator a("ACME,MSO5104,1,1"), b("ACME,MSO5104,2,2");
    QVERIFY(a.start() && b.start());
    Scope* scope = Scope::instance();
    QVERIFY(scope->manualConnect(a.host(), a.port()));
    // Picking any entry while connected only disconnects.
    QSignalSpy spy(scope, &Scope::connected);
    // manualConnect returns true here although no link exists afterwards, and b is never
    // contacted.
    QVERIFY(scope->manualConnect(b.host(), b.port()));
    QVERIFY(!scope->isConnected());
    QCOMPARE(statuses(spy), QList<int>{0});
    QCOMPARE(b.connectionCount(), 0);
}

void TestScope::lateAnswerIsNotTaken()
{
    ScpiSimulator sim("ACME,MSO5104,1,1");
    QVERIFY(sim.start());
    sim.setAnswer(":A?", "first");
    sim.setAnswer(":B?", "second");
    Scope* scope = Scope::instance();
    QVERIFY(scope->manualConnect(sim.host(), sim.port()));
    sim.setMode(ScpiSimulator::Late, 250);
    // writeRead must leave answer unchanged when it fails.
    QString answer = "untouched";
    QVERIFY(!scope->writeRead(":A?\n", answer, 80));
    QCOMPARE(answer, QString("untouched"));
    QTest::qWait(400); // the late answer is in the socket now
    sim.setMode(ScpiSimulator::Normal);
    QVERIFY(scope->writeRead(":B?\n", answer, 1000));
    QCOMPARE(answer, QString("second\n"));
}

void TestScope::partialAnswerIsAssembled()
{
    ScpiSimulator sim("ACME,MSO5104,1,1");
    QVERIFY(sim.start());
    // The mode is set before connecting, so even the identification answer arrives in pieces.
    sim.setMode(ScpiSimulator::Partial, 150);
    Scope* scope = Scope::instance();
    QVERIFY(scope->manualConnect(sim.host(), sim.port()));
    QString answer;
    QVERIFY(scope->writeRead("*IDN?\n", answer, 1000));
    QCOMPARE(answer, QString("ACME,MSO5104,1,1\n"));
}

void TestScope::tornAnswerIsNoAnswer()
{
    ScpiSimulator sim("ACME,MSO5104,1,1");
    QVERIFY(sim.start());
    sim.setAnswer(":A?", "1.25E-03");
    sim.setAnswer(":B?", "second");
    Scope* scope = Scope::instance();
    QVERIFY(scope->manualConnect(sim.host(), sim.port()));
    // The tail comes 400 ms after the head, past the 150 ms wait.
    sim.setMode(ScpiSimulator::Partial, 400);
    QString answer = "untouched";
    QVERIFY(!scope->writeRead(":A?\n", answer, 150));
    QCOMPARE(answer, QString("untouched"));
    QTRY_VERIFY(sim.exchanges().last().isAnswered()); // the tail has come
    sim.setMode(ScpiSimulator::Normal);
    QVERIFY(scope->writeRead(":B?\n", answer, 1000));
    QCOMPARE(answer, QString("second\n"));
}

void TestScope::unreachableAddress_data()
{
    QTest::addColumn<QString>("ip");
    QTest::newRow("closed port") << "127.0.0.1";
    QTest::newRow("not a numeric address") << "localhost";
    QTest::newRow("empty") << "";
}

void TestScope::unreachableAddress()
{
    QFETCH(QString, ip);
    quint16 port;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QSignalSpy spy(Scope::instance(), &Scope::connected);
    QVERIFY(!Scope::instance()->manualConnect(ip, port));
    QCOMPARE(statuses(spy), (QList<int>{1, 0}));
    QVERIFY(!Scope::instance()->isConnected());
}

void TestScope::autoScanTriesEntriesInTurn()
{
    ScpiSimulator a("ACME,OTHER,1"), b("ACME,OTHER,2"), c("ACME,MSO5104,3");
    QVERIFY(a.start() && b.start() && c.start());
    storeEntries({entryOf(a), entryOf(b), entryOf(c)});
    Scope* scope = Scope::instance();
    // false starts a scan now and stores the auto flag, which storedFlag confirms.
    scope->autoConnect(false);
    QVERIFY(storedFlag());
    QSignalSpy spy(scope, &Scope::connected);
    // One entry per one-second tick, in stored order, until one answers as the oscilloscope.
    // The socket counts as connected while an entry is being identified too: wait for the right one.
    QTRY_VERIFY_WITH_TIMEOUT(scope->isConnected(c.host(), c.port()), 6000);
    QCOMPARE(a.connectionCount(), 1);
    QCOMPARE(b.connectionCount(), 1);
    QCOMPARE(c.connectionCount(), 1);
    // The scan never emits status 1 and ends with 2 for c.
    QVERIFY(!statuses(spy).contains(1));
    QCOMPARE(statuses(spy).last(), 2);
    // Connected: the ticks leave it alone.
    QTest::qWait(1200);
    QCOMPARE(a.connectionCount(), 1);
    QVERIFY(scope->isConnected());
    storeEntries({});
}

void TestScope::restoreWithoutStoredFlagChangesNothing()
{
    ScpiSimulator sim("ACME,MSO5104,1,1");
    QVERIFY(sim.start());
    storeEntries({entryOf(sim)});
    storeFlag(false);
    QSignalSpy spy(Scope::instance(), &Scope::connected);
    // true restores auto mode only if the stored flag is set. With it off, no tick connects within
    // 1200 ms and the flag stays off.
    Scope::instance()->autoConnect(true);
    QTest::qWait(1200);
    QVERIFY(spy.isEmpty());
    QCOMPARE(sim.connectionCount(), 0);
    QVERIFY(!storedFlag());
    storeEntries({});
}

QTEST_MAIN(TestScope)
#include "tst_scope.moc"
