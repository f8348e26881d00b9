/*
 * Drives the main window through Qt Test: chip lookup at construction, layout and least size, the
 * status-bar serial label, the exit question, the return to chip selection, and the network and
 * silent version checks. initTestCase builds a temporary app folder with the chip database, writes
 * a server.ini whose ports refuse, starts a simulated board and names its link in
 * ZAVIX_SERIAL_PORTS, and only then creates the config and serial singletons. cleanup deletes
 * every main and list window after each test function, so windows left by one test are not counted
 * in the next. Tests that point the network check at a live server rewrite server.ini and restore
 * refused ports before they end.
 */
#include "boardsimulator.h"
#include "configmanager.h"
#include "elidedlabel.h"
#include "fakeupdateserver.h"
#include "findpushbutton.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "networksettings.h"
#include "pagehost.h"
#include "serialmanager.h"
#include "testappfolder.h"
#include "updatedialog.h"
#include "zavixresources.h"

#include <QDomDocument>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Collects the shown top-level widgets whose class is, or inherits, the class named by the
// meta-object. QObject::inherits matches by class name. Hidden windows are left out, so a main
// window that was closed but not deleted does not count.
QList<QWidget*> visibleTopLevels(const QMetaObject& type)
{
    QList<QWidget*> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->isVisible() && w->inherits(type.className()))
            found << w;
    }
    return found;
}

void deleteShellWindows()
{
    // Deleting a window deletes its dialogs, which are top-level windows of their own.
    QList<QPointer<QWidget>> windows;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (qobject_cast<MainWindow*>(w) || qobject_cast<ListWidget*>(w))
            windows << w;
    }
    // Each entry is read through its QPointer at the moment of deletion. An earlier delete may
    // already have destroyed it, and then the pointer reads null and deleting null does nothing.
    for (const QPointer<QWidget>& w : qAsConst(windows))
        delete w.data();
}

// Pings loopback once with a 2 s reply limit. Gives true only if the process finishes within 5 s,
// exits normally and returns code 0. A missing ping program, a timeout or a failure all give
// false, which lets the network test skip rather than fail.
bool systemPingWorks()
{
    QProcess ping;
    ping.start(QStringLiteral("ping"), {"-c", "1", "-W", "2", "127.0.0.1"});
    return ping.waitForFinished(5000) && ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0;
}

// Looks the label up by object name anywhere under the window. A missing label yields "<missing>",
// so a comparison fails with a readable value instead of dereferencing null.
QString labelText(QWidget* window, const QString& name)
{
    auto* label = window->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

// Registers QMargins as a metatype so it can be a QTest data column in the least-size rows.
Q_DECLARE_METATYPE(QMargins)

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs after each test function and after each data row, deleting the windows a test created
    // with new.
    void cleanup() { deleteShellWindows(); }

    // First, while no other window's network check can still be running.
    void networkCheckOpensUpdateWindow();
    void chipLookup_data();
    void chipLookup();
    void layout();
    void leastSizeLeavesRoomForTheFrame_data();
    void leastSizeLeavesRoomForTheFrame();
    void statusBarWithoutInstruments();
    void serialLabelFollowsLink();
    void exitCancelKeepsPageHost();
    void exitOkDropsPageHost();
    void switchingChipsDoesNotAsk();
    void offlineCheckOpensNothing();
    void silentVersionCheck_data();
    void silentVersionCheck();

private:
    QString configChip() const;

    bool writeServerSettings(quint16 lanPort, quint16 publicPort);

    // Owns the temporary folder holding the database, config.xml and server.ini for the whole run.
    std::unique_ptr<TestAppFolder> folder;
    // Simulated board; its link path is the serial port offered through the environment.
    std::unique_ptr<BoardSimulator> board;
};

