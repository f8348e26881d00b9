/*
 * Checks that the main window's status bar follows each instrument's connection and that the print
 * dock sits below the page host. initTestCase writes a config with an administrator login and the
 * needed flags, starts an ammeter simulator whose link is the only serial port named in the
 * environment, and verifies that ConfigManager took the flags. It then builds one ZS20 window that
 * every test shares. Each label test connects an instrument singleton to a simulator or a fake
 * VISA backend, waits for the label text, then disconnects, so the next test starts from
 * Unconnected. cleanupTestCase deletes the window first, then stops the instrument threads and the
 * simulator.
 */
#include "ammeter.h"
#include "ammetersimulator.h"
#include "configmanager.h"
#include "dbmanager.h"
#include "fakevisainstrument.h"
#include "mainwindow.h"
#include "n9020a.h"
#include "pagehost.h"
#include "printwidget.h"
#include "scope.h"
#include "scpisimulator.h"
#include "serialmanager.h"
#include "signalgenerator.h"
#include "testappfolder.h"
#include "visa.h"
#include "voltmeter.h"
#include "zavixresources.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QtTest>

#include <memory>

// The main window with the administrator's flags "autoTest" and "widget": the instrument labels
// of the status bar and the debug dock below the page host. One executable, because the settings
// are read once per process.
namespace {

// Looks the label up by name under the window; a missing one gives "<missing>" so comparisons fail
// readably.
QString labelText(QWidget* window, const QString& name)
{
    auto* label = window->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// Builds a network-table row for SignalGenerator::manualConnect; fields not set keep
// S_NetworkTable's defaults.
S_NetworkTable entry(const QString& idn, const QString& ip, int port)
{
    S_NetworkTable e;
    e.idn = idn;
    e.ip = ip;
    e.port = port;
    return e;
}

} // namespace

class TestMainWindowInstruments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void labelOrder();
    void debugDockBelowPageHost();
    void analyzerLabel();
    void ammeterLabel();
    void voltmeterLabel();
    void scopeLabel();
    void signalGeneratorTcpLabel();
    void signalGeneratorGpibLabel();
    void laterWindowStartsConnected();

private:
    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<AmmeterSimulator> ammeterSim;
    // Path of the simulator's serial link, which is also the port the ammeter connects to.
    QString ammeterLink;
    // One window for all tests, owned here so that cleanupTestCase can delete it before the
    // singletons stop.
    std::unique_ptr<MainWindow> window;
};

void TestMainWindowInstruments::initTestCase()
{
    initZavixResources();
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/shellchips.sql")}));
    QVERIFY(folder->writeFile(QStringLiteral("server.ini"), "[server]\nlanHost=\npublicPingHost=\n"));
    // The config's user and pwd match the login written here. Without the administrator only the
    // test flag is read, as a menu row shows, so this login is what lets autoTest and widget
    // apply.
    QVERIFY(folder->writeAdmin(QStringLiteral("admin"), QStringLiteral("271828")));
    QVERIFY(folder->writeConfig(
        configXml(QStringLiteral("<test name=\"show\">true</test><autoTest name=\"show\">true</autoTest>"),
                  QStringLiteral("<widget name=\"show\">true</widget><chip name=\"show\"/>"),
                  QStringLiteral("<user>admin</user><pwd>271828</pwd>"))));
    ammeterLink = folder->filePath(QStringLiteral("ammeter"));
    // QFile::encodeName gives the path in the local 8-bit encoding for the environment.
    qputenv("ZAVIX_SERIAL_PORTS", QFile::encodeName(ammeterLink));
    ammeterSim = std::make_unique<AmmeterSimulator>();
    QVERIFY(ammeterSim->start(ammeterLink));
    const S_Config config = ConfigManager::instance()->config();
    // Fails early if the flags were not read, since every test here depends on them.
    QVERIFY(config.autoTest);
    QVERIFY(config.widget);
    window = std::make_unique<MainWindow>(QStringLiteral("ZS20"));
    window->show();
}

void TestMainWindowInstruments::cleanupTestCase()
{
    // The window goes first, before the singletons are shut down, each with a 3000 ms limit.
    window.reset();
    SerialManager::instance()->shutdown(3000);
    N9020A::instance()->shutdown(3000);
    Ammeter::instance()->shutdown(3000);
    Voltmeter::instance()->shutdown(3000);
    ammeterSim.reset();
}

