/*
 * Tests the N9020A singleton against local SCPI simulators. Each test connects over TCP with
 * manualConnect or through the stored address list with autoConnect. It then checks three things:
 * the bytes the simulator received, the connectChanged emissions, and the debug and traffic log
 * files. init deletes both logs so counts and searches see only the current test, and cleanup
 * closes any link, turns auto mode off and empties the stored list so the next test starts
 * disconnected. The singleton lives for the whole run and is shut down once in cleanupTestCase.
 */
#include "dbmanager.h"
#include "n9020a.h"
#include "scpisimulator.h"
#include "testappfolder.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Replaces the stored network table for id 2, the same id whose config flag autoConnectCycles
// expects autoConnect to set.
void storeEntries(const QVector<S_NetworkTable>& rows)
{
    DbManager db;
    QVERIFY(db.setNetworkTable(rows, 2));
}

// The idn text plays no part in which entry is accepted: in autoConnectCycles all three rows carry
// it, and only the simulator that answers *IDN? as N9020A gets the link.
S_NetworkTable entryOf(const ScpiSimulator& sim)
{
    S_NetworkTable e;
    e.idn = "ignored";
    e.ip = sim.host();
    e.port = sim.port();
    return e;
}

// Lists the bool argument of each connectChanged emission in order, e.g. {false, true} for a drop
// followed by a new link.
QList<bool> states(const QSignalSpy& spy)
{
    QList<bool> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toBool();
    return out;
}

} // namespace

class TestN9020A : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void identification_data();
    void identification();
    void notNumericAddress();
    void toggleAndSwitch();
    void settingCommands_data();
    void settingCommands();
    void markerReadings_data();
    void markerReadings();
    void stoppedNumberQueries_data();
    void stoppedNumberQueries();
    void refusedByWorker();
    void lateAnswerIsNotTaken();
    void partialAnswerIsAssembled();
    void tornAnswerIsNoReading();
    void peerCloses();
    void autoConnectCycles();

private:
    QByteArray debugLog() const { return folder.readFile("log/debugLog.txt"); }
    QByteArray trafficLog() const { return folder.readFile("log/n9020ALog.txt"); }

    TestAppFolder folder;
    N9020A* sa = nullptr;
};

void TestN9020A::initTestCase()
{
    QVERIFY(folder.enableFileLog());
    QVERIFY(folder.buildDatabase());
    sa = N9020A::instance();
}

void TestN9020A::init()
{
    // Removing both logs before each test lets later checks count exact occurrences, such as the
    // two timeouts expected in notNumericAddress.
    QFile::remove(folder.filePath("log/debugLog.txt"));
    QFile::remove(folder.filePath("log/n9020ALog.txt"));
}

void TestN9020A::cleanup()
{
    // Calling manualConnect with the address already connected toggles the link off, as
    // toggleAndSwitch shows.
    if (sa->isConnected())
        sa->manualConnect(sa->peerAddress(), sa->peerPort(), 500);
    sa->manualConnect("", 0, 100); // auto mode off
    QTRY_VERIFY(!sa->isConnected());
    // An empty table leaves a later auto cycle with no entries to try.
    storeEntries({});
}

void TestN9020A::cleanupTestCase()
{
    QVERIFY(sa->shutdown());
}

void TestN9020A::identification_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<ScpiSimulator::Mode>("mode");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("failure");
    QTest::newRow("model") << QByteArray("ACME,N9020A,MY0001,A.1") << ScpiSimulator::Normal << true << "";
    // The model match is case-sensitive. The logged identity ends in a line feed because the
    // simulator ends each answer with one.
    QTest::newRow("lower case") << QByteArray("ACME,n9020a,1") << ScpiSimulator::Normal << false
                                << "N9020AWorker::onConnect() Device is not N9020A[IDN=ACME,n9020a,1\n]";
    // A silent simulator never answers *IDN?, so the failure is the write timeout, not a wrong
    // identity.
    QTest::newRow("silent") << QByteArray("ACME,N9020A") << ScpiSimulator::Silent << false
                            << "N9020AWorker::onConnect() Write data is timeout";
}

