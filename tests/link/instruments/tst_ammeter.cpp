/*
 * Drives the process-wide Ammeter driver against an AmmeterSimulator listening on one file path,
 * the only port listed in ZAVIX_SERIAL_PORTS. The tests cover identification at connect, current
 * readings, single exchanges with their one retry, command sequences and their stop token, and the
 * loss of the port and its rediscovery. init gives each test a fresh simulator on the same path
 * and empty log files. cleanup leaves the driver unconnected with auto mode off, so the tests
 * share only that reset state. Checks read return values, connectChanged spies, the commands the
 * simulator recorded, and the lines in debugLog.txt and ammeterLog.txt.
 */
#include "ammeter.h"
#include "ammetersimulator.h"
#include "dbmanager.h"
#include "testappfolder.h"

#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

class TestAmmeter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void identification_data();
    void identification();
    void silentMeter();
    void connectedPortToggles();
    void readCurrent_data();
    void readCurrent();
    void sequenceInOneHandOver_data();
    void sequenceInOneHandOver();
    void stoppedSequence_data();
    void stoppedSequence();
    void retryAfterTimeout();
    void lateAnswerIsNotTaken();
    void tornAnswerIsNoReading();
    void lineNoiseKeepsTheLink();
    void refusedWhileDisconnected();
    void failedReopenDisconnects();
    void unplugged();
    void autoConnectKeepsLinkThenScans();

private:
    // Both logs are files inside the test folder. init deletes them, so each test sees only its
    // own lines.
    QByteArray debugLog() const { return folder.readFile("log/debugLog.txt"); }
    QByteArray trafficLog() const { return folder.readFile("log/ammeterLog.txt"); }

    TestAppFolder folder;
    QString link;
    std::unique_ptr<AmmeterSimulator> sim;
    // The driver singleton is not owned here. It is shut down once in cleanupTestCase.
    Ammeter* meter = nullptr;
};

void TestAmmeter::initTestCase()
{
    // File logging is on before the driver exists, so its log lines land in the folder.
    QVERIFY(folder.enableFileLog());
    QVERIFY(folder.buildDatabase());
    link = folder.filePath("ammeter-port");
    // Set before Ammeter::instance() is first called, so the single simulated link is the only
    // port on offer.
    qputenv("ZAVIX_SERIAL_PORTS", QFile::encodeName(link));
    meter = Ammeter::instance();
}

void TestAmmeter::init()
{
    QFile::remove(folder.filePath("log/debugLog.txt"));
    QFile::remove(folder.filePath("log/ammeterLog.txt"));
    // A fresh simulator per test starts with an empty command record and its default identity,
    // range and reading.
    sim = std::make_unique<AmmeterSimulator>();
    QVERIFY(sim->start(link));
}

void TestAmmeter::cleanup()
{
    // Calling manualConnect on the port that is already connected drops it (see
    // connectedPortToggles).
    if (meter->isConnected())
        meter->manualConnect(meter->portName(), 300);
    meter->manualConnect(folder.filePath("no-such-port"), 100); // auto mode off
    QTRY_VERIFY(!meter->isConnected());
    sim.reset();
}

void TestAmmeter::cleanupTestCase()
{
    QVERIFY(meter->shutdown());
}

void TestAmmeter::identification_data()
{
    // A model string is accepted wherever "VICTOR 8155" occurs in the answer, and only in upper
    // case.
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("model") << QByteArray("VICTOR 8155") << true;
    QTest::newRow("model inside") << QByteArray("ACME VICTOR 8155 V1.0") << true;
    QTest::newRow("lower case") << QByteArray("victor 8155") << false;
    QTest::newRow("other") << QByteArray("VICTOR 8145") << false;
}