void TestMainWindowInstruments::labelOrder()
{
    QStringList names;
    const QList<QLabel*> labels = window->statusBar()->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        // Unnamed labels in the status bar are skipped.
        if (!label->objectName().isEmpty())
            names << label->objectName() + QLatin1Char('=') + label->text();
    }
    // The URL label is compared with its own text, so only its place in the list is checked.
    QCOMPARE(names, (QStringList{"serialLabel=Serial:Unconnected  ", "n9020aLabel=N9020A:Unconnected  ",
                                 "signalLabel=Signal:Unconnected  ", "ammeterLabel=Ammeter:Unconnected  ",
                                 "voltmeterLabel=Voltmeter:Unconnected  ", "scopeLabel=Scope:Unconnected  ",
                                 "urlLabel=" + labelText(window.get(), "urlLabel")}));
    // Left to right in this order, 160 pixels each.
    const char* order[] = {"serialLabel",  "n9020aLabel",    "signalLabel",
                           "ammeterLabel", "voltmeterLabel", "scopeLabel"};
    // Walks five neighbouring pairs of the six labels. Each left label is 160 px wide and starts
    // left of its neighbour. The last label, scopeLabel, gets no width check.
    for (int i = 0; i + 1 < 6; ++i) {
        QLabel* left = window->findChild<QLabel*>(order[i]);
        QLabel* right = window->findChild<QLabel*>(order[i + 1]);
        QCOMPARE(left->width(), 160);
        QVERIFY2(left->x() < right->x(), order[i]);
    }
}

void TestMainWindowInstruments::debugDockBelowPageHost()
{
    QSplitter* splitter = window->centralSplitter();
    QCOMPARE(splitter->count(), 2);
    QCOMPARE(splitter->widget(0), static_cast<QWidget*>(window->pageScrollArea()));
    // With the widget flag, the PrintWidget singleton is the second splitter widget.
    QCOMPARE(splitter->widget(1), static_cast<QWidget*>(PrintWidget::instance()));
}

void TestMainWindowInstruments::analyzerLabel()
{
    // Simulator on loopback, created with an identity string; the analyzer connects to its host
    // and port.
    ScpiSimulator sim("ACME,N9020A,MY0001,A.1");
    QVERIFY(sim.start());
    N9020A* analyzer = N9020A::instance();
    QVERIFY(analyzer->manualConnect(sim.host(), sim.port(), 1000));
    QTRY_COMPARE(labelText(window.get(), "n9020aLabel"),
                 QStringLiteral("N9020A:127.0.0.1:%1  ").arg(sim.port()));
    // The same entry again disconnects.
    analyzer->manualConnect(sim.host(), sim.port(), 1000);
    QTRY_COMPARE(labelText(window.get(), "n9020aLabel"), QStringLiteral("N9020A:Unconnected  "));
}

void TestMainWindowInstruments::ammeterLabel()
{
    // Identity the simulator reports. The label shows the ammeter's deviceName and the link path
    // as "Ammeter:<name>(<link>)  ".
    ammeterSim->setIdentity("VICTOR 8155");
    Ammeter* ammeter = Ammeter::instance();
    QVERIFY(ammeter->manualConnect(ammeterLink, 1000));
    QTRY_VERIFY(labelText(window.get(), "ammeterLabel") != QLatin1String("Ammeter:Unconnected  "));
    const QString text = labelText(window.get(), "ammeterLabel");
    QCOMPARE(text, QStringLiteral("Ammeter:%1(%2)  ").arg(ammeter->deviceName(), ammeterLink));
    QVERIFY(!ammeter->deviceName().isEmpty());
    // Connecting to the same link again disconnects, as with the analyzer.
    ammeter->manualConnect(ammeterLink, 1000);
    QTRY_COMPARE(labelText(window.get(), "ammeterLabel"), QStringLiteral("Ammeter:Unconnected  "));
}

void TestMainWindowInstruments::voltmeterLabel()
{
    // The fake VISA backend serves this resource. The USB table row built below from the same
    // parts gives it the name "Bench supply" and the interface USB0, which the label shows.
    const QString resource = QStringLiteral("USB0::0x1234::0x5678::SN000001::INSTR");
    auto supply = FakeVisaInstrument::create({resource}, "ACME,DP8-TEST,SN000001,1.0");
    visaRegisterBackend(supply);
    S_UsbTable e;
    e.deviceName = QStringLiteral("Bench supply");
    e.interfaceType = QStringLiteral("USB0");
    e.vendorId = QStringLiteral("0x1234");
    e.productId = QStringLiteral("0x5678");
    e.serialNumber = QStringLiteral("SN000001");
    e.deviceType = QStringLiteral("INSTR");
    {
        // Scoped so the DbManager is destroyed as soon as the table is written.
        DbManager db;
        QVERIFY(db.setUsbTable({e}, 5));
    }
    Voltmeter* voltmeter = Voltmeter::instance();
    QVERIFY(voltmeter->manualConnect(resource, 1000));
    QTRY_COMPARE(labelText(window.get(), "voltmeterLabel"), QStringLiteral("Voltmeter:Bench supply(USB0)  "));
    voltmeter->manualConnect(resource, 1000);
    QTRY_COMPARE(labelText(window.get(), "voltmeterLabel"), QStringLiteral("Voltmeter:Unconnected  "));
    // Unregistered so later tests see no fake VISA device.
    visaUnregisterBackend(supply);
}

