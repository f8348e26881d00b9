// The main window's menus: which menus and entries the settings flags, the administrator switch
// and the chip's preset groups give; the one-instance tool windows; the List, Devices and Document
// submenus; the hidden shortcuts.
#include "ammeter.h"
#include "configmanager.h"
#include "dbmanager.h"
#include "defaultparamdialog.h"
#include "edititem.h"
#include "fakeupdateserver.h"
#include "fileopener.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "n9020a.h"
#include "pagehost.h"
#include "registerdialog.h"
#include "registerrealtimedialog.h"
#include "scriptedprompter.h"
#include "serialmanager.h"
#include "tavitoolsdialog.h"
#include "testappfolder.h"
#include "voltmeter.h"
#include "zavixresources.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// Preset groups: ZS20 a default group (fixture), ZS35 a power table only, ZS40 both, ZS30 none.
// ZS30 also lists two documents, one of them outside the document folder.
const char* const kExtraSql = "INSERT INTO \"paramTable\" VALUES (35, 0, 0, 2, 1, 'Power');\n"
                              "INSERT INTO \"paramTable\" VALUES (40, 0, 0, 1, 0, 'Default');\n"
                              "INSERT INTO \"paramTable\" VALUES (40, 0, 0, 2, 3, 'Power');\n"
                              "UPDATE \"chipsTable\" SET \"docGroup\" = 'zs30' WHERE \"cid\" = 30;\n"
                              "INSERT INTO \"mapTable\" VALUES ('Datasheet', 'ds.pdf', 'zs30');\n"
                              "INSERT INTO \"mapTable\" VALUES ('Escape', '../data/zavix.db', 'zs30');\n";

// All six menu flags at once. The tests that need every Test entry and Tavi Protocol under Tools
// use this set.
const char* const kAllMenuFlags = "<test>true</test><realTime>true</realTime><debugWidget>true</debugWidget>"
                                  "<defaultParam>true</defaultParam><powerParam>true</powerParam>"
                                  "<communication>true</communication>";

// Same rule as in the main window suite: guarded pointers, because deleting one window can delete
// another listed one.
void deleteShellWindows()
{
    QList<QPointer<QWidget>> windows;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (qobject_cast<MainWindow*>(w) || qobject_cast<ListWidget*>(w))
            windows << w;
    }
    for (const QPointer<QWidget>& w : qAsConst(windows))
        delete w.data();
}

// "Menu: entry|entry|-|Submenu>" per menu of the bar; disabled entries end in "(off)".
QStringList menuBarText(QMenuBar* bar)
{
    QStringList menus;
    for (QAction* top : bar->actions()) {
        QStringList entries;
        for (QAction* a : top->menu()->actions()) {
            if (a->isSeparator())
                entries << QStringLiteral("-");
            else
                entries << a->text() + (a->menu() ? QStringLiteral(">") : QString()) +
                               (a->isEnabled() ? QString() : QStringLiteral("(off)"));
        }
        // An empty menu renders as "Tools: " with a trailing space, as the expected rows spell it.
        menus << top->text() + QStringLiteral(": ") + entries.join(QLatin1Char('|'));
    }
    return menus;
}

// Returns the submenu of the first entry named entry under the top menu named menu. Gives null if
// either is absent or if the entry has no submenu.
QMenu* submenu(QMenuBar* bar, const QString& menu, const QString& entry)
{
    for (QAction* top : bar->actions()) {
        if (top->text() != menu)
            continue;
        for (QAction* a : top->menu()->actions())
            if (a->text() == entry)
                return a->menu();
    }
    return nullptr;
}

// A null menu gives null, so a failed submenu lookup can be passed straight in.
QAction* entryOf(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Only the first top menu with that text is searched; its own miss gives null.
QAction* entryOf(QMenuBar* bar, const QString& menu, const QString& text)
{
    for (QAction* top : bar->actions())
        if (top->text() == menu)
            return entryOf(top->menu(), text);
    return nullptr;
}

// Separators become "-", so expected lists can name them.
QStringList entryTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Finds a shortcut by comparing key sequences rather than strings, so the given text is parsed by
// QKeySequence before matching.
QShortcut* shortcut(QWidget* window, const QString& keys)
{
    for (QShortcut* s : window->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(keys))
            return s;
    return nullptr;
}

} // namespace