void TestAmmeter::identification()
{
    QFETCH(QByteArray, identity);
    QFETCH(bool, accepted);
    sim->setIdentity(identity);
    {
        DbManager db;
        // Flag 4 is set first to show that manualConnect clears it whether or not the identity is
        // accepted.
        db.setConfigFlag(4, true);
    }
    QSignalSpy changed(meter, &Ammeter::connectChanged);
    QCOMPARE(meter->manualConnect(link, 500), accepted);
    {
        DbManager db;
        QVERIFY(!db.findConfigFlag(4));
    }
    QCOMPARE(meter->isConnected(), accepted);
    // The port comparison is exact: link with a trailing x is not the connected port.
    QCOMPARE(meter->isConnected(link), accepted);
    QVERIFY(!meter->isConnected(link + "x"));
    // portName holds the tried port even after a rejected identity.
    QCOMPARE(meter->portName(), link);
    QCOMPARE(sim->commands(), QStringList{"*IDN?"});
    // Len 6 counts "*IDN?" plus its newline.
    QVERIFY(trafficLog().contains(QString("AmmeterWorker::onConnect() [%1] Ammeter write data [len:6]: *IDN?\n").arg(link).toUtf8()));
    // The read length is the identity plus "\r\n", e.g. "VICTOR 8155" gives len:13.
    QVERIFY(trafficLog().contains(QString("[%1] Ammeter read  data [len:%2]: ").arg(link).arg(identity.size() + 2).toUtf8() +
                                  identity + "\r\n"));
    // connectChanged arrives asynchronously and reports false on a rejected identity as well.
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toBool(), accepted);
    if (accepted)
        QCOMPARE(meter->deviceName(), QString("VICTOR 8155"));
}

void TestAmmeter::silentMeter()
{
    // A meter that never answers and a port that cannot be opened are both refusals, each with its
    // own debug line.
    sim->setMode(AmmeterSimulator::Silent);
    QVERIFY(!meter->manualConnect(link, 150));
    QVERIFY(!meter->isConnected());
    QVERIFY(debugLog().contains(
        QString("AmmeterWorker::onConnect() Write data and wait for read ready is timeout[COM=%1]").arg(link).toUtf8()));
    const QString missing = folder.filePath("missing-port");
    QVERIFY(!meter->manualConnect(missing, 150));
    QVERIFY(debugLog().contains(QString("Open com is failed[COM=%1]").arg(missing).toUtf8()));
}

void TestAmmeter::connectedPortToggles()
{
    QVERIFY(meter->manualConnect(link, 500));
    QSignalSpy changed(meter, &Ammeter::connectChanged);
    // The second manualConnect to the connected port returns true yet ends the link, with exactly
    // one connectChanged(false).
    QVERIFY(meter->manualConnect(link, 500));
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QVERIFY(!meter->isConnected());
    QCOMPARE(sim->commands(), QStringList{"*IDN?"}); // a toggle sends nothing
    // No reconnect on its own: auto-connect is off.
    QTest::qWait(1200);
    QVERIFY(!meter->isConnected());
}

void TestAmmeter::readCurrent_data()
{
    // This simulator's convention: a range with "B" reads in the unit the callers expect.
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<float>("expected");
    // Without "B" the reading is scaled by 1000: 0.0153 gives 15.3 and 1.5E-01 gives 150. "B" in
    // upper case leaves 12.5 as 12.5, while lower-case "b" still scales 0.5 to 500.
    QTest::newRow("scaled") << QByteArray("2A") << QByteArray("0.0153") << 15.3f;
    QTest::newRow("unscaled with B") << QByteArray("200mA B") << QByteArray("12.5") << 12.5f;
    QTest::newRow("lower-case b scales") << QByteArray("200mA b") << QByteArray("0.5") << 500.0f;
    QTest::newRow("exponent and blanks") << QByteArray("2A") << QByteArray("  1.5E-01 ") << 150.0f;
    QTest::newRow("signed exponent") << QByteArray("2A") << QByteArray("+1.0E-3") << 1.0f;
    QTest::newRow("negative") << QByteArray("200mA B") << QByteArray("-12.5") << -12.5f;
    QTest::newRow("integer") << QByteArray("200mA B") << QByteArray("7") << 7.0f;
    // NaN: the reading is no number, whatever the range.
    const float none = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("overload") << QByteArray("2A") << QByteArray("OL") << none;
    QTest::newRow("empty") << QByteArray("2A") << QByteArray("") << none;
    QTest::newRow("NAN") << QByteArray("200mA B") << QByteArray("NAN") << none;
    // Units, a comma decimal, "OL", an empty answer, "NAN" and "9.91E37" must all give NaN and a
    // debug line.
    QTest::newRow("not-a-number code") << QByteArray("200mA B") << QByteArray("9.91E37") << none;
    QTest::newRow("with unit") << QByteArray("2A") << QByteArray("0.0153 A") << none;
    QTest::newRow("unit attached") << QByteArray("200mA B") << QByteArray("12.5mA") << none;
    QTest::newRow("comma decimal") << QByteArray("2A") << QByteArray("0,0153") << none;
}

