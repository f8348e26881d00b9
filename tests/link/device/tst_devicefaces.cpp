// The device face of the board link and of each bench instrument, against their simulators: names
// and status-bar texts, the Devices submenu entries, connecting and disconnecting by hand, and the
// stored auto-connect flag through the SQLite database. One executable: the drivers are
// process-wide.
#include "ammeter.h"
#include "ammeterdevice.h"
#include "ammetersimulator.h"
#include "boardsimulator.h"
#include "dbmanager.h"
#include "fakevisainstrument.h"
#include "n9020a.h"
#include "n9020adevice.h"
#include "scopedevice.h"
#include "scpisimulator.h"
#include "serialmanager.h"
#include "serialmanagerdevice.h"
#include "signalgeneratordevice.h"
#include "testappfolder.h"
#include "visa.h"
#include "voltmeter.h"
#include "voltmeterdevice.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QVariantMap>
#include <QtTest>

#include <map>
#include <memory>

// Registering these enums as metatypes lets them serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Device::AddressBook)
Q_DECLARE_METATYPE(Device::ConnectResult)

namespace {

// The resource of the fake power supply. Its parts match the S_UsbTable row written in
// initTestCase, and the refused power-supply row uses the same form with another serial.
const char* const kSupplyResource = "USB0::0x1234::0x5678::SN000001::INSTR";

// The stored flag row itself, as the address dialogs and the drivers read it.
QString storedFlagRow(uint kind)
{
    // The key is the kind as four upper-case hex digits, so kind 4 looks up "config_flag_0004".
    QVector<S_ConfigTable> rows;
    DbManager db;
    if (!db.findConfigTable(rows, QString::asprintf("config_flag_%04X", kind)) || rows.isEmpty())
        return QStringLiteral("<none>");
    // Only the first matching row counts, and its c1 column holds the flag text.
    return rows.first().c1;
}

// A local TCP port where nothing listens.
int closedPort()
{
    // With no port given, the server binds a free port chosen by the system.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    // After close nothing listens on the port, so connects to it are refused.
    server.close();
    return port;
}

// Returns a pointer into the caller's vector, so the vector must outlive the pointer. The result
// is null when no entry's text matches exactly.
const Device::Address* findAddress(const QVector<Device::Address>& addresses, const QString& text)
{
    for (const Device::Address& a : addresses)
        if (a.text == text)
            return &a;
    return nullptr;
}

} // namespace

// Each test is a data-driven run over the six faces, keyed by device kind. The simulators, the
// database rows and the faces are set up once and shared by every row.
class TestDeviceFaces : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void faceOfEachKind_data();
    void faceOfEachKind();
    void connectAndDisconnect_data();
    void connectAndDisconnect();
    void refusedConnects_data();
    void refusedConnects();
    void autoConnect_data();
    void autoConnect();

private:
    // at() throws for a kind that initTestCase did not register.
    Device* face(uint kind) const { return faces.at(kind); }

    // The test application folder holds the database, the simulated serial links and the empty
    // dead-port file.
    TestAppFolder folder;
    std::unique_ptr<BoardSimulator> board;
    std::unique_ptr<AmmeterSimulator> ammeterSim;
    std::unique_ptr<ScpiSimulator> analyzerSim;
    std::unique_ptr<ScpiSimulator> generatorSim;
    std::unique_ptr<ScpiSimulator> scopeSim;
    // The supply is held by shared_ptr because the same object is registered with the VISA layer
    // and later unregistered.
    std::shared_ptr<FakeVisaInstrument> supply;
    // The faces are parented to this test object, so Qt deletes them with it.
    std::map<uint, Device*> faces;
};

