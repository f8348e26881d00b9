/*
 * Checks the SignalGenerator singleton against two kinds of peer: a local ScpiSimulator reached
 * over TCP, and a FakeVisaInstrument registered as the VISA backend for GPIB entries. Each test
 * connects through manualConnect with an S_NetworkTable built by the helpers below. The test then
 * checks the emitted connect statuses, the exact bytes on the wire, and how answers are parsed
 * into readings. The singleton outlives each test, so cleanup must drop any connection and auto
 * mode before the next test runs. Numbers on the wire are checked with a German default locale in
 * force, and the C locale is put back afterwards.
 */
#include "dbmanager.h"
#include "fakevisainstrument.h"
#include "printwidget.h"
#include "scpisimulator.h"
#include "signalgenerator.h"
#include "testappfolder.h"
#include "visasystemlibrary.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Turns each recorded emission's first argument from ConnectStatus into an int, so a whole run can
// be compared as a list such as {1, 2}.
QList<int> statuses(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << int(args.at(0).value<ConnectStatus>());
    return out;
}

// Reads config flag 3 through a fresh DbManager; autoScan expects it to be set once
// autoConnect(false) has run.
bool storedFlag()
{
    DbManager db;
    return db.findConfigFlag(3);
}

// Replaces the stored network rows under table key 3. A failing QVERIFY here returns only from
// this helper and records the failure for the running test.
void storeEntries(const QVector<S_NetworkTable>& rows)
{
    DbManager db;
    QVERIFY(db.setNetworkTable(rows, 3));
}

// Points the entry at the simulator's listening host and port, so the generator takes the TCP
// path.
S_NetworkTable tcpEntry(const ScpiSimulator& sim, const QString& idn)
{
    S_NetworkTable e;
    e.idn = idn;
    e.ip = sim.host();
    e.port = sim.port();
    return e;
}

S_NetworkTable gpibEntry(const QString& ip, int address, const QString& idn)
{
    S_NetworkTable e;
    e.idn = idn;
    e.ip = ip;
    e.port = address;
    return e;
}

} // namespace

class TestSignalGenerator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void tcpIdentification_data();
    void tcpIdentification();
    void gpibIdentification_data();
    void gpibIdentification();
    void gpibWithoutLibraryFailsAtOnce();
    void commands_data();
    void commands();
    void queries_data();
    void queries();
    void readFalseWithoutBytes();
    void lateAnswerIsNotTaken();
    void tornAnswerIsNoReading();
    void manualConnectToggles();
    void autoScan();

private:
    TestAppFolder folder;
    // Shared by every test, so state left by one test (connection, auto mode) would leak into the
    // next without cleanup.
    SignalGenerator* gen = nullptr;
};

void TestSignalGenerator::initTestCase()
{
    // The database must exist before the singleton is first taken, since the tests read and write
    // its stored rows.
    QVERIFY(folder.buildDatabase());
    gen = SignalGenerator::instance();
}

void TestSignalGenerator::cleanup()
{
    // An entry with no simulator behind it; only its ip is set.
    S_NetworkTable none;
    none.ip = "127.0.0.1";
    gen->manualConnect(none); // leaves auto mode and any connection
    // The disconnect runs only if a connection is still up after the toggle above.
    if (gen->isConnected())
        gen->disconnectDevice();
}

// The rows show that the match is a case-sensitive search for idn inside the *IDN? answer. An
// empty idn accepts any answer that is not blank, and a silent peer is refused either way.
void TestSignalGenerator::tcpIdentification_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QString>("idn");
    QTest::addColumn<ScpiSimulator::Mode>("mode");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("contains idn") << QByteArray("ACME,SG9000,1,2") << "SG9000" << ScpiSimulator::Normal << true;
    QTest::newRow("case differs") << QByteArray("ACME,sg9000,1,2") << "SG9000" << ScpiSimulator::Normal << false;
    QTest::newRow("other device") << QByteArray("ACME,SA1000,1,2") << "SG9000" << ScpiSimulator::Normal << false;
    QTest::newRow("silent") << QByteArray("ACME,SG9000,1,2") << "SG9000" << ScpiSimulator::Silent << false;
    QTest::newRow("empty idn, answer") << QByteArray("ANY,THING") << "" << ScpiSimulator::Normal << true;
    QTest::newRow("empty idn, silent peer") << QByteArray("ANY,THING") << "" << ScpiSimulator::Silent << false;
    QTest::newRow("empty idn, blank answer") << QByteArray("  ") << "" << ScpiSimulator::Normal << false;
}