void TestAmmeter::readCurrent()
{
    QFETCH(QByteArray, range);
    QFETCH(QByteArray, reading);
    QFETCH(float, expected);
    sim->setRange(range);
    sim->setReading(reading);
    QVERIFY(meter->manualConnect(link, 500));
    // A German default locale would accept "0,0153". The comma row still expects NaN, so the parse
    // must not follow the default locale, which is reset to C right after the read.
    QLocale::setDefault(QLocale(QLocale::German));
    const float value = meter->readCurrent();
    QLocale::setDefault(QLocale::c());
    if (std::isnan(expected)) {
        QVERIFY2(std::isnan(value), QByteArray::number(value).constData());
        QVERIFY2(debugLog().contains("Ammeter::readCurrent() Answer is not a number[" + reading + "\r\n]"),
                 debugLog().constData());
    } else {
        QCOMPARE(value, expected);
        QVERIFY(!debugLog().contains("Answer is not a number"));
    }
    // One reading sends the range query and then READ?, after the *IDN? of the connect.
    QCOMPARE(sim->commands(), (QStringList{"*IDN?", "FUNCtion:RANGe:VALue?", "READ?"}));
    // Len 22 counts the 21 characters of the range query plus its newline.
    QVERIFY(trafficLog().contains(QString("[%1] Ammeter Write Data [Len:22]: FUNCtion:RANGe:VALue?\n").arg(link).toUtf8()));
    QVERIFY(trafficLog().contains(
        QString("AmmeterWorker::onWriteReadData() [%1] Ammeter Read Data [Len:").arg(link).toUtf8()));
}

void TestAmmeter::sequenceInOneHandOver_data()
{
    // This simulator answers no other command than its three: "SYST:ERR?" stays unanswered.
    QTest::addColumn<bool>("connect");
    // ignored is how many upcoming commands the simulator drops. Two covers the first command's
    // try and its retry.
    QTest::addColumn<int>("ignored");
    QTest::addColumn<QStringList>("cmds");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("commands");
    const QStringList rangeAndReading{"FUNCtion:RANGe:VALue?\n", "READ?\n"};
    QTest::newRow("all answered") << true << 0 << rangeAndReading << true
                                  << QStringList{"200mA B\r\n", "12.5\r\n"}
                                  << QStringList{"*IDN?", "FUNCtion:RANGe:VALue?", "READ?"};
    // Both tries of the first command: the next is never sent.
    QTest::newRow("first unanswered") << true << 2 << rangeAndReading << false << QStringList()
                                      << QStringList{"*IDN?", "FUNCtion:RANGe:VALue?", "FUNCtion:RANGe:VALue?"};
    QTest::newRow("a later one unanswered")
        << true << 0 << QStringList{"FUNCtion:RANGe:VALue?\n", "SYST:ERR?\n", "READ?\n"} << false
        << QStringList{"200mA B\r\n"}
        << QStringList{"*IDN?", "FUNCtion:RANGe:VALue?", "SYST:ERR?", "SYST:ERR?"};
    // Without a link nothing is sent and the answer list comes back empty.
    QTest::newRow("not connected") << false << 0 << rangeAndReading << false << QStringList() << QStringList();
}