void TestDeviceFaces::initTestCase()
{
    // The database comes first because every DbManager write below and the faces' flag reads rely
    // on it.
    QVERIFY(folder.buildDatabase());
    board = std::make_unique<BoardSimulator>(folder.filePath(QStringLiteral("board")));
    QVERIFY(board->isValid());
    ammeterSim = std::make_unique<AmmeterSimulator>();
    QVERIFY(ammeterSim->start(folder.filePath(QStringLiteral("ammeter"))));
    // An empty regular file that refusedConnects offers as a port where nothing answers.
    QVERIFY(folder.writeFile(QStringLiteral("dead-port"), QByteArray()));
    // Both simulated serial links are listed, joined by a colon, before any face is built.
    qputenv("ZAVIX_SERIAL_PORTS",
            QFile::encodeName(board->linkPath() + QLatin1Char(':') + ammeterSim->linkPath()));

    // Each SCPI simulator answers identification with the string it is given here.
    analyzerSim = std::make_unique<ScpiSimulator>("ACME,N9020A,MY0001,A.1");
    generatorSim = std::make_unique<ScpiSimulator>("ACME,SG9000,1,2");
    scopeSim = std::make_unique<ScpiSimulator>("ACME,MSO5104,1,2");
    QVERIFY(analyzerSim->start() && generatorSim->start() && scopeSim->start());
    supply = FakeVisaInstrument::create({QString::fromLatin1(kSupplyResource)});
    // From here on, VISA lookups of kSupplyResource reach the fake instrument.
    visaRegisterBackend(supply);

    // These fields match the parts of kSupplyResource, and deviceName plus interfaceType make up
    // the submenu entry "Bench supply:USB0".
    S_UsbTable usb;
    usb.deviceName = QStringLiteral("Bench supply");
    usb.interfaceType = QStringLiteral("USB0");
    usb.vendorId = QStringLiteral("0x1234");
    usb.productId = QStringLiteral("0x5678");
    usb.serialNumber = QStringLiteral("SN000001");
    usb.deviceType = QStringLiteral("INSTR");
    {
        DbManager db;
        // Each network row stores a simulator's host and port. The generator row alone carries a
        // remark.
        QVERIFY(db.setNetworkTable(
            {{QStringLiteral("N9020A"), analyzerSim->host(), analyzerSim->port(), QString()}},
            DeviceSpectrumAnalyzer));
        QVERIFY(db.setNetworkTable(
            {{QStringLiteral("SG9000"), generatorSim->host(), generatorSim->port(), QStringLiteral("bench")}},
            DeviceSignalGenerator));
        QVERIFY(db.setNetworkTable(
            {{QStringLiteral("MSO5104"), scopeSim->host(), scopeSim->port(), QString()}}, DeviceScope));
        QVERIFY(db.setUsbTable({usb}, DevicePowerSupply));
    }

    faces[DeviceSerial] = new SerialManagerDevice(this);
    faces[DeviceSpectrumAnalyzer] = new N9020ADevice(this);
    faces[DeviceSignalGenerator] = new SignalGeneratorDevice(this);
    faces[DeviceAmmeter] = new AmmeterDevice(this);
    // The power-supply kind is served by the voltmeter face, which is why its name and status text
    // read "Voltmeter".
    faces[DevicePowerSupply] = new VoltmeterDevice(this);
    faces[DeviceScope] = new ScopeDevice(this);
}

// Every test leaves every device down and searching for nothing.
void TestDeviceFaces::cleanup()
{
    for (const auto& entry : faces) {
        // QTRY waits up to its default timeout for the drop. The failure message names the device
        // that stayed up.
        Device* device = entry.second;
        device->disconnectDevice();
        QTRY_VERIFY2(!device->isConnected(), qPrintable(device->name()));
    }
}

void TestDeviceFaces::cleanupTestCase()
{
    // Each singleton driver gets 3000 ms to stop. The VISA backend is unregistered only after all
    // four have been shut down.
    SerialManager::instance()->shutdown(3000);
    N9020A::instance()->shutdown(3000);
    Ammeter::instance()->shutdown(3000);
    Voltmeter::instance()->shutdown(3000);
    visaUnregisterBackend(supply);
}