void TestSignalGenerator::tcpIdentification()
{
    QFETCH(QByteArray, identity);
    QFETCH(QString, idn);
    QFETCH(ScpiSimulator::Mode, mode);
    QFETCH(bool, accepted);
    ScpiSimulator sim(identity);
    QVERIFY(sim.start());
    sim.setMode(mode);
    QSignalSpy spy(gen, &SignalGenerator::connected);
    const S_NetworkTable entry = tcpEntry(sim, idn);
    // The return value, the plain state and the per-entry state must all agree with the row's
    // expectation.
    QCOMPARE(gen->manualConnect(entry), accepted);
    QCOMPARE(gen->isConnected(), accepted);
    QCOMPARE(gen->isConnected(entry), accepted);
    // Every attempt emits 1 first, then 2 when accepted or 0 when refused.
    QCOMPARE(statuses(spy), accepted ? (QList<int>{1, 2}) : (QList<int>{1, 0}));
    // Exactly one identification query is sent, even to a silent peer, so there is no retry.
    QCOMPARE(sim.received(), QByteArray("*IDN?\n"));
    // The entry is kept as the current network table whether or not identification succeeded.
    QCOMPARE(gen->networkTable().port, entry.port);
}

void TestSignalGenerator::gpibIdentification_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0.0.0.0") << "0.0.0.0" << QByteArray("ACME,SG9000,1,2") << true;
    QTest::newRow("empty ip") << "" << QByteArray("ACME,SG9000,1,2") << true;
    QTest::newRow("wrong identity") << "0.0.0.0" << QByteArray("ACME,SA1000,1,2") << false;
}

void TestSignalGenerator::gpibIdentification()
{
    QFETCH(QString, ip);
    QFETCH(QByteArray, identity);
    QFETCH(bool, accepted);
    // The fake lists only this resource and answers *IDN? with the row's identity; it is
    // registered for this row alone and unregistered at the end.
    auto instrument = FakeVisaInstrument::create({"GPIB0::12::INSTR"}, identity);
    visaRegisterBackend(instrument);
    QSignalSpy spy(gen, &SignalGenerator::connected);
    const S_NetworkTable entry = gpibEntry(ip, 12, "SG9000");
    QCOMPARE(gen->manualConnect(entry), accepted);
    QCOMPARE(instrument->openCount(), 1);
    // The session is opened once and given a 5000 ms timeout before the query is written.
    QCOMPARE(instrument->timeoutSet(), 5000);
    QCOMPARE(instrument->commands(), QStringList{"*IDN?\n"});
    QCOMPARE(statuses(spy), accepted ? (QList<int>{1, 2}) : (QList<int>{1, 0}));
    if (accepted) {
        // For GPIB, connection identity is judged by the address alone: address 12 with any idn
        // matches, while address 13 does not.
        QVERIFY(gen->isConnected(gpibEntry("0.0.0.0", 12, "whatever")));
        QVERIFY(!gen->isConnected(gpibEntry("0.0.0.0", 13, "SG9000")));
        gen->disconnectDevice();
    }
    // Handles are closed after a failed identification and on disconnect.
    QCOMPARE(instrument->openSessions(), 0);
    visaUnregisterBackend(instrument);
}

void TestSignalGenerator::gpibWithoutLibraryFailsAtOnce()
{
    // Only meaningful when no real VISA library is loaded, since then opening a GPIB session has
    // nothing to talk to.
    if (VisaSystemLibrary::instance()->isLoaded())
        QSKIP("a system VISA library is installed here");
    QSignalSpy spy(gen, &SignalGenerator::connected);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!gen->manualConnect(gpibEntry("0.0.0.0", 7, "SG9000")));
    // A fail taking under one second shows the open failed outright, rather than after the 5000 ms
    // session timeout.
    QVERIFY2(clock.elapsed() < 1000, "the open must fail at once, not wait for a time-out");
    QCOMPARE(statuses(spy), (QList<int>{1, 0}));
    QVERIFY(!gen->isConnected());
}