class TstMainWindowMenus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuSet_data();
    void menuSet();
    void exportFollowsConfigurationValidBit();
    void toolWindowsOpenOnce();
    void closingPageHostClosesToolWindows();
    void shortcutsOpenWindowsWithoutMenus();
    void listSubmenuAppliesNamedConfiguration();
    void serialSubmenuListsPorts();
    void analyzerAddressCheck_data();
    void analyzerAddressCheck();
    void instrumentSubmenus_data();
    void instrumentSubmenus();
    void documentsStayInsideTheirFolder();
    void refusedDocumentIsTold();
    void storedDefaultsReachTheNextAssembly();

    // Registered as the handler for file: URLs, so opening a document records its URL instead of
    // starting a program.
    void openFile(const QUrl& url) { opened << url; }

private:
    void useConfig(const QString& menuXml, bool admin);
    MainWindow* window(const QString& part);

    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<ScriptedPrompter> prompter;
    QList<QUrl> opened;
};

void TstMainWindowMenus::initTestCase()
{
    initZavixResources();
    folder = std::make_unique<TestAppFolder>();
    // kExtraSql runs after the two files, adding the preset groups and documents described above.
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/shellchips.sql")},
        {QString::fromLatin1(kExtraSql)}));
    QVERIFY(folder->writeAdmin(QStringLiteral("admin"), QStringLiteral("314159")));
    // The network check finds no server: every port refuses at once.
    const quint16 refused = FakeUpdateServer::refusedPort();
    QVERIFY(
        folder->writeFile(QStringLiteral("server.ini"),
                          QStringLiteral("[server]\nlanHost=127.0.0.1\nlanPort=%1\npublicPingHost=127.0.0.1\n"
                                         "publicHost=127.0.0.1\npublicPort=%1\nprobeTimeoutMs=2000\n")
                              .arg(refused)
                              .toUtf8()));
    // ds.pdf exists inside document/, so only the Escape entry points outside that folder.
    QVERIFY(folder->writeFile(QStringLiteral("document/ds.pdf"), "pdf"));
    // A listed port that is no terminal: it is offered, but nothing answers there.
    QVERIFY(folder->writeFile(QStringLiteral("dead-port"), QByteArray()));
    qputenv("ZAVIX_SERIAL_PORTS", folder->filePath(QStringLiteral("dead-port")).toLocal8Bit());
    // Routes every file: URL opened through QDesktopServices to openFile.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openFile");
    // Starts with every flag and the administrator; tests that need other settings call useConfig
    // again.
    useConfig(QString::fromLatin1(kAllMenuFlags), true);
    SerialManager::instance();
}

void TstMainWindowMenus::cleanupTestCase()
{
    deleteShellWindows();
    SerialManager::instance()->shutdown(3000);
    // The Devices test with the instrument flag made the instruments' device threads.
    N9020A::instance()->shutdown(3000);
    Ammeter::instance()->shutdown(3000);
    Voltmeter::instance()->shutdown(3000);
}

void TstMainWindowMenus::init()
{
    // A fresh prompter for each test, so boxAsks and fileAnswers start empty.
    prompter = std::make_unique<ScriptedPrompter>();
    opened.clear();
}

void TstMainWindowMenus::cleanup()
{
    deleteShellWindows();
    // Objects scheduled with deleteLater, such as closed tool dialogs, are destroyed now, before
    // the prompter goes on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    prompter.reset();
}

// The settings are read once per process; a test of several settings reloads the singleton from
// a rewritten config.xml (no device thread reads the settings here).
void TstMainWindowMenus::useConfig(const QString& menuXml, bool admin)
{
    // With admin set, the config carries the credentials written in initTestCase. Without them,
    // only the test flag takes effect, as a menuSet row shows.
    QVERIFY(folder->writeConfig(configXml(
        menuXml, QString(), admin ? QStringLiteral("<user>admin</user><pwd>314159</pwd>") : QString())));
    *ConfigManager::instance() = ConfigManager();
}

// Builds and shows a heap window; the per-test cleanup deletes it.
MainWindow* TstMainWindowMenus::window(const QString& part)
{
    auto* w = new MainWindow(part);
    w->show();
    return w;
}