void TestDeviceFaces::faceOfEachKind_data()
{
    QTest::addColumn<uint>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<Device::AddressBook>("book");
    QTest::addColumn<QString>("unconnected");

    // Every status text ends in two blanks. The name and the menu title differ only for the board
    // link and the signal generator.
    QTest::newRow("board link") << uint(DeviceSerial) << "Serial"
                                << "Serial Port" << Device::AddressBook::SerialPorts
                                << "Serial:Unconnected  ";
    QTest::newRow("spectrum analyzer") << uint(DeviceSpectrumAnalyzer) << "N9020A"
                                       << "N9020A" << Device::AddressBook::Network << "N9020A:Unconnected  ";
    QTest::newRow("signal generator")
        << uint(DeviceSignalGenerator) << "Signal"
        << "Signal Generator" << Device::AddressBook::Network << "Signal:Unconnected  ";
    QTest::newRow("ammeter") << uint(DeviceAmmeter) << "Ammeter"
                             << "Ammeter" << Device::AddressBook::SerialPorts << "Ammeter:Unconnected  ";
    QTest::newRow("power supply") << uint(DevicePowerSupply) << "Voltmeter"
                                  << "Voltmeter" << Device::AddressBook::Usb << "Voltmeter:Unconnected  ";
    QTest::newRow("oscilloscope") << uint(DeviceScope) << "Scope"
                                  << "Scope" << Device::AddressBook::Network << "Scope:Unconnected  ";
}

void TestDeviceFaces::faceOfEachKind()
{
    QFETCH(uint, kind);
    QFETCH(QString, name);
    QFETCH(QString, menuTitle);
    QFETCH(Device::AddressBook, book);
    QFETCH(QString, unconnected);

    Device* device = face(kind);
    QCOMPARE(device->kind(), kind);
    QCOMPARE(device->name(), name);
    QCOMPARE(device->menuTitle(), menuTitle);
    QCOMPARE(device->addressBook(), book);
    QVERIFY(!device->isConnected());
    QCOMPARE(device->statusText(), unconnected);
}

void TestDeviceFaces::connectAndDisconnect_data()
{
    QTest::addColumn<uint>("kind");
    QTest::addColumn<QString>("entry");       // the Devices submenu entry picked
    QTest::addColumn<QString>("failureName"); // what a failure message would name
    QTest::addColumn<QString>("connecting");  // the text of a manual attempt's start, if announced
    QTest::addColumn<QString>("connected");
    QTest::addColumn<QString>("dropped"); // the text the disconnect announces

    // Analyzer and scope entries are plain host:port. The generator entry puts its stored identity
    // and " - " in front.
    const QString analyzer = QStringLiteral("127.0.0.1:%1").arg(analyzerSim->port());
    const QString generator = QStringLiteral("SG9000 - 127.0.0.1:%1").arg(generatorSim->port());
    const QString scope = QStringLiteral("127.0.0.1:%1").arg(scopeSim->port());

    QTest::newRow("board link") << uint(DeviceSerial) << board->linkPath() << board->linkPath() << QString()
                                << QStringLiteral("Serial:%1  ").arg(board->linkPath())
                                << "Serial:Unconnected  ";
    QTest::newRow("spectrum analyzer")
        << uint(DeviceSpectrumAnalyzer) << analyzer << analyzer << QString()
        << QStringLiteral("N9020A:%1  ").arg(analyzer) << "N9020A:Unconnected  ";
    // The generator's failure name is its identity "SG9000", not the entry text, and its status
    // texts use that identity instead of the face name.
    QTest::newRow("signal generator")
        << uint(DeviceSignalGenerator) << generator << "SG9000"
        << "SG9000:Connecting  " << QStringLiteral("SG9000:127.0.0.1:%1  ").arg(generatorSim->port())
        << "SG9000:Unconnected  ";
    // The connected text of the ammeter includes the model the simulator reports.
    QTest::newRow("ammeter") << uint(DeviceAmmeter) << ammeterSim->linkPath() << ammeterSim->linkPath()
                             << QString()
                             << QStringLiteral("Ammeter:VICTOR 8155(%1)  ").arg(ammeterSim->linkPath())
                             << "Ammeter:Unconnected  ";
    // Only the generator and the scope rows give a connecting text, so only they are checked for a
    // "Connecting" announcement.
    QTest::newRow("power supply") << uint(DevicePowerSupply) << "Bench supply:USB0"
                                  << "Bench supply:USB0" << QString() << "Voltmeter:Bench supply(USB0)  "
                                  << "Voltmeter:Unconnected  ";
    QTest::newRow("oscilloscope") << uint(DeviceScope) << scope << scope << "Scope:Connecting  "
                                  << QStringLiteral("Scope:%1  ").arg(scope) << "Scope:Unconnected  ";
}