void TestAmmeter::sequenceInOneHandOver()
{
    QFETCH(bool, connect);
    QFETCH(int, ignored);
    QFETCH(QStringList, cmds);
    QFETCH(bool, result);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, commands);
    sim->setRange("200mA B");
    sim->setReading("12.5");
    if (connect)
        QVERIFY(meter->manualConnect(link, 500));
    sim->ignoreNext(ignored);
    QSignalSpy sequences(meter, &Ammeter::writtenReadEach);
    QSignalSpy singles(meter, &Ammeter::writtenReadData);
    // Pre-filled so the checks prove the call replaces the list rather than appending to it.
    QStringList taken{"left over"};
    QCOMPARE(meter->writeReadEach(cmds, taken, 150), result);
    QCOMPARE(taken, answers);
    QCOMPARE(sim->commands(), commands);
    // A sequence emits its own signal once and never the single-request signal.
    QCOMPARE(sequences.size(), connect ? 1 : 0);
    QCOMPARE(singles.size(), 0);
    if (!connect) {
        QCOMPARE(debugLog().count("Ammeter::writeReadEach() Can not connect devices"), 1);
        return;
    }
    // The traffic lines are those of single requests, in the order of the exchanges, under the
    // sequence's own slot.
    const QByteArray log = trafficLog();
    int at = 0;
    // Index 0 is the connect's *IDN?, so the walk starts at 1. Each write line must follow the
    // previous read line, and each read line must follow its write, which proves the exchanges
    // were logged in order.
    for (int i = 1; i < commands.size(); ++i) {
        if (i > 1 && commands.at(i) == commands.at(i - 1))
            continue; // the retry's line is a rewrite
        const QByteArray write =
            QString("AmmeterWorker::onWriteReadEach() [%1] Ammeter Write Data [Len:%2]: %3\n")
                .arg(link)
                .arg(commands.at(i).size() + 1)
                .arg(commands.at(i))
                .toUtf8();
        const QByteArray read =
            QString("AmmeterWorker::onWriteReadEach() [%1] Ammeter Read Data [Len:").arg(link).toUtf8();
        const int written = log.indexOf(write, at);
        QVERIFY2(written >= at, log.constData());
        const int readAt = log.indexOf(read, written);
        QVERIFY2(readAt > written, log.constData());
        at = readAt + 1;
    }
}

// A sequence checks the run's stop between commands: stopped before the call, the first command
// still goes out; stopped while it waits for its answer, that answer is still read. Either way no
// other command follows, and the sequence is not all answered.
void TestAmmeter::stoppedSequence_data()
{
    QTest::addColumn<bool>("stopBefore");
    QTest::addColumn<bool>("stopWhenAsked");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("commands");
    // Unstopped, all three commands are answered, the range first and then the reading twice.
    QTest::newRow("not stopped") << false << false << true
                                 << QStringList{"200mA B\r\n", "12.5\r\n", "12.5\r\n"}
                                 << QStringList{"*IDN?", "FUNCtion:RANGe:VALue?", "READ?", "READ?"};
    QTest::newRow("stopped before the call") << true << false << false << QStringList{"200mA B\r\n"}
                                             << QStringList{"*IDN?", "FUNCtion:RANGe:VALue?"};
    QTest::newRow("stopped while the first waits") << false << true << false << QStringList{"200mA B\r\n"}
                                                   << QStringList{"*IDN?", "FUNCtion:RANGe:VALue?"};
}

void TestAmmeter::stoppedSequence()
{
    QFETCH(bool, stopBefore);
    QFETCH(bool, stopWhenAsked);
    QFETCH(bool, result);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, commands);
    sim->setRange("200mA B");
    sim->setReading("12.5");
    QVERIFY(meter->manualConnect(link, 500));
    // With stopBefore, the token is already stopped when the sequence starts.
    const StopToken stop;
    if (stopBefore)
        stop.stop();
    // Stopped from this thread once the first command has reached the meter, well before its
    // late answer.
    bool stoppedWhileWaiting = false;
    QTimer watch;
    watch.setInterval(1);
    // The timer fires on this thread, so it can only run while writeReadEach processes events
    // during its wait. Two recorded commands mean the *IDN? plus the first sequence command.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (sim->commands().size() < 2)
            return;
        watch.stop();
        stoppedWhileWaiting = meter->isBusy();
        stop.stop();
    });
    if (stopWhenAsked)
        watch.start();
    // Each answer comes 200 ms late, well inside the 1000 ms timeout, so only the stop ends the
    // sequence early.
    sim->setMode(AmmeterSimulator::Late, 200);
    QStringList taken;
    QCOMPARE(meter->writeReadEach({"FUNCtion:RANGe:VALue?\n", "READ?\n", "READ?\n"}, taken, 1000, stop),
             result);
    sim->setMode(AmmeterSimulator::Normal);
    QCOMPARE(stoppedWhileWaiting, stopWhenAsked);
    QCOMPARE(taken, answers);
    QCOMPARE(sim->commands(), commands);
    // A stopped sequence writes no debug line.
    QCOMPARE(debugLog(), QByteArray());
}