bool TestMainWindow::writeServerSettings(quint16 lanPort, quint16 publicPort)
{
    return folder->writeFile(
        QStringLiteral("server.ini"),
        QStringLiteral("[server]\nlanHost=127.0.0.1\nlanPort=%1\npublicPingHost=127.0.0.1\n"
                       "publicHost=127.0.0.1\npublicPort=%2\nprobeTimeoutMs=2000\n"
                       "queryTimeoutMs=3000\n")
            .arg(lanPort)
            .arg(publicPort)
            .toUtf8());
}

void TestMainWindow::initTestCase()
{
    initZavixResources();
    folder = std::make_unique<TestAppFolder>();
    // Later rows depend on the chips this fixture adds on top of the base schema: ZS20 first by
    // id, ZS35 enabled, ZS60 disabled.
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/shellchips.sql")}));
    // The network check finds no server: every port refuses at once.
    const quint16 refused = FakeUpdateServer::refusedPort();
    QVERIFY(writeServerSettings(refused, refused));
    board = std::make_unique<BoardSimulator>(folder->filePath(QStringLiteral("board")));
    QVERIFY(board->isValid());
    // Names the simulated board's link as the serial port the app offers; the value is set before
    // the serial singleton is created two lines below.
    qputenv("ZAVIX_SERIAL_PORTS", board->linkPath().toLocal8Bit());
    // Both singletons are created here, once the folder and environment are ready, rather than
    // inside the first test.
    ConfigManager::instance();
    SerialManager::instance();
}

void TestMainWindow::cleanupTestCase()
{
    deleteShellWindows();
    // The serial work is stopped, with a 3000 ms limit, before the board behind its port is
    // destroyed on the next line.
    SerialManager::instance()->shutdown(3000);
    board.reset();
}

// Reads the chip name stored under the root's debug/chip element of data/config.xml. If the file
// cannot be parsed or either element is absent, the element is null and "<missing>" is returned.
QString TestMainWindow::configChip() const
{
    QDomDocument doc;
    doc.setContent(folder->readFile(QStringLiteral("data/config.xml")));
    const QDomElement chip = doc.documentElement()
                                 .firstChildElement(QStringLiteral("debug"))
                                 .firstChildElement(QStringLiteral("chip"));
    return chip.isNull() ? QStringLiteral("<missing>") : chip.text();
}

void TestMainWindow::networkCheckOpensUpdateWindow()
{
    if (!systemPingWorks())
        QSKIP("the system ping cannot reach 127.0.0.1 here");
    // LAN server advertising V2.70; the public port stays refused, so only the LAN path can
    // answer.
    FakeUpdateServer lan;
    lan.setVersion(QStringLiteral("V2.70"), QStringLiteral("notes"));
    const quint16 refused = FakeUpdateServer::refusedPort();
    QVERIFY(writeServerSettings(lan.port(), refused));
    // Cleared so the network_status checked below comes from this window's own check.
    NetworkSettings::instance()->clear();

    MainWindow window(QStringLiteral("ZS20"));
    window.show();
    // 50 ms after construction the check finds the LAN server, and the silent version check
    // opens the update window by itself.
    UpdateDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = window.findChild<UpdateDialog*>()) && dialog->isVisible(), 15000);
    // A found server leaves network_status "1" and network_auth "admin" in the settings.
    QCOMPARE(NetworkSettings::instance()->value(QStringLiteral("network_status")), QStringLiteral("1"));
    QCOMPARE(NetworkSettings::instance()->value(QStringLiteral("network_auth")), QStringLiteral("admin"));
    // The server counts requests by code: exactly one "10", and one or more "21".
    QCOMPARE(lan.count(QStringLiteral("10")), 1);
    QVERIFY(lan.count(QStringLiteral("21")) >= 1);
    dialog->close();
    // Restores refused ports, so the network checks of later windows find no server again.
    QVERIFY(writeServerSettings(refused, refused));
}