// Each row renders the whole menu bar for one flag set, administrator switch and chip. The preset
// groups decide two entries: ZS20's default group gives Reg Default Param, ZS35's power group
// gives Tx Power Param, and ZS40 gives both. Custom Download is disabled exactly in the ZS35 and
// ZS40 rows. Document> appears only for ZS30, whose document group lists files. autoTest adds the
// instrument submenus and Auto Test>, and dataUpdate adds Data For Updates. Check For Updates is
// disabled in every row.
void TstMainWindowMenus::menuSet_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("menus");

    const QString system = "System: Select Chips|-|Exit";
    const QString operation = "Operation: Export|List>|Custom Download";
    const QString operationNoCustom = "Operation: Export|List>|Custom Download(off)";
    const QString devices = "Devices: Serial Port>";
    const QString help = "Help: About|Check For Updates(off)";
    const QString all = QString::fromLatin1(kAllMenuFlags);

    QTest::newRow("no administrator: only test is read")
        << all << false << "ZS40"
        << QStringList{system, operationNoCustom, devices, "Test: Register Table", "Tools: ", help};
    QTest::newRow("test off: no Test and no Tools")
        << "<realTime>true</realTime><debugWidget>true</debugWidget>" << true << "ZS20"
        << QStringList{system, operation, devices, help};
    QTest::newRow("all flags, default and power groups")
        << all << true << "ZS40"
        << QStringList{
               system,
               operationNoCustom,
               devices,
               "Test: Register Table|Register Real Time|Debug Widget|Reg Default Param|Tx Power Param|"
               "Communication",
               "Tools: Tavi Protocol",
               help};
    QTest::newRow("default group only") << all << true << "ZS20"
                                        << QStringList{system,
                                                       operation,
                                                       devices,
                                                       "Test: Register Table|Register Real Time|Debug "
                                                       "Widget|Reg Default Param|Communication",
                                                       "Tools: Tavi Protocol",
                                                       help};
    QTest::newRow("power group only, default flag off")
        << "<test>true</test><powerParam>true</powerParam>" << true << "ZS35"
        << QStringList{
               system, operationNoCustom, devices, "Test: Register Table|Tx Power Param", "Tools: ", help};
    QTest::newRow("no preset groups") << all << true << "ZS30"
                                      << QStringList{system,
                                                     operation,
                                                     devices,
                                                     "Test: Register Table|Register Real Time|Debug Widget|"
                                                     "Communication",
                                                     "Tools: Tavi Protocol",
                                                     "Help: About|Document>|Check For Updates(off)"};
    QTest::newRow("bench tests") << "<test>true</test><autoTest>true</autoTest>" << true << "ZS30"
                                 << QStringList{system,
                                                operation,
                                                "Devices: Serial Port>|N9020A>|Signal Generator>|Ammeter>|"
                                                "Voltmeter>|Scope>",
                                                "Test: Register Table|Auto Test>",
                                                "Tools: ",
                                                "Help: About|Document>|Check For Updates(off)"};
    QTest::newRow("data updates") << "<dataUpdate>true</dataUpdate>" << true << "ZS20"
                                  << QStringList{system, operation, devices,
                                                 "Help: About|Data For Updates(off)|Check For Updates(off)"};
}

void TstMainWindowMenus::menuSet()
{
    QFETCH(QString, flags);
    QFETCH(bool, admin);
    QFETCH(QString, part);
    QFETCH(QStringList, menus);
    useConfig(flags, admin);
    MainWindow* w = window(part);
    QCOMPARE(menuBarText(w->menuBar()), menus);
}

void TstMainWindowMenus::exportFollowsConfigurationValidBit()
{
    useConfig(QString::fromLatin1(kAllMenuFlags), true);
    MainWindow* w = window(QStringLiteral("ZS20"));
    QAction* exportEntry = entryOf(w->menuBar(), QStringLiteral("Operation"), QStringLiteral("Export"));
    QVERIFY(exportEntry && exportEntry->isEnabled());
    // The entry is enabled before any status arrives. Emitting the page host's signal by hand with
    // 0x1E disables it, and with 0x01 enables it again.
    emit w->pageHost()->btnStatusChanged(0x1E);
    QVERIFY(!exportEntry->isEnabled());
    emit w->pageHost()->btnStatusChanged(0x01);
    QVERIFY(exportEntry->isEnabled());
}