void TestN9020A::identification()
{
    QFETCH(QByteArray, identity);
    QFETCH(ScpiSimulator::Mode, mode);
    QFETCH(bool, accepted);
    QFETCH(QString, failure);
    ScpiSimulator sim(identity);
    QVERIFY(sim.start());
    sim.setMode(mode);
    QSignalSpy changed(sa, &N9020A::connectChanged);
    QCOMPARE(sa->manualConnect(sim.host(), sim.port(), 300), accepted);
    // On every row, identification sends exactly one *IDN? and nothing more.
    QCOMPARE(sim.received(), QByteArray("*IDN?\n"));
    QCOMPARE(sa->isConnected(), accepted);
    if (accepted) {
        QVERIFY(sa->isConnected(sim.host(), sim.port()));
        QVERIFY(!sa->isConnected(sim.host(), sim.port() + 1));
        QVERIFY(!sa->isConnected("127.0.0.2", sim.port()));
        QCOMPARE(sa->peerAddress(), sim.host());
        QCOMPARE(sa->peerPort(), int(sim.port()));
        QTRY_COMPARE(states(changed), QList<bool>{true});
    } else {
        QVERIFY2(debugLog().contains(failure.toUtf8()), debugLog().constData());
        QTRY_COMPARE(states(changed), QList<bool>{false});
        // A refused identity leaves the peer port at 0.
        QCOMPARE(sa->peerPort(), 0);
    }
}

void TestN9020A::notNumericAddress()
{
    // The test expects a host name to fail like an empty address: both wait out the connect
    // timeout and log it once each.
    QVERIFY(!sa->manualConnect("localhost", 5025, 200));
    QVERIFY(!sa->manualConnect("", 5025, 200));
    QCOMPARE(debugLog().count("N9020AWorker::onConnect() Wait for Conneted is timeout"), 2);
}

void TestN9020A::toggleAndSwitch()
{
    ScpiSimulator a("ACME,N9020A,A"), b("ACME,N9020A,B");
    QVERIFY(a.start() && b.start());
    QVERIFY(sa->manualConnect(a.host(), a.port(), 500));
    // Another address while connected: the old link drops first.
    QSignalSpy changed(sa, &N9020A::connectChanged);
    // The spy is created only after the first link, so it records the drop of a followed by the
    // link to b.
    QVERIFY(sa->manualConnect(b.host(), b.port(), 500));
    QVERIFY(sa->isConnected(b.host(), b.port()));
    QTRY_COMPARE(states(changed), (QList<bool>{false, true}));
    // The connected address again: disconnect.
    changed.clear();
    QVERIFY(sa->manualConnect(b.host(), b.port(), 500));
    QTRY_COMPARE(states(changed), QList<bool>{false});
    QVERIFY(!sa->isConnected());
    // b was contacted once, so the toggle-off did not open a new connection.
    QCOMPARE(b.connectionCount(), 1);
}

void TestN9020A::settingCommands_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("reset") << 0 << QByteArray("*RST\n");
    QTest::newRow("center") << 1 << QByteArray(":FREQ:CENTER 433.92MHz\n");
    QTest::newRow("span") << 2 << QByteArray(":FREQ:SPAN 1e+06Hz\n");
    QTest::newRow("start") << 3 << QByteArray(":FREQ:STAR 0.5GHz\n");
    QTest::newRow("stop") << 4 << QByteArray(":FREQ:STOP 868.3MHz\n");
    QTest::newRow("reference level") << 5 << QByteArray(":DISP:WIND:TRAC:Y:RLEV -10dBm\n");
    QTest::newRow("attenuation") << 6 << QByteArray(":POW:ATT 20dB\n");
    QTest::newRow("marker to peak") << 7 << QByteArray(":CALC:MARK2:MAX\n");
    QTest::newRow("marker position") << 8 << QByteArray(":CALC:MARK1:MODE POS\n");
    QTest::newRow("average") << 9 << QByteArray(":TRAC:TYPE AVER\n");
    QTest::newRow("clear write") << 10 << QByteArray(":TRAC:TYPE WRITE\n");
    QTest::newRow("max hold") << 11 << QByteArray(":TRAC:TYPE MAXH\n");
}

