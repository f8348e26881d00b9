/*
 * Checks the Voltmeter singleton against a FakeVisaInstrument that init registers afresh for every
 * test on a single USB resource. Connecting sends *IDN?, and only an instrument whose answer
 * contains DP8 is kept. Commands and queries then go through the facade to a worker, and the tests
 * observe the result through the fake's command log, the connectChanged signal, and the debug and
 * traffic log files read back from the test folder. The logs are deleted in init so each test sees
 * only its own lines. cleanup drops any connection and clears the stored USB rows.
 */
#include "dbmanager.h"
#include "fakevisainstrument.h"
#include "testappfolder.h"
#include "voltmeter.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Split on "::" by entryOf into interface, vendor, product, serial number and device type.
const QString kResource = "USB0::0x1234::0x5678::SN000001::INSTR";

// For kResource this gives interfaceType "USB0", vendorId "0x1234", productId "0x5678",
// serialNumber "SN000001" and deviceType "INSTR"; any missing part becomes an empty string through
// QStringList::value.
S_UsbTable entryOf(const QString& resource, const QString& deviceName = "Supply")
{
    const QStringList p = resource.split("::");
    S_UsbTable e;
    e.deviceName = deviceName;
    e.interfaceType = p.value(0);
    e.vendorId = p.value(1);
    e.productId = p.value(2);
    e.serialNumber = p.value(3);
    e.deviceType = p.value(4);
    return e;
}

// Replaces the stored USB rows under table key 5; an empty vector removes them all.
void storeEntries(const QVector<S_UsbTable>& rows)
{
    DbManager db;
    QVERIFY(db.setUsbTable(rows, 5));
}

} // namespace

class TestVoltmeter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void identification_data();
    void identification();
    void connectedResourceToggles();
    void commands_data();
    void commands();
    void queries_data();
    void queries();
    void refusedWhileDisconnected();
    void failedWriteAndRead();
    void slowInstrument();
    void presenceBySerialNumber();
    void autoConnectRoundRobin();
    void findUsbResources();

private:
    QByteArray debugLog() const { return folder.readFile("log/debugLog.txt"); }
    QByteArray trafficLog() const { return folder.readFile("log/voltmeterLog.txt"); }
    // Run from init, so counts such as "logged once" cover one test only.
    void clearLogs()
    {
        QFile::remove(folder.filePath("log/debugLog.txt"));
        QFile::remove(folder.filePath("log/voltmeterLog.txt"));
    }

    TestAppFolder folder;
    // Recreated in every init, so identity, answers, faults and listed resources never carry over
    // between tests.
    std::shared_ptr<FakeVisaInstrument> supply;
    Voltmeter* meter = nullptr;
};

void TestVoltmeter::initTestCase()
{
    // File logging must be on, since many checks read log/debugLog.txt and log/voltmeterLog.txt.
    QVERIFY(folder.enableFileLog());
    QVERIFY(folder.buildDatabase());
    meter = Voltmeter::instance();
}

void TestVoltmeter::init()
{
    // Lists only kResource, with the fake's default identity.
    supply = FakeVisaInstrument::create({kResource});
    visaRegisterBackend(supply);
    clearLogs();
}

void TestVoltmeter::cleanup()
{
    meter->manualConnect("USB0::0x1::0x1::none::INSTR", 1000); // auto mode off, link dropped
    // Calling manualConnect on the connected resource toggles the link off, as
    // connectedResourceToggles shows.
    if (meter->isConnected())
        meter->manualConnect(kResource, 1000);
    // Retried, since the drop may settle after the call returns.
    QTRY_VERIFY(!meter->isConnected());
    visaUnregisterBackend(supply);
    storeEntries({});
}

void TestVoltmeter::cleanupTestCase()
{
    // The worker must stop cleanly once all tests are done.
    QVERIFY(meter->shutdown());
}