void TstMainWindowMenus::toolWindowsOpenOnce()
{
    useConfig(QString::fromLatin1(kAllMenuFlags), true);
    MainWindow* w = window(QStringLiteral("ZS20"));
    QAction* registerEntry = entryOf(w->menuBar(), QStringLiteral("Test"), QStringLiteral("Register Table"));
    QAction* taviEntry = entryOf(w->menuBar(), QStringLiteral("Tools"), QStringLiteral("Tavi Protocol"));
    QVERIFY(registerEntry && taviEntry);

    // Triggering opens the register dialog, titled after the main window.
    registerEntry->trigger();
    QPointer<RegisterDialog> first = w->openRegisterDialog();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("ZAVIX (ZS20)"));
    registerEntry->trigger(); // activates the open one
    QCOMPARE(w->openRegisterDialog(), first.data());
    // Counted over all top-level widgets, which proves no second dialog was made, hidden or shown.
    int registerDialogs = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        registerDialogs += qobject_cast<RegisterDialog*>(top) ? 1 : 0;
    QCOMPARE(registerDialogs, 1);

    taviEntry->trigger();
    QPointer<TaviToolsDialog> tavi = w->openTaviToolsDialog();
    QVERIFY(tavi && tavi->isVisible());

    // Closing one forgets it and deletes it later; the next call makes a new one.
    QTRY_VERIFY(first->isEnabled()); // its first board read (refused: no link) has returned
    first->close();
    // Closing clears the window's reference at once, while the dialog object itself is deleted
    // later.
    QVERIFY(!w->openRegisterDialog());
    QTRY_VERIFY(first.isNull());
    registerEntry->trigger();
    QVERIFY(w->openRegisterDialog());
    // The Tavi dialog, left alone, is still the same one.
    QVERIFY(w->openTaviToolsDialog() == tavi.data());
}

void TstMainWindowMenus::closingPageHostClosesToolWindows()
{
    useConfig(QString::fromLatin1(kAllMenuFlags), true);
    MainWindow* w = window(QStringLiteral("ZS20"));
    entryOf(w->menuBar(), QStringLiteral("Test"), QStringLiteral("Register Real Time"))->trigger();
    entryOf(w->menuBar(), QStringLiteral("Tools"), QStringLiteral("Tavi Protocol"))->trigger();
    QPointer<RegisterRealTimeDialog> realTime = w->openRegisterRealTimeDialog();
    QPointer<TaviToolsDialog> tavi = w->openTaviToolsDialog();
    QVERIFY(realTime && tavi);
    // The view shows the page's configuration from the start: the default preset of ZS20.
    QCOMPARE(realTime->tableModel()->index(0, 0).data().toString(), QStringLiteral("Reg00 = 0x12"));

    w->onSelectChipsSystemAction(); // no question; the page host goes
    QVERIFY(!w->pageHost());
    QVERIFY(!w->openRegisterRealTimeDialog());
    QVERIFY(!w->openTaviToolsDialog());
    // Both tool windows are deleted once the page host goes.
    QTRY_VERIFY(realTime.isNull() && tavi.isNull());
}

void TstMainWindowMenus::shortcutsOpenWindowsWithoutMenus()
{
    useConfig(QString(), true); // no Test menu at all
    MainWindow* w = window(QStringLiteral("ZS20"));
    QVERIFY(!entryOf(w->menuBar(), QStringLiteral("Test"), QStringLiteral("Register Table")));
    // Shift+Ctrl+F8 opens the register table and Shift+Ctrl+O the real-time view, even with no
    // Test menu.
    QShortcut* registerKeys = shortcut(w, QStringLiteral("Shift+Ctrl+F8"));
    QShortcut* realTimeKeys = shortcut(w, QStringLiteral("Shift+Ctrl+O"));
    QVERIFY(registerKeys && realTimeKeys);
    QCOMPARE(registerKeys->context(), Qt::WindowShortcut);
    // The activated signals are emitted directly; no key events are sent.
    emit registerKeys->activated();
    emit realTimeKeys->activated();
    QVERIFY(w->openRegisterDialog() && w->openRegisterDialog()->isVisible());
    QVERIFY(w->openRegisterRealTimeDialog() && w->openRegisterRealTimeDialog()->isVisible());
}