void TestAmmeter::retryAfterTimeout()
{
    sim->setReading("0.002");
    QVERIFY(meter->manualConnect(link, 500));
    // Only the first READ? is dropped, so the retry is answered within the same call and logged as
    // a Rewrite.
    sim->ignoreNext(1);
    QString answer;
    QVERIFY(meter->writeReadData("READ?\n", answer, 200));
    QCOMPARE(answer, QString("0.002\r\n"));
    QCOMPARE(sim->commands(), (QStringList{"*IDN?", "READ?", "READ?"}));
    QVERIFY(debugLog().contains("AmmeterWorker::onWriteReadData() Ammeter wait for ready read is timeout"));
    QVERIFY(trafficLog().contains(
        QString("AmmeterWorker::onWriteReadData() [%1] Ammeter Rewrite Data [Len:6]: READ?\n").arg(link).toUtf8()));
    QVERIFY(meter->isConnected());

    // Both tries unanswered: false, and the current reads 0.
    sim->ignoreNext(4);
    QVERIFY(!meter->writeReadData("READ?\n", answer, 100));
    QVERIFY(debugLog().contains("Ammeter try wait for ready read is timeout"));
    QCOMPARE(meter->readCurrent(), 0.0f);
}

void TestAmmeter::lateAnswerIsNotTaken()
{
    sim->setReading("1.0");
    QVERIFY(meter->manualConnect(link, 500));
    // Late well beyond both tries (the first and the retry after the reopen).
    sim->setMode(AmmeterSimulator::Late, 600);
    QString answer;
    QVERIFY(!meter->writeReadData("READ?\n", answer, 80));
    // Both stale "1.0" lines reach the port during this wait. The next request must drop them and
    // return "7.0".
    QTest::qWait(1600); // both late answers are in the port now
    sim->setMode(AmmeterSimulator::Normal);
    sim->setReading("7.0");
    QVERIFY(meter->writeReadData("READ?\n", answer, 500));
    QCOMPARE(answer, QString("7.0\r\n"));
}

void TestAmmeter::tornAnswerIsNoReading()
{
    sim->setReading("15.3");
    QVERIFY(meter->manualConnect(link, 500));
    // Each try gets half a line; the rest comes after both tries gave up.
    sim->setMode(AmmeterSimulator::Partial, 500);
    QString answer;
    QVERIFY(!meter->writeReadData("READ?\n", answer, 100));
    QVERIFY(answer.isEmpty());
    // True once the simulator has finished both READ? answers, so the leftover tails sit in the
    // port before the next request.
    const auto tailsIn = [this] {
        int answered = 0;
        for (const SimExchange& e : sim->exchanges())
            answered += e.command == QLatin1String("READ?") && e.isAnswered() ? 1 : 0;
        return answered == 2;
    };
    QTRY_VERIFY_WITH_TIMEOUT(tailsIn(), 3000);
    sim->setMode(AmmeterSimulator::Normal);
    sim->setReading("7.0");
    QVERIFY(meter->writeReadData("READ?\n", answer, 500));
    QCOMPARE(answer, QString("7.0\r\n"));
}

void TestAmmeter::lineNoiseKeepsTheLink()
{
    // Bytes that arrive while a request clears the input make Qt report a read error on a port
    // that is perfectly alive: the link must survive it. Blanks do not change the readings.
    sim->setRange("2A");
    sim->setReading("0.0153");
    QVERIFY(meter->manualConnect(link, 500));
    QSignalSpy changed(meter, &Ammeter::connectChanged);
    // A blank stray byte keeps arriving while requests run.
    sim->setStrayBytes(" ", 1);
    // Each reading must stay 15.3 (0.0153 scaled) over 30 reads. The short wait on every third
    // read varies the timing.
    for (int i = 0; i < 30; ++i) {
        const float current = meter->readCurrent();
        QVERIFY2(qFuzzyCompare(current, 15.3f),
                 qPrintable(QStringLiteral("reading %1: %2, connected: %3").arg(i).arg(current).arg(meter->isConnected())));
        if (i % 3 == 0)
            QTest::qWait(2);
    }
    QVERIFY(meter->isConnected());
    QCOMPARE(changed.size(), 0);

    // A port that really goes away during a request still ends the link, once.
    sim->setStrayBytes(QByteArray(), 0);
    sim->setMode(AmmeterSimulator::Silent);
    // The port disappears 100 ms into a silent request. The link must end, and the 1200 ms wait
    // shows the loss is announced once.
    QTimer::singleShot(100, this, [this] { sim->vanish(); });
    QString answer;
    QVERIFY(!meter->writeReadData("READ?\n", answer, 1500));
    QTRY_VERIFY(!meter->isConnected());
    QTest::qWait(1200);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
}