void TestSignalGenerator::commands_data()
{
    // op selects the call made in commands(); text is the single line the instrument must receive.
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("text");
    QTest::newRow("reset") << 0 << "*RST\n";
    QTest::newRow("fsk") << 1 << ":INST:SELECT FSK\n";
    QTest::newRow("output on") << 2 << ":OUTPut:STATe ON\n";
    QTest::newRow("output off") << 3 << ":OUTPut:STATe OFF\n";
    QTest::newRow("frequency") << 4 << ":SOURce:FREQuency:CW 433920000\n";
    // 3000000000 exceeds the signed 32-bit range, so it must reach the wire as the full unsigned
    // value.
    QTest::newRow("frequency above 2^31") << 5 << ":SOURce:FREQuency:CW 3000000000\n";
    // The amplitude is printed with six decimals and a point: -10.5 becomes -10.500000.
    QTest::newRow("amplitude") << 6 << ":SOURce:POWer:LEVel:IMMediate:AMPLitude -10.500000\n";
}

void TestSignalGenerator::commands()
{
    QFETCH(int, op);
    QFETCH(QString, text);
    auto instrument = FakeVisaInstrument::create({"GPIB0::3::INSTR"}, "ACME,SG9000");
    visaRegisterBackend(instrument);
    QVERIFY(gen->manualConnect(gpibEntry("0.0.0.0", 3, "SG9000")));
    // Drops the *IDN? sent while connecting, so only the command under test is left in the log.
    instrument->clearLog();
    QLocale::setDefault(QLocale(QLocale::German)); // numbers on the wire keep the C locale
    switch (op) {
    case 0: gen->reset(); break;
    case 1: QVERIFY(gen->selectFsk()); break;
    case 2: gen->setOutput(true); break;
    case 3: gen->setOutput(false); break;
    case 4: gen->setFrequency(433920000u); break;
    case 5: gen->setFrequency(3000000000u); break;
    case 6: gen->setAmplitude(-10.5f); break;
    }
    // Put back right after the call, so later rows start from the C locale.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(instrument->commands(), QStringList{text});
    gen->disconnectDevice();
    // Disconnected: commands are dropped, the one with a result says false.
    instrument->clearLog();
    // After disconnect nothing is written, and selectFsk, the one call here with a result, reports
    // false.
    QVERIFY(!gen->selectFsk());
    QVERIFY(instrument->commands().isEmpty());
    visaUnregisterBackend(instrument);
}

void TestSignalGenerator::queries_data()
{
    // op picks outputState, frequency or amplitude; expected is the reading, or NaN when the
    // answer must count as no reading.
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("op");
    QTest::addColumn<double>("expected");
    const QByteArray output(":OUTPut:STATe?"), frequency(":SOURce:FREQuency:CW?"),
        amplitude(":SOURce:POWer:LEVel:IMMediate:AMPLitude?");
    QTest::newRow("output on") << output << QByteArray("1") << 0 << 1.0;
    QTest::newRow("output off") << output << QByteArray("0") << 0 << 0.0;
    QTest::newRow("output signed") << output << QByteArray("+1") << 0 << 1.0;
    QTest::newRow("frequency") << frequency << QByteArray("433920000") << 1 << 433920000.0;
    QTest::newRow("frequency exponent") << frequency << QByteArray("4.3392E+08") << 1 << 433920000.0;
    // Surrounding space and a carriage return are tolerated: " 868300000.000000\r" reads as
    // 868300000.
    QTest::newRow("frequency fixed point") << frequency << QByteArray(" 868300000.000000\r") << 1 << 868300000.0;
    QTest::newRow("amplitude exponent") << amplitude << QByteArray("-1.25E+01") << 2 << -12.5;
    QTest::newRow("amplitude signed exponent") << amplitude << QByteArray("+1.0E-3") << 2 << 0.001;
    QTest::newRow("amplitude fixed point") << amplitude << QByteArray("-12.5") << 2 << -12.5;
    // NaN: the answer is no reading, which the dock shows; the state reads false and the frequency 0.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("output word") << output << QByteArray("ON") << 0 << none;
    QTest::newRow("frequency garbage") << frequency << QByteArray("x") << 1 << none;
    QTest::newRow("frequency empty") << frequency << QByteArray("") << 1 << none;
    QTest::newRow("frequency with unit") << frequency << QByteArray("433.92 MHz") << 1 << none;
    // 6.0E+09 does not fit an int frequency, so it counts as no reading instead of being clipped.
    QTest::newRow("frequency beyond int") << frequency << QByteArray("6.0E+09") << 1 << none;
    QTest::newRow("amplitude NAN") << amplitude << QByteArray("NAN") << 2 << none;
    // This value is rejected like the literal NAN above it.
    QTest::newRow("amplitude not-a-number code") << amplitude << QByteArray("9.91E37") << 2 << none;
    QTest::newRow("amplitude unit attached") << amplitude << QByteArray("-12.5dBm") << 2 << none;
    QTest::newRow("amplitude empty") << amplitude << QByteArray("") << 2 << none;
}