void TstMainWindowMenus::listSubmenuAppliesNamedConfiguration()
{
    {
        // Adds a configuration named "Quiet" for chip 20 that sets item 257 to "7"; scoped so the
        // database handle is released at once.
        DbManager db;
        QVERIFY(db.addListTable(20, QStringLiteral("Quiet"), {{257, QStringLiteral("7")}}));
    }
    MainWindow* w = window(QStringLiteral("ZS20"));
    QMenu* list = submenu(w->menuBar(), QStringLiteral("Operation"), QStringLiteral("List"));
    QVERIFY(list);
    emit list->aboutToShow();
    emit list->aboutToShow(); // rebuilt, not appended
    // Entries: "Add " with its trailing space, then Configuration, a separator, and one entry per
    // stored name.
    QCOMPARE(entryTexts(list), (QStringList{"Add ", "Configuration", "-", "Quiet"}));

    EditItem* level = w->pageHost()->editItems().value(257);
    QVERIFY(level);
    // Item 257 shows 5 before the named configuration is applied and 7 after.
    QCOMPARE(level->text(), QStringLiteral("5"));
    entryOf(list, QStringLiteral("Quiet"))->trigger();
    QCOMPARE(level->text(), QStringLiteral("7"));
}

void TstMainWindowMenus::serialSubmenuListsPorts()
{
    MainWindow* w = window(QStringLiteral("ZS20"));
    QMenu* serial = submenu(w->menuBar(), QStringLiteral("Devices"), QStringLiteral("Serial Port"));
    QVERIFY(serial);
    // The submenu is filled on aboutToShow, so the signal is emitted by hand instead of opening
    // the menu.
    emit serial->aboutToShow();
    const QStringList texts = entryTexts(serial);
    QCOMPARE(texts.mid(0, 2), (QStringList{"Auto Connect", "-"}));
    QVERIFY(texts.contains(folder->filePath(QStringLiteral("dead-port"))));
    QAction* port = entryOf(serial, folder->filePath(QStringLiteral("dead-port")));
    // Port entries are checkable, and this one starts unchecked because no link is up.
    QVERIFY(port->isCheckable() && !port->isChecked());
    port->trigger(); // nothing answers there
    // The failed connect raises one Tips box through the prompter, naming the port by its entry
    // text.
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
    QCOMPARE(prompter->boxAsks.at(0).text,
             QStringLiteral("Connect %1 is failed, please try again later!").arg(port->text()));
}

// Malformed analyzer addresses, each with the exact message it produces. An empty ip with port
// 5025 gives "[:5025] ...". "host:x" with port 7 gives "[host:x:7]..." with no space after the
// bracket.
void TstMainWindowMenus::analyzerAddressCheck_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("begins with the colon")
        << "" << 5025 << "[:5025] format is error, please try again later!";
    QTest::newRow("port part not decimal")
        << "host:x" << 7 << "[host:x:7]format is error, please try again later!";
}

void TstMainWindowMenus::analyzerAddressCheck()
{
    QFETCH(QString, ip);
    QFETCH(int, port);
    QFETCH(QString, message);
    {
        DbManager db;
        // Stores one N9020A entry with the row's address and port.
        QVERIFY(db.setNetworkTable({{QStringLiteral("N9020A"), ip, port, QString()}}, 2));
    }
    useConfig(QStringLiteral("<autoTest>true</autoTest>"), true);
    MainWindow* w = window(QStringLiteral("ZS20"));
    QMenu* analyzer = submenu(w->menuBar(), QStringLiteral("Devices"), QStringLiteral("N9020A"));
    QVERIFY(analyzer);
    emit analyzer->aboutToShow();
    const QStringList texts = entryTexts(analyzer);
    // Five entries, from Auto Connect through Configuration. The one at index 2 is the stored
    // address, which fails its format check as soon as it is triggered.
    QCOMPARE(texts.size(), 5);
    QCOMPARE(texts.at(0), QStringLiteral("Auto Connect"));
    QCOMPARE(texts.at(4), QStringLiteral("Configuration"));
    analyzer->actions().at(2)->trigger();
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
    QCOMPARE(prompter->boxAsks.at(0).text, message);
}