// Each row pairs a part number with the expected title and stored chip. A known part gives "ZAVIX
// (<part>)". An empty part falls back to the first chip by id, ZS20. Unknown, disabled and quoted
// parts give an empty title and chip and send the window back to the chip list.
void TestMainWindow::chipLookup_data()
{
    QTest::addColumn<QString>("partNumber");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("storedChip");
    QTest::addColumn<bool>("backToSelection");

    QTest::newRow("known part number") << "ZS35"
                                       << "ZAVIX (ZS35)"
                                       << "ZS35" << false;
    QTest::newRow("empty part number: first chip by id") << ""
                                                         << "ZAVIX (ZS20)"
                                                         << "ZS20" << false;
    QTest::newRow("unknown part number") << "NOPE"
                                         << ""
                                         << "" << true;
    QTest::newRow("disabled chip") << "ZS60"
                                   << ""
                                   << "" << true;
    QTest::newRow("quote in the part number") << "ZS'20"
                                              << ""
                                              << "" << true;
}

void TestMainWindow::chipLookup()
{
    QFETCH(QString, partNumber);
    QFETCH(QString, title);
    QFETCH(QString, storedChip);
    QFETCH(bool, backToSelection);

    // A different chip stored before, so the rewrite is visible.
    ConfigManager::instance()->setChip(QStringLiteral("BEFORE"));
    // Records every modal box raised while it lives; the rows expect none.
    ModalAnswerer answerer;
    // Made with new because the chip check may hide the window on its own; cleanup deletes it
    // afterwards.
    auto* window = new MainWindow(partNumber);
    window->show();
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(configChip(), storedChip);
    // Even for an unknown part the page host exists right after construction. It goes only when
    // the chip check sends the window back.
    QVERIFY(window->pageHost());
    QCOMPARE(window->pageHost()->chipInfo().name, storedChip);

    // The chip check runs 10 ms after construction.
    if (backToSelection)
        QTRY_VERIFY(!window->isVisible());
    else
        QTest::qWait(100);
    QCOMPARE(window->isVisible(), !backToSelection);
    // A return to selection shows exactly one list window; a kept window shows none.
    QCOMPARE(visibleTopLevels(ListWidget::staticMetaObject).size(), backToSelection ? 1 : 0);
    QCOMPARE(window->pageHost() == nullptr, backToSelection);
    QVERIFY(answerer.seen().isEmpty()); // returning to the selection never asks
}

void TestMainWindow::layout()
{
    MainWindow window(QStringLiteral("ZS20"));
    // The given least size, as far as the screen has room (the offscreen screen is smaller).
    QCOMPARE(window.minimumSize(), QSize(1124, 768).boundedTo(QGuiApplication::primaryScreen()->availableSize()));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.menuBar());
    QSplitter* splitter = window.centralSplitter();
    QVERIFY(splitter);
    // A vertical splitter with 1 px handles holds the page scroll area, which in turn holds the
    // page host.
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QCOMPARE(splitter->handleWidth(), 1);
    // Without the debug flag "widget" the page host is alone in the splitter.
    QCOMPARE(splitter->count(), 1);
    QCOMPARE(splitter->widget(0), static_cast<QWidget*>(window.pageScrollArea()));
    QCOMPARE(window.pageScrollArea()->widget(), static_cast<QWidget*>(window.pageHost()));
    QVERIFY(window.centralWidget()->isAncestorOf(splitter));
}