void TestN9020A::settingCommands()
{
    QFETCH(int, op);
    QFETCH(QByteArray, sent);
    ScpiSimulator sim("ACME,N9020A,1");
    QVERIFY(sim.start());
    QVERIFY(sa->manualConnect(sim.host(), sim.port(), 500));
    // Clears the *IDN? exchange from connecting, so received() holds only the command under test.
    sim.clearLog();
    // German uses a comma as decimal separator, so 433.92 must not be sent as 433,92. The default
    // is reset right after the call because the text is built during it, and the QTRY wait only
    // covers the asynchronous delivery.
    QLocale::setDefault(QLocale(QLocale::German));
    switch (op) {
    case 0: sa->reset(); break;
    case 1: sa->setCenterFrequency(433.92f, "MHz"); break;
    // 1e6f reaches the instrument as "1e+06", the %g style shown in the expected row.
    case 2: sa->setSpan(1e6f, "Hz"); break;
    case 3: sa->setStartFrequency(0.5f, "GHz"); break;
    case 4: sa->setStopFrequency(868.3f, "MHz"); break;
    case 5: sa->setReferenceLevel(-10); break;
    case 6: sa->setAttenuation(20); break;
    case 7: sa->markerToPeak(2); break;
    case 8: sa->setMarkerPositionMode(1); break;
    case 9: sa->setTraceAverage(); break;
    case 10: sa->setTraceClearWrite(); break;
    case 11: sa->setTraceMaxHold(); break;
    }
    QLocale::setDefault(QLocale::c());
    QTRY_COMPARE(sim.received(), sent);
    QVERIFY(trafficLog().contains("N9020AWorker::onWriteData() N9020A Write Cmd : " + sent));
}

void TestN9020A::markerReadings_data()
{
    QTest::addColumn<bool>("power");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<float>("expected");
    // NaN: the answer is no reading.
    const float none = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("power") << true << QByteArray("-2.345E+01") << -23.45f;
    QTest::newRow("frequency") << false << QByteArray("4.3392000E+08") << 433920000.0f;
    QTest::newRow("frequency short exponent") << false << QByteArray("4.3392E+08") << 433920000.0f;
    QTest::newRow("signed exponent") << true << QByteArray("+1.0E-3") << 0.001f;
    QTest::newRow("fixed point") << true << QByteArray("-12.5") << -12.5f;
    QTest::newRow("integer") << false << QByteArray("868300000") << 868300000.0f;
    QTest::newRow("white space") << true << QByteArray(" \t1.5 \r") << 1.5f;
    QTest::newRow("power empty") << true << QByteArray("") << none;
    QTest::newRow("power garbage") << true << QByteArray("NaN-ish") << none;
    QTest::newRow("NAN") << true << QByteArray("NAN") << none;
    QTest::newRow("not-a-number code") << true << QByteArray("9.91E37") << none;
    QTest::newRow("infinity code") << false << QByteArray("9.9E37") << none;
    QTest::newRow("with unit") << true << QByteArray("-12.5 dBm") << none;
    QTest::newRow("unit attached") << false << QByteArray("433.92MHz") << none;
    QTest::newRow("two values") << true << QByteArray("-12.5,-13.0") << none;
    QTest::newRow("comma decimal") << true << QByteArray("-12,5") << none;
}

void TestN9020A::markerReadings()
{
    QFETCH(bool, power);
    QFETCH(QByteArray, answer);
    QFETCH(float, expected);
    ScpiSimulator sim("ACME,N9020A,1");
    QVERIFY(sim.start());
    sim.setAnswer(power ? ":CALC:MARK1:Y?" : ":CALC:MARK1:X?", answer);
    QVERIFY(sa->manualConnect(sim.host(), sim.port(), 500));
    sim.clearLog();
    QLocale::setDefault(QLocale(QLocale::German));
    // Uses marker 1. The call writes the peak search and the query in one message and then parses
    // the single answer line.
    const float value = power ? sa->markerPeakPower(1) : sa->markerPeakFrequency(1);
    QLocale::setDefault(QLocale::c());
    if (std::isnan(expected)) {
        // The answer is logged with its line end inside the brackets.
        QVERIFY2(std::isnan(value), QByteArray::number(value).constData());
        QVERIFY2(debugLog().contains("N9020A::markerValue() Answer is not a number[" + answer + "\n]"),
                 debugLog().constData());
    } else {
        QCOMPARE(value, expected);
        QVERIFY(!debugLog().contains("Answer is not a number"));
    }
    const QByteArray command = power ? ":CALC:MARK1:MAX\n; :CALC:MARK1:Y?\n" : ":CALC:MARK1:MAX\n; :CALC:MARK1:X?\n";
    // Worked count: ":CALC:MARK1:MAX\n" is 16 bytes, "; " is 2 and ":CALC:MARK1:Y?\n" is 15,
    // giving 33. The X form has the same length.
    QCOMPARE(command.size(), 33);
    QCOMPARE(sim.received(), command);
    QVERIFY(trafficLog().contains("N9020AWorker::onWriteReadData() N9020A Write Data : " + command));
    QVERIFY(trafficLog().contains("N9020AWorker::onWriteReadData() N9020A Read  Data : " + answer + "\n"));
}

