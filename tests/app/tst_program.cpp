/*
 * Tests three start-up helpers: centring a window on a screen, stamping the software version into
 * the database's map table, and choosing the first window for a given config. initTestCase builds
 * one shared application folder. That folder holds a database made from SQL files and a server.ini
 * whose hosts are empty. stampVersion builds a separate folder for each row and afterwards points
 * the application folder back at the shared one. Each window test deletes the extra top-level
 * windows it opened. cleanupTestCase deletes whatever is left and shuts the serial manager down.
 */
#include "appfolder.h"
#include "configmanager.h"
#include "dbmanager.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programstart.h"
#include "serialmanager.h"
#include "testappfolder.h"
#include "zavixresources.h"

#include <QDir>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Returns every map table row of the SQLite file at dbPath as "key=value/groups", in rowid order.
// The list is empty when the file cannot be opened. For example, a row ('other', 'keep', 'g')
// becomes "other=keep/g".
QStringList mapRows(const QString& dbPath)
{
    QStringList rows;
    {
        // The database handle and the query live in this inner scope so that both are destroyed
        // before removeDatabase drops the "check" connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(
                QStringLiteral("SELECT \"key\", \"value\", \"groups\" FROM \"mapTable\" ORDER BY rowid"), db);
            while (q.next())
                rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString() + QLatin1Char('/') +
                            q.value(2).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void centredTopLeft_data();
    void centredTopLeft();

    void stampVersion_data();
    void stampVersion();

    void firstWindow_data();
    void firstWindow();
    void startWithoutDatabase_data();
    void startWithoutDatabase();

private:
    // The shared folder, built once in initTestCase and used by every test except while
    // stampVersion's own folder exists.
    std::unique_ptr<TestAppFolder> folder;
};

void TestProgram::initTestCase()
{
    initZavixResources();
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/shellchips.sql")}));
    // No update server to look for: the main windows' network checks end at once, offline.
    QVERIFY(folder->writeFile(QStringLiteral("server.ini"), "[server]\nlanHost=\npublicPingHost=\n"));
    // The first call to the config manager comes only after the database and server.ini exist, so
    // it starts on them.
    ConfigManager::instance();
}

void TestProgram::cleanupTestCase()
{
    // Deleting a window deletes the top-level widgets it owns (menus, dialogs): guard the pointers.
    QList<QPointer<QWidget>> windows;
    // Each window is held in a QPointer before any deletion. A window already deleted by its owner
    // turns into a null pointer, and deleting null does nothing.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : qAsConst(windows))
        delete w.data();
    // The serial manager is shut down only after all windows are gone.
    SerialManager::instance()->shutdown(3000);
}

void TestProgram::centredTopLeft_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");

    // The centre offset is half the free space, added to the screen origin: x = 1920 + (1920 -
    // 1124) / 2 = 2318, and y = (1080 - 768) / 2 = 156.
    QTest::newRow("second screen right of the first")
        << QRect(1920, 0, 1920, 1080) << QSize(1124, 768) << QPoint(1920 + 398, 156);
    // (1281 - 1124) / 2 = 157 / 2 = 78, and (1025 - 768) / 2 = 257 / 2 = 128. Integer division
    // drops the odd pixel.
    QTest::newRow("odd remainders truncate")
        << QRect(0, 0, 1281, 1025) << QSize(1124, 768) << QPoint(78, 128);
    // A negative origin is added like any other: -200 + 300 = 100, and -1200 + 250 = -950.
    QTest::newRow("second screen above, negative origin")
        << QRect(-200, -1200, 1600, 1200) << QSize(1000, 700) << QPoint(100, -950);
    // (1000 - 1125) / 2 is -62 in C++, not the floor -63.
    QTest::newRow("window wider than the screen truncates toward zero")
        << QRect(0, 0, 1000, 700) << QSize(1125, 769) << QPoint(-62, -34);
    // With no free space, both offsets are 0 and the result is the screen's origin.
    QTest::newRow("window fills the screen") << QRect(10, 20, 800, 600) << QSize(800, 600) << QPoint(10, 20);
}

void TestProgram::centredTopLeft()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    // The global function is named with :: because, inside this member, the test slot of the same
    // name would hide it.
    QCOMPARE(::centredTopLeft(screen, window), expected);
}

void TestProgram::stampVersion_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("expected");

    // Expected rows are "key=value/groups". The software_ver row has empty groups, and the extra
    // row 'other' shows that other rows are left alone.
    QTest::newRow("older version is replaced")
        << QStringLiteral("UPDATE \"mapTable\" SET \"value\" = 'V2.50' WHERE \"key\" = 'software_ver';")
        << QStringList{QStringLiteral("software_ver=V2.68/"), QStringLiteral("other=keep/g")};
    // V2.100 is replaced by V2.68, so the stamp overwrites any different text and does not compare
    // versions.
    QTest::newRow("newer text is replaced as well")
        << QStringLiteral("UPDATE \"mapTable\" SET \"value\" = 'V2.100' WHERE \"key\" = 'software_ver';")
        << QStringList{QStringLiteral("software_ver=V2.68/"), QStringLiteral("other=keep/g")};
    QTest::newRow("same version stays")
        << QString() << QStringList{QStringLiteral("software_ver=V2.68/"), QStringLiteral("other=keep/g")};
    // When the row is absent, stamping adds nothing.
    QTest::newRow("missing row stays missing")
        << QStringLiteral("DELETE FROM \"mapTable\" WHERE \"key\" = 'software_ver';")
        << QStringList{QStringLiteral("other=keep/g")};
}