void TestDeviceFaces::connectAndDisconnect()
{
    QFETCH(uint, kind);
    QFETCH(QString, entry);
    QFETCH(QString, failureName);
    QFETCH(QString, connecting);
    QFETCH(QString, connected);
    QFETCH(QString, dropped);

    Device* device = face(kind);
    // Built from the face name, e.g. "Scope" gives "Scope:Unconnected  ".
    const QString unconnected = device->name() + QStringLiteral(":Unconnected  ");
    const QVector<Device::Address> before = device->addresses();
    // address points into before, which lives to the end of the test.
    const Device::Address* address = findAddress(before, entry);
    QVERIFY(address);
    QCOMPARE(address->name, failureName);
    QVERIFY(!address->connected);

    // The spy is attached before the connect so the early "connecting" emission is also recorded.
    QSignalSpy changes(device, &Device::connectionChanged);
    // Done only means the attempt was accepted; the link may come up later, hence the QTRY that
    // follows.
    QCOMPARE(device->manualConnect(*address), Device::ConnectResult::Done);
    QTRY_VERIFY(device->isConnected());
    QCOMPARE(device->statusText(), connected);
    // The last emission must report connected with the status text. The first checks the announced
    // start when a row gives one.
    QTRY_VERIFY(!changes.isEmpty() && changes.last().at(0).toBool());
    QCOMPARE(changes.last().at(1).toString(), connected);
    if (!connecting.isEmpty()) {
        QCOMPARE(changes.first().at(0).toBool(), false);
        QCOMPARE(changes.first().at(1).toString(), connecting);
    }
    // The submenu's check mark sits on the connected entry only.
    const QVector<Device::Address> after = device->addresses();
    for (const Device::Address& a : after)
        QCOMPARE(a.connected, a.text == entry);

    // Cleared so that only the disconnect's emissions are checked below.
    changes.clear();
    device->disconnectDevice();
    QTRY_VERIFY(!device->isConnected());
    QTRY_VERIFY(!changes.isEmpty());
    QCOMPARE(changes.last().at(0).toBool(), false);
    QCOMPARE(changes.last().at(1).toString(), dropped);
    QCOMPARE(device->statusText(), unconnected);
    // The temporary vector lives until the end of this full expression, so the returned pointer is
    // still valid when dereferenced.
    QVERIFY(!findAddress(device->addresses(), entry)->connected);
    // A manual connect and disconnect leave the stored auto-connect flag off.
    QVERIFY(!device->isAutoConnect());
}