// Acceptance is a case-sensitive search for "DP8" anywhere in the answer.
void TestVoltmeter::identification_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("dp8 model") << QByteArray("ACME,DP8-TEST,SN000001,1.0") << true;
    QTest::newRow("dp8 anywhere") << QByteArray("xDP8") << true;
    QTest::newRow("lower case") << QByteArray("ACME,dp8-test") << false;
    QTest::newRow("other model") << QByteArray("ACME,DP7-TEST") << false;
    // A longer answer is cut at 255 bytes and still counts as read.
    QTest::newRow("300 bytes") << QByteArray("DP8").append(QByteArray(297, 'x')) << true;
}

void TestVoltmeter::identification()
{
    QFETCH(QByteArray, identity);
    QFETCH(bool, accepted);
    supply->setIdentity(identity);
    storeEntries({entryOf(kResource, "Bench supply")});
    QSignalSpy changed(meter, &Voltmeter::connectChanged);
    // Returns within the 1000 ms wait here; slowInstrument covers a wait too short for the worker.
    QCOMPARE(meter->manualConnect(kResource, 1000), accepted);
    QCOMPARE(meter->isConnected(), accepted);
    QCOMPARE(meter->isConnected(entryOf(kResource)), accepted);
    // connectChanged arrives once, possibly after the call has returned, so the test waits for it.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), accepted);
    QCOMPARE(supply->commands(), QStringList{"*IDN?\n"});
    // The session gets a 5000 ms timeout, independent of the 1000 ms the caller waits.
    QCOMPARE(supply->timeoutSet(), 5000);
    // Logged lines use the full-width colon U+FF1A, not ':'.
    QVERIFY(trafficLog().contains(QString("VoltmeterWorker::onConnect() Voltmeter Write Data \uFF1A*IDN?\n").toUtf8()));
    // The log shows at most the first 255 bytes, trimmed: for the 300-byte row that is "DP8"
    // followed by 252 'x'.
    const QByteArray shown = identity.left(255).trimmed();
    QVERIFY(trafficLog().contains(QString("Voltmeter Read  Data \uFF1A").toUtf8() + shown));
    if (accepted) {
        // deviceText joins the stored deviceName with the interface type in brackets: "Bench
        // supply" and "USB0" give "Bench supply(USB0)".
        QCOMPARE(meter->deviceText(), QString("Bench supply(USB0)"));
        QCOMPARE(supply->openSessions(), 1);
    } else {
        QVERIFY(debugLog().contains("VoltmeterWorker::onConnect() Device is not DP8"));
        // The session of a refused instrument is not kept.
        QCOMPARE(supply->openSessions(), 0);
    }
}

void TestVoltmeter::connectedResourceToggles()
{
    QVERIFY(meter->manualConnect(kResource, 1000));
    QSignalSpy changed(meter, &Voltmeter::connectChanged);
    // Returns true although it disconnects; the single connectChanged carries false.
    QVERIFY(meter->manualConnect(kResource, 1000));
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QVERIFY(!meter->isConnected());
    QCOMPARE(supply->openSessions(), 0);
    // No stored entry names the instrument any more.
    QCOMPARE(meter->deviceText(), QString());
}

void TestVoltmeter::commands_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("text");
    // Values go out with three decimals and a point, without a trailing newline; 1.2346 is rounded
    // to 1.235.
    QTest::newRow("voltage") << 0 << ":SOUR1:VOLT 3.300";
    QTest::newRow("voltage zero") << 1 << ":SOUR2:VOLT 0.000";
    QTest::newRow("voltage rounded") << 2 << ":SOUR1:VOLT 1.235";
    QTest::newRow("current") << 3 << ":SOUR3:CURR 0.150";
    QTest::newRow("output on") << 4 << ":OUTP CH2,ON";
    QTest::newRow("output off") << 5 << ":OUTP CH3,OFF";
    QTest::newRow("voltage protection") << 6 << ":SOUR1:VOLT:PROT 5.500";
    QTest::newRow("current protection") << 7 << ":SOUR1:CURR:PROT 1.000";
    QTest::newRow("beep") << 8 << ":SYSTem:BEEPer:IMMediate";
    QTest::newRow("clear") << 9 << "*CLS";
    QTest::newRow("reset") << 10 << "*RST";
}