// Number queries in one hand-over check the run's stop between queries: stopped before the call,
// the first query still goes out; stopped while it waits for its answer, that answer is still
// read. Either way no other query follows. Their lines name the sequence's own slot.
void TestN9020A::stoppedNumberQueries_data()
{
    QTest::addColumn<bool>("stopBefore");
    QTest::addColumn<bool>("stopWhenAsked");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("not stopped") << false << false << QStringList{":A?", ":B?", ":C?"};
    QTest::newRow("stopped before the call") << true << false << QStringList{":A?"};
    QTest::newRow("stopped while the first waits") << false << true << QStringList{":A?"};
}

void TestN9020A::stoppedNumberQueries()
{
    QFETCH(bool, stopBefore);
    QFETCH(bool, stopWhenAsked);
    QFETCH(QStringList, asked);
    ScpiSimulator sim("ACME,N9020A,1");
    QVERIFY(sim.start());
    QVERIFY(sa->manualConnect(sim.host(), sim.port(), 500));
    sim.setAnswer(":B?", "2");
    sim.setAnswer(":C?", "3");
    // The same token is read by queryNumbers between queries, so stopping it here or from the
    // queued call below cuts the sequence short.
    const StopToken stop;
    if (stopBefore)
        stop.stop();
    QObject context;
    bool stoppedWhileWaiting = false;
    // The first query's arrival stops the token from this thread, well before its late answer.
    sim.setAnswerSource(":A?", [&] {
        if (stopWhenAsked)
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    stoppedWhileWaiting = sa->isBusy();
                    stop.stop();
                },
                Qt::QueuedConnection);
        return QByteArray("1");
    });
    // Each answer comes 200 ms late, well inside the 1000 ms wait, which leaves time for the
    // queued stop to run before the first answer is read.
    sim.setMode(ScpiSimulator::Late, 200);
    sim.clearLog();
    // The preset entry must vanish: answers ends up holding only what was read, in order.
    QStringList answers{"left over"};
    sa->queryNumbers({":A?\n", ":B?\n", ":C?\n"}, answers, 1000, stop);
    QCOMPARE(stoppedWhileWaiting, stopWhenAsked);
    QCOMPARE(sim.commands(), asked);
    QStringList expected;
    for (int i = 0; i < asked.size(); ++i)
        expected.append(QString::number(i + 1) + QLatin1Char('\n'));
    QCOMPARE(answers, expected);
    const QByteArray log = trafficLog();
    QCOMPARE(log.count("N9020AWorker::onWriteReadNumbers() N9020A Write Data : "), asked.size());
    QCOMPARE(log.count("N9020AWorker::onWriteReadNumbers() N9020A Read  Data : "), asked.size());
    // Number queries must log through their own slot and never through onWriteReadData. An empty
    // debug log means a stop is not logged as an error.
    QVERIFY(!log.contains("onWriteReadData"));
    QCOMPARE(debugLog(), QByteArray());
}

void TestN9020A::refusedByWorker()
{
    QString answer;
    // Nothing is connected after cleanup, so the worker refuses each request and logs why.
    QVERIFY(!sa->sendCommand("*RST\n", 100));
    QVERIFY(!sa->query("*IDN?\n", answer, 100));
    // Unlike an unparsable answer, which gives NaN, an unconnected reading returns 0.
    QCOMPARE(sa->markerPeakPower(1), 0.0f);
    QCOMPARE(debugLog().count("N9020AWorker::onWriteData() N9020A is not connect"), 1);
    // One refusal comes from the query and one from markerPeakPower, both going through
    // onWriteReadData.
    QCOMPARE(debugLog().count("N9020AWorker::onWriteReadData() N9020A is not connect"), 2);
}