// Generator entries read "idn - address", with GPIB entries shown as GPIB0:<port> and network ones
// as ip:port. The ammeter lists serial ports and has no Configuration entry. The scope row picks
// nothing to connect.
void TstMainWindowMenus::instrumentSubmenus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");   // from the third entry on
    QTest::addColumn<QString>("pick");          // an entry whose connect fails at once ("" none)
    QTest::addColumn<QString>("failure");       // the message of that failure
    QTest::addColumn<QVariant>("data");         // the picked entry's data
    QTest::addColumn<QString>("configuration"); // the title of the Configuration window ("" none)

    // The port named in initTestCase, which is listed but never answers.
    const QString deadPort = folder->filePath(QStringLiteral("dead-port"));
    QTest::newRow("signal generator: model text names a failure")
        << "Signal Generator" << QStringList{"SG9000 - GPIB0:28", "SG1 - 10.0.0.5:5025", "-", "Configuration"}
        << "SG9000 - GPIB0:28"
        << "Connect SG9000 is failed, please try again later!"
        << QVariant(QVariantMap{{"idn", "SG9000"}, {"ip", "0.0.0.0"}, {"port", 28}, {"remark", "gpib"}})
        << "Signal Generator Configuration";
    QTest::newRow("ammeter: serial ports, no configuration")
        << "Ammeter" << QStringList{deadPort} << deadPort
        << QStringLiteral("Connect %1 is failed, please try again later!").arg(deadPort) << QVariant() << "";
    QTest::newRow("power supply: entries carry their resource")
        << "Voltmeter" << QStringList{"Bench supply:USB0", "-", "Configuration"} << "Bench supply:USB0"
        << "Connect Bench supply:USB0 is failed, please try again later!"
        << QVariant(QStringLiteral("USB0::0x1234::0x5678::SN000001::INSTR")) << "Voltmeter Configuration";
    QTest::newRow("oscilloscope") << "Scope" << QStringList{"10.0.0.6:5025", "-", "Configuration"} << ""
                                  << "" << QVariant() << "Scope Configuration";
}

void TstMainWindowMenus::instrumentSubmenus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    QFETCH(QString, pick);
    QFETCH(QString, failure);
    QFETCH(QVariant, data);
    QFETCH(QString, configuration);
    {
        S_UsbTable supply;
        supply.deviceName = QStringLiteral("Bench supply");
        supply.interfaceType = QStringLiteral("USB0");
        supply.vendorId = QStringLiteral("0x1234");
        supply.productId = QStringLiteral("0x5678");
        supply.serialNumber = QStringLiteral("SN000001");
        supply.deviceType = QStringLiteral("INSTR");
        DbManager db;
        QVERIFY(db.setNetworkTable(
            {{QStringLiteral("SG9000"), QStringLiteral("0.0.0.0"), 28, QStringLiteral("gpib")},
             {QStringLiteral("SG1"), QStringLiteral("10.0.0.5"), 5025, QString()}},
            3));
        QVERIFY(db.setUsbTable({supply}, 5));
        QVERIFY(db.setNetworkTable({{QStringLiteral("MSO5104"), QStringLiteral("10.0.0.6"), 5025, QString()}},
                                   6));
    }
    useConfig(QStringLiteral("<autoTest>true</autoTest>"), true);
    MainWindow* w = window(QStringLiteral("ZS20"));
    QMenu* submenuOf = submenu(w->menuBar(), QStringLiteral("Devices"), menu);
    QVERIFY(submenuOf);
    emit submenuOf->aboutToShow();
    emit submenuOf->aboutToShow(); // rebuilt, not appended
    const QStringList texts = entryTexts(submenuOf);
    QCOMPARE(texts.mid(0, 2), (QStringList{"Auto Connect", "-"}));
    // Without a Configuration entry, only membership of the listed entries is checked. Otherwise
    // everything after the first two entries must match exactly.
    if (configuration.isEmpty()) {
        for (const QString& entry : qAsConst(entries))
            QVERIFY(texts.contains(entry));
        QVERIFY(!texts.contains(QStringLiteral("Configuration")));
    } else {
        QCOMPARE(texts.mid(2), entries);
    }

    if (!pick.isEmpty()) {
        QAction* entry = entryOf(submenuOf, pick);
        QVERIFY(entry->isCheckable() && !entry->isChecked());
        QCOMPARE(entry->data(), data);
        entry->trigger();
        QCOMPARE(prompter->boxAsks.size(), 1);
        QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
        QCOMPARE(prompter->boxAsks.at(0).text, failure);
    }

    if (!configuration.isEmpty()) {
        QString shown;
        // The Configuration window is modal, so a zero-delay timer runs inside its event loop,
        // records its title and closes it.
        QTimer::singleShot(0, this, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->windowTitle();
                modal->close();
            }
        });
        entryOf(submenuOf, QStringLiteral("Configuration"))->trigger();
        // Stays empty if no modal widget was active when the timer fired.
        QCOMPARE(shown, configuration);
    }
}