void TestVoltmeter::commands()
{
    QFETCH(int, op);
    QFETCH(QString, text);
    QVERIFY(meter->manualConnect(kResource, 1000));
    // Removes the connect-time *IDN? so the command under test is the only entry.
    supply->clearLog();
    QLocale::setDefault(QLocale(QLocale::German)); // decimal comma must not reach the wire
    bool ok = false;
    switch (op) {
    case 0: ok = meter->setVoltage(1, 3.3f); break;
    case 1: ok = meter->setVoltage(2, 0.0f); break;
    case 2: ok = meter->setVoltage(1, 1.2346f); break;
    case 3: ok = meter->setCurrent(3, 0.15f); break;
    case 4: ok = meter->setOutput(2, true); break;
    case 5: ok = meter->setOutput(3, false); break;
    case 6: ok = meter->setVoltageProtection(1, 5.5f); break;
    case 7: ok = meter->setCurrentProtection(1, 1.0f); break;
    case 8: ok = meter->beep(); break;
    case 9: ok = meter->clearStatus(); break;
    case 10: ok = meter->reset(); break;
    }
    QLocale::setDefault(QLocale::c());
    QVERIFY(ok);
    QCOMPARE(supply->commands(), QStringList{text});
    // Each write is logged under onWriteData with the command text.
    QVERIFY(trafficLog().contains(
        QString("VoltmeterWorker::onWriteData() Voltmeter Write Data \uFF1A%1\n").arg(text).toUtf8()));
}

void TestVoltmeter::queries_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("op");
    QTest::addColumn<double>("expected");
    QTest::newRow("voltage") << QByteArray(":MEAS:VOLT? CH1") << QByteArray("3.2990") << 0 << 3.299;
    QTest::newRow("current exponent") << QByteArray(":MEAS:CURR? CH1") << QByteArray("1.5E-02") << 1 << 0.015;
    QTest::newRow("power") << QByteArray(":MEAS:POWE? CH1") << QByteArray("0.495") << 2 << 0.495;
    QTest::newRow("signed exponent") << QByteArray(":MEAS:CURR? CH1") << QByteArray("+1.0E-3") << 1 << 0.001;
    QTest::newRow("negative") << QByteArray(":MEAS:VOLT? CH1") << QByteArray("-12.5") << 0 << -12.5;
    QTest::newRow("white space") << QByteArray(":MEAS:VOLT? CH1") << QByteArray(" 1.5\r") << 0 << 1.5;
    QTest::newRow("output on") << QByteArray(":OUTP? CH1") << QByteArray("1") << 3 << 1.0;
    QTest::newRow("output off") << QByteArray(":OUTP? CH1") << QByteArray("0") << 3 << 0.0;
    // NaN: the answer is no reading (and a failure line says so); for the output state that is false.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("voltage garbage") << QByteArray(":MEAS:VOLT? CH1") << QByteArray("n/a") << 0 << none;
    QTest::newRow("voltage empty") << QByteArray(":MEAS:VOLT? CH1") << QByteArray("") << 0 << none;
    QTest::newRow("current NAN") << QByteArray(":MEAS:CURR? CH1") << QByteArray("NAN") << 1 << none;
    QTest::newRow("power not-a-number code") << QByteArray(":MEAS:POWE? CH1") << QByteArray("9.91E37") << 2 << none;
    QTest::newRow("voltage with unit") << QByteArray(":MEAS:VOLT? CH1") << QByteArray("3.300 V") << 0 << none;
    QTest::newRow("current unit attached") << QByteArray(":MEAS:CURR? CH1") << QByteArray("15mA") << 1 << none;
    QTest::newRow("output word") << QByteArray(":OUTP? CH1") << QByteArray("ON") << 3 << none;
}