// Each row gives the screen's free area, the frame margins added around the window, and the
// expected least client size. That size is the given 1124x768, shrunk so that size plus frame fits
// the free area. For 1366x768 with a 24 px title bar, the height is 768 - 24 = 744 and the width
// stays 1124. For 1024x600 with margins (4, 28, 4, 4), the width is 1024 - 8 = 1016 and the height
// 600 - 32 = 568. An empty area keeps 1124x768.
void TestMainWindow::leastSizeLeavesRoomForTheFrame_data()
{
    QTest::addColumn<QSize>("freeArea");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("least");
    QTest::newRow("1366x768, 24 px title bar")
        << QSize(1366, 768) << QMargins(0, 24, 0, 0) << QSize(1124, 744);
    QTest::newRow("1366x768, 30 px title bar, 1 px borders")
        << QSize(1366, 768) << QMargins(1, 30, 1, 1) << QSize(1124, 737);
    QTest::newRow("1920x1080 keeps the given size")
        << QSize(1920, 1080) << QMargins(1, 30, 1, 1) << QSize(1124, 768);
    QTest::newRow("1366x768 without a window manager") << QSize(1366, 768) << QMargins() << QSize(1124, 768);
    QTest::newRow("1366x768 less a 28 px panel, 24 px title bar")
        << QSize(1366, 740) << QMargins(0, 24, 0, 0) << QSize(1124, 716);
    QTest::newRow("1024x600, thick borders narrow it too")
        << QSize(1024, 600) << QMargins(4, 28, 4, 4) << QSize(1016, 568);
    QTest::newRow("a screen that reports no free area")
        << QSize() << QMargins(0, 24, 0, 0) << QSize(1124, 768);
}

void TestMainWindow::leastSizeLeavesRoomForTheFrame()
{
    QFETCH(QSize, freeArea);
    QFETCH(QMargins, frame);
    QFETCH(QSize, least);
    QCOMPARE(MainWindow::leastSize(freeArea, frame), least);
    // Skipped for an empty free area, where the unshrunk size is expected and there is no area to
    // fit.
    if (!freeArea.isEmpty()) {
        // The whole window, frame included, fits on the free area.
        const QSize outer = least.grownBy(frame);
        QVERIFY(outer.width() <= freeArea.width() && outer.height() <= freeArea.height());
    }
}

void TestMainWindow::statusBarWithoutInstruments()
{
    MainWindow window(QStringLiteral("ZS20"));
    const QList<QLabel*> labels = window.statusBar()->findChildren<QLabel*>();
    QStringList names;
    for (QLabel* label : labels)
        names << label->objectName() + QLatin1Char('=') + label->text();
    // Only the count of status-bar labels is checked here. serialLabel and urlLabel are looked up
    // below, and the scope and signal labels must be absent.
    QCOMPARE(names.size(), 3);
    // Status label texts end in two spaces.
    QCOMPARE(labelText(&window, QStringLiteral("serialLabel")), QStringLiteral("Serial:Unconnected  "));
    // 160 pixels, or as wide as its whole text asks where that is more.
    auto* serial = window.findChild<ElidedLabel*>(QStringLiteral("serialLabel"));
    QVERIFY(serial);
    QCOMPARE(serial->width(), qMax(160, serial->sizeHint().width()));
    // At that width the whole text fits, so nothing is cut off.
    QVERIFY(!serial->isElided());
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("scopeLabel")));
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("signalLabel")));
    auto* url = window.findChild<QLabel*>(QStringLiteral("urlLabel"));
    QVERIFY(url);
    QVERIFY(!url->text().isEmpty());
    QCOMPARE(url->alignment(), Qt::AlignCenter);
}

void TestMainWindow::serialLabelFollowsLink()
{
    MainWindow window(QStringLiteral("ZS20"));
    window.show();
    SerialManager* link = SerialManager::instance();
    // The new page host dropped the link.
    QTRY_VERIFY(!link->isConnected());
    QTRY_COMPARE(labelText(&window, QStringLiteral("serialLabel")), QStringLiteral("Serial:Unconnected  "));
    PageHost* host = window.pageHost();
    // Set stays disabled while no link is up.
    QPushButton* set = findPushButton(host, QStringLiteral("Set"));
    QVERIFY(set);
    QVERIFY(!set->isEnabled());

    // The board's capability value is set before connecting; with it, the link report enables Set.
    board->setCapabilities(0x1E);
    QVERIFY(link->manualConnect(board->linkPath()));
    QTRY_COMPARE(labelText(&window, QStringLiteral("serialLabel")),
                 QStringLiteral("Serial:%1  ").arg(board->linkPath()));
    // The link report reaches the page's buttons through the window's wiring.
    QTRY_VERIFY(set->isEnabled());

    // A second window built while the link is up would start connected, but its page host drops
    // the link again: the label ends unconnected.
    link->disconnectPort();
    QTRY_COMPARE(labelText(&window, QStringLiteral("serialLabel")), QStringLiteral("Serial:Unconnected  "));
    // Dropping the link disables Set again through the same wiring.
    QTRY_VERIFY(!set->isEnabled());
}