void TestN9020A::lateAnswerIsNotTaken()
{
    ScpiSimulator sim("ACME,N9020A,1");
    QVERIFY(sim.start());
    sim.setAnswer(":A?", "first");
    sim.setAnswer(":B?", "second");
    QVERIFY(sa->manualConnect(sim.host(), sim.port(), 500));
    sim.setMode(ScpiSimulator::Late, 250);
    QString answer;
    // The 80 ms wait ends long before the 250 ms late answer, so the query fails.
    QVERIFY(!sa->query(":A?\n", answer, 80));
    QVERIFY(debugLog().contains("N9020A wait for ready read is timeout"));
    // By now "first\n" has reached the socket. The next query must discard it and return only its
    // own answer.
    QTest::qWait(400);
    sim.setMode(ScpiSimulator::Normal);
    QVERIFY(sa->query(":B?\n", answer, 1000));
    QCOMPARE(answer, QString("second\n"));
}

void TestN9020A::partialAnswerIsAssembled()
{
    ScpiSimulator sim("ACME,N9020A,1");
    QVERIFY(sim.start());
    sim.setAnswer(":CALC:MARK1:Y?", "-1.2345678E+01");
    QVERIFY(sa->manualConnect(sim.host(), sim.port(), 500));
    // The answer arrives in pieces 150 ms apart, all within the reading's wait, and must be joined
    // into one line.
    sim.setMode(ScpiSimulator::Partial, 150);
    QCOMPARE(sa->markerPeakPower(1), -12.345678f);
}

void TestN9020A::tornAnswerIsNoReading()
{
    ScpiSimulator sim("ACME,N9020A,1");
    QVERIFY(sim.start());
    sim.setAnswer(":CALC:MARK1:X?", "4.33925000E+08");
    sim.setAnswer(":CALC:MARK1:Y?", "-1.25000000E+01");
    QVERIFY(sa->manualConnect(sim.host(), sim.port(), 500));
    // Half the answer within the reading's wait, its tail only after the wait gave up.
    sim.setMode(ScpiSimulator::Partial, 1300);
    // A torn reading gives 0, not NaN, and is logged as an answer without line end.
    QCOMPARE(sa->markerPeakFrequency(1), 0.0f);
    QVERIFY(debugLog().contains("N9020A answer has no line end : 4.33925"));
    // The tail is in by now; it must not be glued to the next answer.
    QTRY_VERIFY(sim.exchanges().last().isAnswered());
    sim.setMode(ScpiSimulator::Normal);
    QCOMPARE(sa->markerPeakPower(1), -12.5f);
}

void TestN9020A::peerCloses()
{
    ScpiSimulator sim("ACME,N9020A,1");
    QVERIFY(sim.start());
    QVERIFY(sa->manualConnect(sim.host(), sim.port(), 500));
    QSignalSpy changed(sa, &N9020A::connectChanged);
    // A close from the instrument side must alone clear the connected state and emit false once.
    sim.dropClients();
    QTRY_VERIFY(!sa->isConnected());
    QTRY_COMPARE(states(changed), QList<bool>{false});
}

void TestN9020A::autoConnectCycles()
{
    ScpiSimulator a("ACME,OTHER,A"), b("ACME,OTHER,B"), c("ACME,N9020A,C");
    QVERIFY(a.start() && b.start() && c.start());
    storeEntries({entryOf(a), entryOf(b), entryOf(c)});
    sa->autoConnect();
    {
        DbManager db;
        // Closing the extra DbManager at the end of this block matters: it must not stay open
        // across the 6 s wait below.
        QVERIFY(db.findConfigFlag(2));
    }
    // The socket counts as connected while an entry is being identified too: wait for the right one.
    QTRY_VERIFY_WITH_TIMEOUT(sa->isConnected(c.host(), c.port()), 6000);
    // Each wrong entry is tried once and then left alone.
    QCOMPARE(a.connectionCount(), 1);
    QCOMPARE(b.connectionCount(), 1);
    // Connected: the poll leaves the link alone.
    QTest::qWait(1200);
    // After the 1200 ms wait, c still counts a single connection, so the poll does not reconnect a
    // live link.
    QCOMPARE(c.connectionCount(), 1);
    QVERIFY(sa->isConnected());
}

QTEST_MAIN(TestN9020A)
#include "tst_n9020a.moc"