void TestProgram::stampVersion()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, expected);

    QStringList rows;
    {
        // Each row gets a fresh folder with only base.sql, the 'other' row and the row's setup
        // SQL.
        TestAppFolder own;
        QStringList sql{QStringLiteral("INSERT INTO \"mapTable\" VALUES ('other', 'keep', 'g');")};
        if (!setup.isEmpty())
            sql << setup;
        QVERIFY(own.buildDatabaseFromFiles({QStringLiteral("data/base.sql")}, sql));
        stampSoftwareVersion(QStringLiteral("V2.68"));
        // The rows are read while this folder's database still exists, before the folder goes out
        // of scope.
        rows = mapRows(own.databasePath());
    }
    // The shared folder becomes the application folder again before the compare. A failing
    // QCOMPARE returns from the slot, and later tests must not be left pointing at the removed
    // folder.
    setAppFolder(folder->path());
    QCOMPARE(rows, expected);
}

void TestProgram::firstWindow_data()
{
    QTest::addColumn<bool>("mainFlag");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("mainTitle"); // empty: no main window expected to stay
    QTest::addColumn<bool>("selectionShown");

    // With the main flag off, the chip selection list opens, whatever the chip.
    QTest::newRow("flag off: chip selection") << false << QStringLiteral("ZS30") << QString() << true;
    QTest::newRow("flag on, known chip")
        << true << QStringLiteral("ZS30") << QStringLiteral("ZAVIX (ZS30)") << false;
    // An empty chip name falls back to the chip with the lowest id, which in this fixture gives
    // title "ZAVIX (ZS20)".
    QTest::newRow("flag on, empty chip: first chip by id")
        << true << QString() << QStringLiteral("ZAVIX (ZS20)") << false;
    // An unknown or disabled chip hides the main window again and shows one selection list
    // instead.
    QTest::newRow("flag on, unknown chip: back to selection")
        << true << QStringLiteral("NOPE") << QString() << true;
    QTest::newRow("flag on, disabled chip: back to selection")
        << true << QStringLiteral("ZS60") << QString() << true;
}

void TestProgram::firstWindow()
{
    QFETCH(bool, mainFlag);
    QFETCH(QString, chip);
    QFETCH(QString, mainTitle);
    QFETCH(bool, selectionShown);

    S_Config config;
    config.main = mainFlag;
    config.chip = chip;
    // The unique_ptr owns the first window and deletes it at the end of each row.
    std::unique_ptr<QWidget> first(openFirstWindow(config));
    QVERIFY(first->isVisible());
    // The first window is a MainWindow exactly when the main flag is set.
    QCOMPARE(qobject_cast<MainWindow*>(first.get()) != nullptr, mainFlag);

    // The chip check runs 10 ms after construction.
    if (mainFlag && mainTitle.isEmpty())
        QTRY_VERIFY(!first->isVisible());
    else
        QTest::qWait(100);

    // Only visible windows are counted, so a main window that hid itself after a failed chip check
    // is not counted.
    QStringList visibleMains;
    int visibleLists = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!w->isVisible())
            continue;
        if (qobject_cast<MainWindow*>(w))
            visibleMains << w->windowTitle();
        if (qobject_cast<ListWidget*>(w))
            ++visibleLists;
    }
    QCOMPARE(visibleMains, mainTitle.isEmpty() ? QStringList() : QStringList{mainTitle});
    QCOMPARE(visibleLists, selectionShown ? 1 : 0);

    // The windows opened during the row are deleted so that the next row starts with none. The
    // first window is left to its unique_ptr, so it is not deleted twice.
    for (QWidget* w : windows) {
        if (w != first.get() && (qobject_cast<MainWindow*>(w) || qobject_cast<ListWidget*>(w)))
            delete w;
    }
}

void TestProgram::startWithoutDatabase_data()
{
    QTest::addColumn<bool>("mainFlag");
    QTest::newRow("chip selection first") << false;
    QTest::newRow("main window first") << true;
}

void TestProgram::startWithoutDatabase()
{
    QFETCH(bool, mainFlag);

    // The shared database is saved as bytes so it can be put back after the file is removed.
    const QByteArray intact = folder->readFile(QStringLiteral("data/zavix.db"));
    QVERIFY(QFile::remove(folder->databasePath()));
    // The answerer records each modal box, which is what answerer.seen() is checked against below.
    ModalAnswerer answerer;
    // The start as main() runs it.
    stampSoftwareVersion(QStringLiteral("V2.68"));
    S_Config config;
    config.main = mainFlag;
    config.chip = QStringLiteral("ZS30");
    std::unique_ptr<QWidget> first(openFirstWindow(config));
    // A main window finds no chip and hands over to the chip selection, which tells why.
    QTRY_COMPARE(answerer.seen().size(), 1);
    // Whether the database file was recreated is checked before it is written back. Checking
    // afterwards would always find it.
    const bool created = QFile::exists(folder->databasePath());
    // The database is restored before any QCOMPARE, so a failing compare cannot leave later tests
    // without it.
    QVERIFY(folder->writeFile(QStringLiteral("data/zavix.db"), intact));

    QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("The database %1 is missing or cannot be opened.")
                                               .arg(QDir::toNativeSeparators(folder->databasePath())));
    // Opening the first window must not create an empty database in place of the missing one.
    QVERIFY(!created);
    int visibleLists = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (qobject_cast<ListWidget*>(w) && w->isVisible())
            ++visibleLists;
    }
    // In both rows, exactly one chip selection list is visible at the end.
    QCOMPARE(visibleLists, 1);
    for (QWidget* w : windows) {
        if (w != first.get() && (qobject_cast<MainWindow*>(w) || qobject_cast<ListWidget*>(w)))
            delete w;
    }
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