void TestVoltmeter::queries()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, answer);
    QFETCH(int, op);
    QFETCH(double, expected);
    // The answer is set before connecting; the fake replies with it only to this exact query.
    supply->setAnswer(query, answer);
    QVERIFY(meter->manualConnect(kResource, 1000));
    QLocale::setDefault(QLocale(QLocale::German));
    double value = -1;
    switch (op) {
    case 0: value = meter->measureVoltage(1); break;
    case 1: value = meter->measureCurrent(1); break;
    case 2: value = meter->measurePower(1); break;
    case 3: value = meter->isOutputOn(1) ? 1 : 0; break;
    }
    QLocale::setDefault(QLocale::c());
    if (std::isnan(expected)) {
        // isOutputOn turns an unusable answer into false, while the measurements return NaN.
        if (op == 3)
            QCOMPARE(value, 0.0);
        else
            QVERIFY2(std::isnan(value), QByteArray::number(value).constData());
        // The failure line names "isOutputOn" or "measure" and shows the trimmed answer in
        // brackets, e.g. "Answer is not a number[n/a]".
        QVERIFY2(debugLog().contains("Voltmeter::" + QByteArray(op == 3 ? "isOutputOn" : "measure") +
                                     "() Answer is not a number[" + answer.trimmed() + "]"),
                 debugLog().constData());
    } else {
        QCOMPARE(float(value), float(expected));
        QVERIFY(!debugLog().contains("Answer is not a number"));
    }
    // The query is sent as given, without a trailing newline.
    QCOMPARE(supply->commands().last(), QString::fromLatin1(query));
}

void TestVoltmeter::refusedWhileDisconnected()
{
    // init has registered the fake, but the test never connects.
    QVERIFY(!meter->isConnected());
    QString answer;
    QVERIFY(!meter->setVoltage(1, 1.0f));
    QVERIFY(!meter->writeReadData(":MEAS:VOLT? CH1", answer, 1000));
    QVERIFY(supply->commands().isEmpty());
    // Each refused call writes its own "Can not connect device" line, once.
    QCOMPARE(debugLog().count("Voltmeter::writeData() Can not connect device"), 1);
    QCOMPARE(debugLog().count("Voltmeter::writeReadData() Can not connect device"), 1);
}

void TestVoltmeter::failedWriteAndRead()
{
    supply->setAnswer(":MEAS:VOLT? CH1", "1.5");
    QVERIFY(meter->manualConnect(kResource, 1000));
    QString answer;
    QVERIFY(meter->writeReadData(":MEAS:VOLT? CH1", answer, 1000));
    QCOMPARE(answer, QString("1.5"));
    // From here every write to the fake fails, so even a plain command returns false.
    supply->setFailWrites(true);
    QVERIFY(!meter->setOutput(1, true));
    QVERIFY(debugLog().contains("VoltmeterWorker::onWriteData() Write data is failed"));
    // A failed query keeps the previous answer.
    answer.clear();
    QVERIFY(!meter->writeReadData(":MEAS:VOLT? CH1", answer, 1000));
    QCOMPARE(answer, QString("1.5"));
    supply->setFailWrites(false);
    // A command is no query: nothing to read.
    QVERIFY(!meter->writeReadData(":OUTP CH1,ON", answer, 1000));
    QVERIFY(debugLog().contains("VoltmeterWorker::onWriteReadData() Read data is failed"));
}