void TestDeviceFaces::refusedConnects_data()
{
    QTest::addColumn<uint>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<Device::ConnectResult>("result");

    const QString deadPort = folder.filePath(QStringLiteral("dead-port"));
    // Each call to closedPort picks its own free port.
    const QString nobody = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    // Carries the same fields as a network row, but points at a closed port, so the generator is
    // never reached.
    const QVariantMap silentGenerator{{QStringLiteral("idn"), QStringLiteral("SG9000")},
                                      {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                                      {QStringLiteral("port"), closedPort()},
                                      {QStringLiteral("remark"), QString()}};

    QTest::newRow("board: a port where nothing answers")
        << uint(DeviceSerial) << deadPort << QVariant() << Device::ConnectResult::Failed;
    QTest::newRow("ammeter: a port where nothing answers")
        << uint(DeviceAmmeter) << deadPort << QVariant() << Device::ConnectResult::Failed;
    QTest::newRow("analyzer: nobody listens")
        << uint(DeviceSpectrumAnalyzer) << nobody << QVariant() << Device::ConnectResult::Failed;
    // An empty host gives NoAddress, while a port part that is missing or not decimal gives
    // BadPort. No connection is tried in either case.
    QTest::newRow("analyzer: nothing before the colon")
        << uint(DeviceSpectrumAnalyzer) << ":5025" << QVariant() << Device::ConnectResult::NoAddress;
    QTest::newRow("analyzer: port part not decimal")
        << uint(DeviceSpectrumAnalyzer) << "host:x:7" << QVariant() << Device::ConnectResult::BadPort;
    QTest::newRow("scope: nobody listens")
        << uint(DeviceScope) << nobody << QVariant() << Device::ConnectResult::Failed;
    QTest::newRow("scope: nothing before the colon")
        << uint(DeviceScope) << ":5025" << QVariant() << Device::ConnectResult::NoAddress;
    QTest::newRow("scope: no port part")
        << uint(DeviceScope) << "127.0.0.1:" << QVariant() << Device::ConnectResult::BadPort;
    QTest::newRow("generator: nobody listens") << uint(DeviceSignalGenerator) << "SG9000 - silent"
                                               << QVariant(silentGenerator) << Device::ConnectResult::Failed;
    // The serial differs from the registered supply, so the lookup finds no instrument.
    QTest::newRow("power supply: an instrument that is not there")
        << uint(DevicePowerSupply) << "Gone:USB0"
        << QVariant(QStringLiteral("USB0::0x1234::0x5678::SN999999::INSTR")) << Device::ConnectResult::Failed;
}

void TestDeviceFaces::refusedConnects()
{
    QFETCH(uint, kind);
    QFETCH(QString, text);
    QFETCH(QVariant, data);
    QFETCH(Device::ConnectResult, result);

    Device* device = face(kind);
    // A refused attempt returns its result at once, and the face stays unconnected with its plain
    // status text.
    QCOMPARE(device->manualConnect({text, data, text, false}), result);
    QVERIFY(!device->isConnected());
    QCOMPARE(device->statusText(), device->name() + QStringLiteral(":Unconnected  "));
}

void TestDeviceFaces::autoConnect_data()
{
    QTest::addColumn<uint>("kind");
    QTest::newRow("board link") << uint(DeviceSerial);
    QTest::newRow("spectrum analyzer") << uint(DeviceSpectrumAnalyzer);
    QTest::newRow("signal generator") << uint(DeviceSignalGenerator);
    QTest::newRow("ammeter") << uint(DeviceAmmeter);
    QTest::newRow("power supply") << uint(DevicePowerSupply);
    QTest::newRow("oscilloscope") << uint(DeviceScope);
}

void TestDeviceFaces::autoConnect()
{
    QFETCH(uint, kind);
    Device* device = face(kind);

    // The face reads the stored row, whoever wrote it (the address dialogs write it alone).
    {
        // The flag is written through a separate DbManager, so the face must read the stored row
        // rather than a cached value.
        DbManager db;
        QVERIFY(db.setConfigFlag(kind, true));
    }
    QVERIFY(device->isAutoConnect());
    {
        DbManager db;
        QVERIFY(db.setConfigFlag(kind, false));
    }
    QVERIFY(!device->isAutoConnect());

    // On: stored, and the driver finds its simulator by itself.
    device->setAutoConnect(true);
    QCOMPARE(storedFlagRow(kind), QStringLiteral("1"));
    QVERIFY(device->isAutoConnect());
    QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);

    // Off: stored; the connection stays.
    device->setAutoConnect(false);
    // Turning it off writes "0" but leaves the link up. cleanup then drops the link.
    QCOMPARE(storedFlagRow(kind), QStringLiteral("0"));
    QVERIFY(!device->isAutoConnect());
    QVERIFY(device->isConnected());
}

QTEST_MAIN(TestDeviceFaces)
#include "tst_devicefaces.moc"