void TestSignalGenerator::queries()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, answer);
    QFETCH(int, op);
    QFETCH(double, expected);
    ScpiSimulator sim("ACME,SG9000,1");
    QVERIFY(sim.start());
    // Only this query gets the row's answer; the identification still uses the simulator's
    // identity.
    sim.setAnswer(query, answer);
    QVERIFY(gen->manualConnect(tcpEntry(sim, "SG9000")));
    // Collects the generator's messages to the print dock, where the "not a number" line is looked
    // for.
    QSignalSpy dock(PrintWidget::instance(), &PrintWidget::printed);
    QLocale::setDefault(QLocale(QLocale::German));
    double value = -1;
    switch (op) {
    case 0: value = gen->outputState() ? 1 : 0; break;
    case 1: value = gen->frequency(); break;
    case 2: value = gen->amplitude(); break;
    }
    QLocale::setDefault(QLocale::c());
    QStringList printed;
    for (const QList<QVariant>& args : dock)
        printed << args.at(0).toString();
    // For answer "x" the dock must show "[SG9000] Answer is not a number : x" followed by a
    // newline.
    const QString notANumber = "[SG9000] Answer is not a number : " + QString::fromLatin1(answer) + "\n";
    if (std::isnan(expected)) {
        // Only amplitude carries NaN out; the output state and the frequency fall back to false
        // and 0.
        if (op == 2)
            QVERIFY2(std::isnan(value), QByteArray::number(value).constData());
        else
            QCOMPARE(value, 0.0);
        QVERIFY2(printed.contains(notANumber), qPrintable(printed.join('|')));
    } else {
        // Compared as float because amplitude returns a float; -10.5-style values must match
        // exactly at that width.
        QCOMPARE(float(value), float(expected));
        QVERIFY(printed.filter("Answer is not a number").isEmpty());
    }
    // The last command seen by the simulator is the query itself, so no later traffic followed it.
    QCOMPARE(sim.commands().last(), QString::fromLatin1(query));
}

void TestSignalGenerator::readFalseWithoutBytes()
{
    ScpiSimulator sim("ACME,SG9000,1");
    QVERIFY(sim.start());
    QVERIFY(gen->manualConnect(tcpEntry(sim, "SG9000")));
    // After a good connect the peer stops answering, so every read below times out.
    sim.setMode(ScpiSimulator::Silent);
    QString answer = "kept";
    // A timed-out writeRead returns false and must not touch the caller's string.
    QVERIFY(!gen->writeRead(":SOURce:FREQuency:CW?\n", answer, 100));
    QVERIFY(!gen->read(answer));
    QCOMPARE(answer, QString("kept"));
    // A frequency query with no answer gives 0.
    QCOMPARE(gen->frequency(), 0);

    // GPIB: a read that times out is no answer either.
    auto instrument = FakeVisaInstrument::create({"GPIB0::4::INSTR"}, "ACME,SG9000");
    visaRegisterBackend(instrument);
    QVERIFY(gen->manualConnect(gpibEntry("0.0.0.0", 4, "SG9000")));
    QVERIFY(!gen->read(answer)); // nothing asked, nothing pending
    QCOMPARE(answer, QString("kept"));
    gen->disconnectDevice();
    visaUnregisterBackend(instrument);
}