void TestVoltmeter::slowInstrument()
{
    // 600 ms per read exceeds the 200 ms the connect call waits.
    supply->setReadDelay(600);
    QSignalSpy changed(meter, &Voltmeter::connectChanged);
    // The facade gives up; the worker finishes later and announces the connection.
    QVERIFY(!meter->manualConnect(kResource, 200));
    QTRY_VERIFY_WITH_TIMEOUT(meter->isConnected(), 3000);
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);

    // A query that outlives its wait does not end the next one early with its own result.
    supply->setAnswer(":MEAS:VOLT? CH1", "1.0");
    supply->setAnswer(":MEAS:VOLT? CH2", "2.0");
    QString answer;
    // A 100 ms wait against the 600 ms delay fails; the CH1 answer is still on its way.
    QVERIFY(!meter->writeReadData(":MEAS:VOLT? CH1", answer, 100));
    supply->setReadDelay(0);
    // With the delay gone, the CH2 query must return its own "2.0", not the pending "1.0".
    QVERIFY(meter->writeReadData(":MEAS:VOLT? CH2", answer, 2000));
    QCOMPARE(answer, QString("2.0"));
}

void TestVoltmeter::presenceBySerialNumber()
{
    QVERIFY(meter->manualConnect(kResource, 1000));
    QSignalSpy changed(meter, &Voltmeter::connectChanged);
    // Same serial number under another name: still there.
    supply->setResources({"USB0::0x1234::0x5678::OTHER::INSTR", "USB1::0x1234::0x5679::SN000001::INSTR"});
    // Gives the worker's presence check time to run against the renamed resource list.
    QTest::qWait(1300);
    QVERIFY(meter->isConnected());
    QVERIFY(changed.isEmpty());
    // The serial number is now absent from every listed name, so the link must drop.
    supply->setResources({"USB0::0x1234::0x5678::OTHER::INSTR"});
    QTRY_VERIFY_WITH_TIMEOUT(!meter->isConnected(), 2500);
    QTRY_COMPARE(changed.size(), 1); // the flag drops before the queued announcement arrives
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    // The session is closed when the link drops.
    QCOMPARE(supply->openSessions(), 0);
}

void TestVoltmeter::autoConnectRoundRobin()
{
    const QString absentA = "USB0::0x1234::0x5678::ABSENT1::INSTR";
    const QString absentB = "USB0::0x1234::0x5678::ABSENT2::INSTR";
    // Three stored entries, each listed by the fake, but the fake does not answer as a DP8 yet.
    storeEntries({entryOf(absentA), entryOf(absentB), entryOf(kResource)});
    supply->setResources({kResource, absentA, absentB});
    supply->setIdentity("ACME,NOT-A-SUPPLY");
    meter->autoConnect();
    {
        DbManager db;
        QVERIFY(db.findConfigFlag(5));
    }
    // Three ticks try the three entries in stored order; none is a supply.
    QTRY_VERIFY_WITH_TIMEOUT(supply->openCount() >= 3, 5000);
    QVERIFY(!meter->isConnected());
    // The two absent entries are no longer listed, and the remaining resource now identifies as
    // DP8.
    supply->setResources({kResource});
    supply->setIdentity("ACME,DP8-TEST,SN000001,1.0");
    // The absent entries fail silently (auto mode); the supply is found on its turn.
    QTRY_VERIFY_WITH_TIMEOUT(meter->isConnected(), 5000);
    QVERIFY(meter->isConnected(entryOf(kResource)));
    // While in auto mode, the open failures for unlisted entries are not written to the debug log.
    QVERIFY(!debugLog().contains("VI open is failed"));
    QVERIFY(!debugLog().contains("Open usb is failed"));
}

void TestVoltmeter::findUsbResources()
{
    const QStringList names = {kResource, "USB0::0x2345::0x6789::MY0001::INSTR", "GPIB0::5::INSTR"};
    supply->setResources(names);
    // Only the USB resources are returned, in listed order; the GPIB name is left out.
    QCOMPARE(meter->findUsbResources(), (QStringList{names[0], names[1]}));
    supply->setResources({});
    // With nothing listed the result is an empty list.
    QCOMPARE(meter->findUsbResources(), QStringList());
}

QTEST_MAIN(TestVoltmeter)
#include "tst_voltmeter.moc"