void TestAmmeter::refusedWhileDisconnected()
{
    QString answer;
    QVERIFY(!meter->writeReadData("READ?\n", answer, 100));
    QVERIFY(!meter->writeData("READ?\n", 100));
    QCOMPARE(meter->readCurrent(), 0.0f);
    QVERIFY(sim->commands().isEmpty());
    // readCurrent's failed exchange adds the second writeReadData line, since only one
    // writeReadData is called directly.
    QCOMPARE(debugLog().count("Ammeter::writeReadData() Can not connect devices"), 2);
    QCOMPARE(debugLog().count("Ammeter::writeData() Can not connect devices"), 1);
}

void TestAmmeter::failedReopenDisconnects()
{
    QVERIFY(meter->manualConnect(link, 500));
    QSignalSpy changed(meter, &Ammeter::connectChanged);
    // One dropped READ? forces the retry, and the retry meets the removed link.
    sim->ignoreNext(1);
    sim->removeLink();
    QString answer;
    QVERIFY(!meter->writeReadData("READ?\n", answer, 100));
    QTRY_VERIFY(!meter->isConnected());
    QTest::qWait(1200); // the presence poll must not announce the loss a second time
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    // Normally the request's reopen finds the port gone; the poll may be first, then the request
    // meets a closed link.
    const QByteArray log = debugLog();
    // Either failure path is accepted, because the order of the request's reopen and the presence
    // poll is not fixed.
    QVERIFY2(log.contains("AmmeterWorker::onWriteReadData() Ammeter try open com is failed") ||
                 log.contains("AmmeterWorker::onWriteReadData() Ammeter is not connect"),
             log.constData());
}

void TestAmmeter::unplugged()
{
    QVERIFY(meter->manualConnect(link, 500));
    QVERIFY(meter->availablePorts().contains(link));
    QSignalSpy changed(meter, &Ammeter::connectChanged);
    // The presence poll must notice the loss within 2500 ms, and the port must leave
    // availablePorts.
    sim->vanish();
    QTRY_VERIFY_WITH_TIMEOUT(!meter->isConnected(), 2500);
    QVERIFY(!meter->availablePorts().contains(link));
    QTest::qWait(300);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
}

void TestAmmeter::autoConnectKeepsLinkThenScans()
{
    QVERIFY(meter->manualConnect(link, 500));
    QSignalSpy changed(meter, &Ammeter::connectChanged);
    // Switching to auto mode stores flag 4 and keeps the current link, with no signal during the
    // wait.
    meter->autoConnect();
    {
        DbManager db;
        QVERIFY(db.findConfigFlag(4));
    }
    QTest::qWait(1200);
    QVERIFY(meter->isConnected(link));
    QVERIFY(changed.isEmpty());

    // Unplugged and plugged in again: the scan finds it by itself, one port per second.
    sim->vanish();
    QTRY_VERIFY_WITH_TIMEOUT(!meter->isConnected(), 2500);
    QVERIFY(sim->start(link));
    // One more than the system ports, for the simulated link. With 3 system ports, ports is 4 and
    // the timeout is 10 s.
    const int ports = QSerialPortInfo::availablePorts().size() + 1;
    QTRY_VERIFY_WITH_TIMEOUT(meter->isConnected(link), 1000 * (2 * ports + 2));
    // The scan finds the meter again without logging the timeout or open-failure lines of
    // manualConnect.
    QVERIFY(!debugLog().contains("Write data and wait for read ready is timeout"));
    QVERIFY(!debugLog().contains("Open com is failed"));
}

QTEST_MAIN(TestAmmeter)
#include "tst_ammeter.moc"