// Checks that an answer arriving after its wait has expired is discarded, not handed to the next
// query.
void TestSignalGenerator::lateAnswerIsNotTaken()
{
    ScpiSimulator sim("ACME,SG9000,1");
    QVERIFY(sim.start());
    sim.setAnswer(":A?", "first");
    sim.setAnswer(":B?", "second");
    QVERIFY(gen->manualConnect(tcpEntry(sim, "SG9000")));
    // Answers now come 250 ms late, longer than the 80 ms wait below.
    sim.setMode(ScpiSimulator::Late, 250);
    QString answer;
    QVERIFY(!gen->writeRead(":A?\n", answer, 80));
    // Long enough for the late "first" answer to arrive while no query is pending.
    QTest::qWait(400);
    sim.setMode(ScpiSimulator::Normal);
    QVERIFY(gen->writeRead(":B?\n", answer, 1000));
    // The answer keeps its trailing newline; receiving "first" here would mean the stale bytes
    // were taken.
    QCOMPARE(answer, QString("second\n"));
}

void TestSignalGenerator::tornAnswerIsNoReading()
{
    ScpiSimulator sim("ACME,SG9000,1");
    QVERIFY(sim.start());
    sim.setAnswer(":SOURce:FREQuency:CW?", "433920000");
    sim.setAnswer(":SOURce:POWer:LEVel:IMMediate:AMPLitude?", "-20.5");
    QVERIFY(gen->manualConnect(tcpEntry(sim, "SG9000")));
    // Half the answer within the query's wait, its tail only after the wait gave up.
    sim.setMode(ScpiSimulator::Partial, 1300);
    // The head of the frequency answer arrives within the wait but the tail does not, so
    // frequency() reports 0.
    QCOMPARE(gen->frequency(), 0);
    // Waits until the tail has been delivered before the next query is sent.
    QTRY_VERIFY(sim.exchanges().last().isAnswered()); // the tail has come
    sim.setMode(ScpiSimulator::Normal);
    // The leftover tail of the frequency answer must not be read as the amplitude answer.
    QCOMPARE(gen->amplitude(), -20.5f);
}

void TestSignalGenerator::manualConnectToggles()
{
    ScpiSimulator a("ACME,SG9000,A"), b("ACME,SG9000,B");
    QVERIFY(a.start() && b.start());
    QVERIFY(gen->manualConnect(tcpEntry(a, "SG9000")));
    // Another entry while connected: disconnect, then connect to it.
    QSignalSpy spy(gen, &SignalGenerator::connected);
    QVERIFY(gen->manualConnect(tcpEntry(b, "SG9000")));
    QVERIFY(gen->isConnected(tcpEntry(b, "SG9000")));
    // Switching entries emits 0 for the drop, then 1 and 2 for the new identification.
    QCOMPARE(statuses(spy), (QList<int>{0, 1, 2}));
    // The connected entry again: disconnect only.
    spy.clear();
    QVERIFY(gen->manualConnect(tcpEntry(b, "SG9000")));
    QVERIFY(!gen->isConnected());
    QCOMPARE(statuses(spy), QList<int>{0});
    // Toggling off the connected entry opens no new connection to b: its count stays at the one
    // from the switch.
    QCOMPARE(b.connectionCount(), 1);
}

// The first stored entry answers as a different model, so the scan must pass over it and settle on
// the second.
void TestSignalGenerator::autoScan()
{
    ScpiSimulator a("ACME,SA1000,A"), b("ACME,SG9000,B");
    QVERIFY(a.start() && b.start());
    storeEntries({tcpEntry(a, "SG9000"), tcpEntry(b, "SG9000")});
    QSignalSpy spy(gen, &SignalGenerator::connected);
    gen->autoConnect(false);
    QVERIFY(storedFlag());
    // The scan runs by itself; up to five seconds are allowed for it to reach b.
    QTRY_VERIFY_WITH_TIMEOUT(gen->isConnected(), 5000);
    QVERIFY(gen->isConnected(tcpEntry(b, "SG9000")));
    // a is contacted exactly once; its refused identification is not retried within the wait.
    QCOMPARE(a.connectionCount(), 1);
    // Unlike manualConnect, the scan never emits status 1.
    QVERIFY(!statuses(spy).contains(1));
    // Clears the stored rows so no later scan finds these simulators.
    storeEntries({});
}

QTEST_MAIN(TestSignalGenerator)
#include "tst_signalgenerator.moc"