void TestMainWindow::exitCancelKeepsPageHost()
{
    MainWindow window(QStringLiteral("ZS20"));
    window.show();
    // Lets the startup timers fire first (the chip check runs at 10 ms), so they do not act while
    // the exit question is open.
    QTest::qWait(80);
    QPointer<PageHost> host = window.pageHost();
    // Counts PageHost::closed; a cancelled exit must not emit it.
    QSignalSpy closedSpy(host.data(), &PageHost::closed);

    ModalAnswerer answerer;
    // The next modal box is answered with Cancel, so close() is refused and returns false.
    answerer.queue(QStringLiteral("Cancel"));
    QVERIFY(!window.close());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Exit"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Are you sure to exit"));
    QCOMPARE(answerer.seen().first().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    QCOMPARE(answerer.seen().first().icon, int(QMessageBox::Warning));
    QVERIFY(window.isVisible());
    QVERIFY(host);
    QCOMPARE(window.pageHost(), host.data());
    QCOMPARE(closedSpy.size(), 0);
}

void TestMainWindow::exitOkDropsPageHost()
{
    auto* window = new MainWindow(QStringLiteral("ZS20"));
    // Guards the heap window so that its survival after the event loop runs can be checked at the
    // end.
    QPointer<MainWindow> guard(window);
    window->show();
    QTest::qWait(80);
    QPointer<PageHost> host = window->pageHost();
    QSignalSpy closedSpy(host.data(), &PageHost::closed);

    ModalAnswerer answerer;
    answerer.queue(QStringLiteral("OK"));
    QVERIFY(window->close());
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(!window->isVisible());
    // An accepted exit destroys the page host, so the guarded pointer reads null.
    QVERIFY(!host);
    QVERIFY(!window->pageHost());
    QCOMPARE(closedSpy.size(), 1);
    // A closed main window is hidden, not deleted.
    QCoreApplication::processEvents();
    QVERIFY(guard);
}

void TestMainWindow::switchingChipsDoesNotAsk()
{
    auto* window = new MainWindow(QStringLiteral("ZS30"));
    window->show();
    QTest::qWait(80);
    QPointer<PageHost> host = window->pageHost();
    ModalAnswerer answerer;
    // Selecting chips hides this window and destroys its page host without raising a box.
    window->onSelectChipsSystemAction();
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(!window->isVisible());
    QVERIFY(!host);
    const QList<QWidget*> lists = visibleTopLevels(ListWidget::staticMetaObject);
    QCOMPARE(lists.size(), 1);

    // The chosen chip gets a new window; the old one stays closed.
    auto* list = qobject_cast<ListWidget*>(lists.first());
    // In this fixture, row 2 of the chip table is ZS35, as the title check below confirms.
    list->tableView()->selectRow(2);
    const QList<QPushButton*> buttons = list->findChildren<QPushButton*>();
    // Clicks every button labelled Next, which opens a main window for the chosen chip.
    for (QPushButton* b : buttons) {
        if (b->text() == QLatin1String("Next"))
            b->click();
    }
    const QList<QWidget*> mains = visibleTopLevels(MainWindow::staticMetaObject);
    QCOMPARE(mains.size(), 1);
    // The old window is still alive but hidden, so only the new one is visible.
    QVERIFY(mains.first() != window);
    QCOMPARE(mains.first()->windowTitle(), QStringLiteral("ZAVIX (ZS35)"));
    QVERIFY(answerer.seen().isEmpty());
}