void TestMainWindowInstruments::scopeLabel()
{
    ScpiSimulator sim("ACME,MSO5104,1,2");
    QVERIFY(sim.start());
    Scope* scope = Scope::instance();
    // The scope's label changes as soon as the call returns, so a plain QCOMPARE is used here
    // rather than a polling one.
    QVERIFY(scope->manualConnect(sim.host(), sim.port()));
    QCOMPARE(labelText(window.get(), "scopeLabel"), QStringLiteral("Scope:127.0.0.1:%1  ").arg(sim.port()));
    // Emitting connected by hand drives the label through its states: Connecting first, then
    // Unconnected after disconnectDevice.
    emit scope->connected(ConnectStatusConnecting);
    QCOMPARE(labelText(window.get(), "scopeLabel"), QStringLiteral("Scope:Connecting  "));
    scope->disconnectDevice();
    emit scope->connected(ConnectStatusDisconnected);
    QCOMPARE(labelText(window.get(), "scopeLabel"), QStringLiteral("Scope:Unconnected  "));
}

void TestMainWindowInstruments::signalGeneratorTcpLabel()
{
    ScpiSimulator sim("ACME,SG9000,1,2");
    QVERIFY(sim.start());
    SignalGenerator* gen = SignalGenerator::instance();
    // The generator's label begins with the entry's idn, SG9000, rather than a fixed word.
    QVERIFY(gen->manualConnect(entry(QStringLiteral("SG9000"), sim.host(), sim.port())));
    QCOMPARE(labelText(window.get(), "signalLabel"), QStringLiteral("SG9000:127.0.0.1:%1  ").arg(sim.port()));
    emit gen->connected(ConnectStatusConnecting);
    QCOMPARE(labelText(window.get(), "signalLabel"), QStringLiteral("SG9000:Connecting  "));
    gen->disconnectDevice();
    emit gen->connected(ConnectStatusDisconnected);
    QCOMPARE(labelText(window.get(), "signalLabel"), QStringLiteral("SG9000:Unconnected  "));
}

void TestMainWindowInstruments::signalGeneratorGpibLabel()
{
    auto instrument = FakeVisaInstrument::create({QStringLiteral("GPIB0::28::INSTR")}, "ACME,SG9000,1,2");
    visaRegisterBackend(instrument);
    SignalGenerator* gen = SignalGenerator::instance();
    QVERIFY(gen->manualConnect(entry(QStringLiteral("SG9000"), QStringLiteral("0.0.0.0"), 28)));
    // The GPIB form has no trailing blanks.
    QCOMPARE(labelText(window.get(), "signalLabel"), QStringLiteral("SG9000:GPIB0::28::INSTR"));
    gen->disconnectDevice();
    visaUnregisterBackend(instrument);
}

void TestMainWindowInstruments::laterWindowStartsConnected()
{
    ScpiSimulator scopeSim("ACME,MSO5104,1,2");
    QVERIFY(scopeSim.start());
    // Both instruments are connected before the second window is built, and both are disconnected
    // at the end.
    QVERIFY(Scope::instance()->manualConnect(scopeSim.host(), scopeSim.port()));
    ScpiSimulator genSim("ACME,SG9000,1,2");
    QVERIFY(genSim.start());
    QVERIFY(SignalGenerator::instance()->manualConnect(
        entry(QStringLiteral("SG9000"), genSim.host(), genSim.port())));

    // A new window shows the instrument connections that outlived the previous one.
    MainWindow second(QStringLiteral("ZS30"));
    QCOMPARE(labelText(&second, "scopeLabel"), QStringLiteral("Scope:127.0.0.1:%1  ").arg(scopeSim.port()));
    QCOMPARE(labelText(&second, "signalLabel"), QStringLiteral("SG9000:127.0.0.1:%1  ").arg(genSim.port()));
    // The dock moved to the newest window.
    QCOMPARE(second.centralSplitter()->widget(1), static_cast<QWidget*>(PrintWidget::instance()));
    Scope::instance()->disconnectDevice();
    SignalGenerator::instance()->disconnectDevice();
}

// Expands to the standard Qt Test main, which creates the application and runs the private slots
// in declaration order.
QTEST_MAIN(TestMainWindowInstruments)
#include "tst_mainwindow_instruments.moc"