void TstMainWindowMenus::documentsStayInsideTheirFolder()
{
    MainWindow* w = window(QStringLiteral("ZS30"));
    QMenu* documents = submenu(w->menuBar(), QStringLiteral("Help"), QStringLiteral("Document"));
    QVERIFY(documents);
    QAction* datasheet = entryOf(documents, QStringLiteral("Datasheet"));
    QAction* escape = entryOf(documents, QStringLiteral("Escape"));
    QVERIFY(datasheet && escape);
    QCOMPARE(datasheet->data().toString(), QStringLiteral("ds.pdf"));
    // Escape points to ../data/zavix.db, outside document/, and nothing is opened for it.
    escape->trigger();
    QVERIFY(opened.isEmpty());
    datasheet->trigger();
    QCOMPARE(opened.size(), 1);
    // Canonical paths compare equal however the URL spells the folder.
    QCOMPARE(QFileInfo(opened.at(0).toLocalFile()).canonicalFilePath(),
             QFileInfo(folder->filePath(QStringLiteral("document/ds.pdf"))).canonicalFilePath());
}

// A desktop without a program for the document: the user is told, with the file's folder.
void TstMainWindowMenus::refusedDocumentIsTold()
{
    MainWindow* w = window(QStringLiteral("ZS30"));
    QMenu* documents = submenu(w->menuBar(), QStringLiteral("Help"), QStringLiteral("Document"));
    QVERIFY(documents);
    // An opener that refuses every URL; it is reset right after the trigger so later tests do not
    // inherit it.
    FileOpener::setOpener([](const QUrl&) { return false; });
    entryOf(documents, QStringLiteral("Datasheet"))->trigger();
    FileOpener::setOpener(nullptr);
    QCOMPARE(prompter->boxAsks.size(), 1);
    // The refusal raises a warning box titled Tips, with the file name and the canonical path of
    // its folder.
    QCOMPARE(prompter->boxAsks.at(0).kind, QStringLiteral("warning"));
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
    QCOMPARE(
        prompter->boxAsks.at(0).text,
        QStringLiteral("Could not open ds.pdf: there is no program for this file type. The file is in %1.")
            .arg(QFileInfo(folder->filePath(QStringLiteral("document"))).canonicalFilePath()));
}

// Expands to main(). The slot defined after it is still a declared member and runs like the
// others.
QTEST_MAIN(TstMainWindowMenus)
void TstMainWindowMenus::storedDefaultsReachTheNextAssembly()
{
    useConfig(QString::fromLatin1(kAllMenuFlags), true);
    MainWindow* w = window(QStringLiteral("ZS20"));
    QAction* entry = entryOf(w->menuBar(), QStringLiteral("Test"), QStringLiteral("Reg Default Param"));
    QVERIFY(entry);
    // Before the dialog, ZS20's default preset assembles to register 0x00 = 18, which is the 0x12
    // the real-time view shows.
    QCOMPARE(w->pageHost()->assembleConfig().regs, (QMap<quint8, quint8>{{0x00, 18}}));

    QVERIFY(folder->writeFile(QStringLiteral("defaults.h"), "const unsigned char rf_config[][2] = \n{\n"
                                                            "    {0x00, 0x2A},\n    {0x07, 0x01},\n}; \n"));
    // The prompter answers the next file question with defaults.h.
    prompter->fileAnswers = QStringList{folder->filePath(QStringLiteral("defaults.h"))};
    bool stored = false;
    // The dialog is modal: it is answered from inside its own event loop.
    QTimer::singleShot(0, w, [&stored] {
        auto* dialog = qobject_cast<DefaultParamDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // loadGroup(1) takes its file from the prompter, and OK then stores the group.
        dialog->loadGroup(1);
        dialog->onClickedOkBtn();
        stored = true;
    });
    entry->trigger();
    QVERIFY(stored);
    // The page keeps its presets from its opening on; the stored ones reach the next assembly.
    QCOMPARE(w->pageHost()->assembleConfig().regs, (QMap<quint8, quint8>{{0x00, 0x2A}, {0x07, 0x01}}));

    // Restores chip 20's group 1 to the single row with value 18, so later runs start from the
    // fixture preset again.
    QVERIFY(folder->runSql(QStringLiteral("DELETE FROM paramTable WHERE cid = 20 AND groups = 1;"
                                          "INSERT INTO paramTable VALUES (20, 1, 0, 0, 18, '');")));
}

#include "tst_mainwindowmenus.moc"