void TestMainWindow::offlineCheckOpensNothing()
{
    // Cleared so the awaited "0" is this window's own verdict, reached once every refused probe
    // has failed.
    NetworkSettings::instance()->clear();
    MainWindow window(QStringLiteral("ZS20"));
    // Nothing answers: the check reports offline and no update window appears.
    QTRY_COMPARE_WITH_TIMEOUT(NetworkSettings::instance()->value(QStringLiteral("network_status")),
                              QStringLiteral("0"), 15000);
    // A short pause after the verdict, giving an update window time to appear if one were opened
    // on it.
    QTest::qWait(50);
    QVERIFY(!window.findChild<UpdateDialog*>());
}

void TestMainWindow::silentVersionCheck_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("serverVersion");
    QTest::addColumn<bool>("closedFirst");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("shown");

    QTest::newRow("newer version opens the update window") << true << "V2.70" << false << true << true;
    QTest::newRow("numerically newer version") << true << "V2.100" << false << true << true;
    QTest::newRow("same version stays silent") << true << "V2.68" << false << true << false;
    QTest::newRow("offline asks nothing") << false << "V2.70" << false << false << false;
    QTest::newRow("closed window asks nothing") << true << "V2.70" << true << false << false;
}

void TestMainWindow::silentVersionCheck()
{
    QFETCH(bool, online);
    QFETCH(QString, serverVersion);
    QFETCH(bool, closedFirst);
    QFETCH(bool, asked);
    QFETCH(bool, shown);

    FakeUpdateServer server;
    server.setVersion(serverVersion, QStringLiteral("notes"));
    // The previous row left its verdict behind: clear it, or the wait below would not wait for this
    // window's own check, which could then overwrite the settings the test sets.
    NetworkSettings::instance()->clear();
    MainWindow window(QStringLiteral("ZS20"));
    window.show();
    // Let the window's own check (offline) pass first.
    QTRY_COMPARE_WITH_TIMEOUT(NetworkSettings::instance()->value(QStringLiteral("network_status")),
                              QStringLiteral("0"), 15000);
    QTest::qWait(50);
    // A ModalAnswerer is in scope for the exit box. The page host must be gone afterwards, as
    // after an accepted exit.
    if (closedFirst) {
        ModalAnswerer answerer;
        window.close();
        QVERIFY(!window.pageHost());
    }

    // The verdict, credentials and update URL are set by hand, and onNetworkChanged is called
    // directly instead of waiting for a real check.
    NetworkSettings* settings = NetworkSettings::instance();
    settings->setValue(QStringLiteral("network_status"), online ? QStringLiteral("1") : QStringLiteral("0"));
    settings->setValue(QStringLiteral("network_auth"), QStringLiteral("admin"));
    settings->setValue(QStringLiteral("zor_url"), server.baseUrl());
    window.onNetworkChanged(online);
    // Count taken right after the call; any positive count means the window asked the server for
    // its version.
    const int queries = server.count(QStringLiteral("21"));
    QCOMPARE(queries > 0, asked);

    UpdateDialog* dialog = nullptr;
    const QList<UpdateDialog*> dialogs = window.findChildren<UpdateDialog*>();
    for (UpdateDialog* d : dialogs) {
        if (d->isVisible())
            dialog = d;
    }
    QCOMPARE(dialog != nullptr, shown);
    if (dialog) {
        // The update window is window-modal, blocking its parent window rather than the whole
        // application.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        dialog->close();
    } else {
        // A window that is not shown does not go on querying in the background.
        QTest::qWait(300);
        QCOMPARE(server.count(QStringLiteral("21")), queries);
        // Any update window that was made but not shown must be deleted in time.
        QTRY_VERIFY(window.findChildren<UpdateDialog*>().isEmpty());
    }
}

int main(int argc, char* argv[])
{
    // Loopback stand-ins must be reached directly, whatever proxy the environment names.
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    // QTest::qExec is used instead of QTEST_MAIN so the environment can be changed before the
    // application exists.
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
