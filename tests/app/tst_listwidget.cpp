/*
 * Tests the chip selection window against one database, which is built once for the whole run from
 * base.sql and a chip fixture and shared through the folder member. Helpers read a model's column
 * texts and headers, find visible main windows, and fingerprint the data folder so a test can show
 * that failed opens leave its files untouched. cleanup() deletes every main window after each
 * test, so visibleMainWindows() sees only windows that the current test opened. Tests that break
 * the database put it back, because later tests and rows expect it intact.
 */
#include "appfolder.h"
#include "configmanager.h"
#include "findpushbutton.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "serialmanager.h"
#include "testappfolder.h"
#include "warningrecorder.h"
#include "zavixresources.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Returns the display text of one column, top row first; an empty model gives an empty list.
QStringList column(const QStandardItemModel* model, int col)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, col).data().toString();
    return texts;
}

QStringList headers(const QStandardItemModel* model)
{
    QStringList texts;
    for (int col = 0; col < model->columnCount(); ++col)
        texts << model->headerData(col, Qt::Horizontal).toString();
    return texts;
}

// Hidden main windows are skipped, so a window that was opened and then hidden does not count.
QList<MainWindow*> visibleMainWindows()
{
    QList<MainWindow*> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (auto* main = qobject_cast<MainWindow*>(w); main && main->isVisible())
            found << main;
    }
    return found;
}

void deleteMainWindows()
{
    // A main window takes other top-level widgets with it (its menus): keep guarded pointers.
    QList<QPointer<QWidget>> mains;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (qobject_cast<MainWindow*>(w))
            mains << w;
    }
    // Deleting one main window can destroy another entry in the list; its QPointer is then null,
    // and deleting null does nothing.
    for (const QPointer<QWidget>& w : qAsConst(mains))
        delete w.data();
}

// What lies in <folder>/data: each entry with its size and the digest of its bytes.
QStringList dataFolder(const QString& folder)
{
    const QDir data(folder + QStringLiteral("/data"));
    if (!data.exists())
        return {QStringLiteral("<no data folder>")};
    QStringList entries;
    // Hidden entries are listed too, so any hidden file that appears beside the database also
    // changes the result.
    const QFileInfoList infos = data.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& info : infos) {
        QFile file(info.filePath());
        // An entry that cannot be read is hashed as empty bytes, so the listing still completes
        // and still shows its size.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Each line reads "name size sha1-hex", which makes a change to any file's name, length or
        // content visible.
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.fileName())
                       .arg(info.size())
                       .arg(QString::fromLatin1(
                           QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    }
    return entries;
}

} // namespace

class TestListWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { deleteMainWindows(); }

    void window();
    void filters_data();
    void filters();
    void rowTexts();
    void nextWithoutSelection();
    void filterClearsSelection();
    void opensChip_data();
    void opensChip();
    void cancelHides();
    void databaseFailureLeavesTableEmpty();
    void unusableDatabaseIsNamed_data();
    void unusableDatabaseIsNamed();

private:
    // Created in initTestCase and shared by every test, so each change a test makes to its files
    // must be undone before the next test.
    std::unique_ptr<TestAppFolder> folder;
};

void TestListWidget::initTestCase()
{
    initZavixResources();
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/shellchips.sql")}));
    // No update server to look for: the main windows' network checks end at once, offline.
    QVERIFY(folder->writeFile(QStringLiteral("server.ini"), "[server]\nlanHost=\npublicPingHost=\n"));
    // Called only after the database and server.ini are written, so the first use of the instance
    // happens with this folder in place.
    ConfigManager::instance();
}

void TestListWidget::cleanupTestCase()
{
    SerialManager::instance()->shutdown(3000);
}

void TestListWidget::window()
{
    ListWidget list;
    QCOMPARE(list.windowTitle(), QStringLiteral("ZAVIX (ZAVIX)"));
    // The window opens at a fixed 768x448 size hint.
    QCOMPARE(list.sizeHint(), QSize(768, 448));
    QVERIFY(!list.windowIcon().isNull());
    QCOMPARE(headers(list.chipModel()),
             (QStringList{" Part Number", " Function", " Band", " Modulation", " Data Rate", " Package"}));
    const Qt::WindowFlags flags = list.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QTableView* table = list.tableView();
    QVERIFY(!table->horizontalHeader()->sectionsClickable());
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!table->verticalHeader()->isVisible());

    // The keyboard starts in the table on the first chip: Down moves on to the second.
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    // After showing, focus is already in the table with exactly the first row selected.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
    QCOMPARE(table->selectionModel()->selectedRows(0).size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows(0).first().row(), 0);
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->selectionModel()->selectedRows(0).first().row(), 1);
}

void TestListWidget::filters_data()
{
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QStringList>("partNumbers");

    // Ascending chip id; the disabled receiver never shows; the unknown kind only under "All".
    QTest::newRow("All") << QStringLiteral("All") << QStringList{"ZS20", "ZS30", "ZS35", "ZS40", "ZS50"};
    QTest::newRow("TRx") << QStringLiteral("TRx") << QStringList{"ZS20", "ZS30"};
    QTest::newRow("Tx") << QStringLiteral("Tx") << QStringList{"ZS35", "ZS40"};
    // A filter with no matching chips leaves the table empty rather than showing an error.
    QTest::newRow("Rx: nothing matches") << QStringLiteral("Rx") << QStringList();
}

void TestListWidget::filters()
{
    QFETCH(QString, buttonText);
    QFETCH(QStringList, partNumbers);

    ListWidget list;
    // Start from another filter so the click has to replace the rows, not append to them.
    list.fill(buttonText == QLatin1String("TRx") ? 2 : 1);
    QPushButton* b = findPushButton(&list, buttonText);
    QVERIFY(b);
    b->click();
    QCOMPARE(column(list.chipModel(), 0), partNumbers);
    QCOMPARE(list.chipModel()->columnCount(), 6);
    QCOMPARE(headers(list.chipModel()).first(), QStringLiteral(" Part Number"));
}

void TestListWidget::rowTexts()
{
    ListWidget list;
    QStandardItemModel* model = list.chipModel();
    QStringList row;
    // Row 1 is the second chip by ascending id, ZS30 in the "All" list.
    for (int col = 0; col < 6; ++col)
        row << model->index(1, col).data().toString();
    QCOMPARE(row, (QStringList{"ZS30", "TRx", "915M", "GFSK", "250k", "QFN24"}));
}

void TestListWidget::nextWithoutSelection()
{
    ListWidget list;
    list.show();
    list.tableView()->clearSelection();
    ModalAnswerer answerer;
    // Next with no selection shows a single "Tips" box with only OK, and opens no main window.
    findPushButton(&list, QStringLiteral("Next"))->click();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Please select a chip"));
    QCOMPARE(answerer.seen().first().buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(list.isVisible());
    QVERIFY(visibleMainWindows().isEmpty());
}

void TestListWidget::filterClearsSelection()
{
    ListWidget list;
    list.show();
    // A row selected before the filter click must not survive it; Next afterwards behaves as if
    // nothing were selected.
    list.tableView()->selectRow(1);
    QVERIFY(list.tableView()->selectionModel()->hasSelection());
    findPushButton(&list, QStringLiteral("TRx"))->click();
    QVERIFY(!list.tableView()->selectionModel()->hasSelection());

    ModalAnswerer answerer;
    findPushButton(&list, QStringLiteral("Next"))->click();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Please select a chip"));
    QVERIFY(visibleMainWindows().isEmpty());
}

void TestListWidget::opensChip_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("title");

    // Rows index the "All" list: row 2 is ZS35, row 1 is ZS30.
    QTest::newRow("Next on the selected row") << "next" << 2 << 0 << QStringLiteral("ZAVIX (ZS35)");
    QTest::newRow("double click on a later cell") << "double click" << 1 << 4 << QStringLiteral("ZAVIX (ZS30)");
    // From the first chip, selected at start with the keyboard in the table.
    QTest::newRow("arrow keys and Return") << "Return" << 2 << 0 << QStringLiteral("ZAVIX (ZS35)");
    QTest::newRow("arrow keys and Enter") << "Enter" << 1 << 0 << QStringLiteral("ZAVIX (ZS30)");
}

void TestListWidget::opensChip()
{
    QFETCH(QString, via);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, title);

    // The window is created on the heap and tracked by a QPointer, so the test can tell whether
    // opening a chip deleted it.
    auto* list = new ListWidget;
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QPointer<ListWidget> guard(list);
    if (via == QLatin1String("Return") || via == QLatin1String("Enter")) {
        QWidget* keyboard = QApplication::focusWidget();
        QVERIFY(keyboard);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(keyboard, Qt::Key_Down);
        QTest::keyClick(keyboard, via == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Enter);
    } else if (via == QLatin1String("double click")) {
        QTableView* table = list->tableView();
        const QRect cell = table->visualRect(list->chipModel()->index(row, col));
        // A real double click is a press/release followed by the double-click event.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Column 4 is used so that a cell other than the part number also opens the chip.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    } else {
        list->tableView()->selectRow(row);
        findPushButton(list, QStringLiteral("Next"))->click();
    }
    const QList<MainWindow*> mains = visibleMainWindows();
    QCOMPARE(mains.size(), 1);
    QCOMPARE(mains.first()->windowTitle(), title);
    // The selection window only hides; it is not deleted.
    QVERIFY(guard);
    QVERIFY(!list->isVisible());
    // The main window remembered its chip in the settings file.
    QVERIFY(folder->readFile(QStringLiteral("data/config.xml"))
                .contains("<chip name=\"show\">" + title.mid(7, 4).toUtf8()));
    delete list;
}

void TestListWidget::cancelHides()
{
    auto* list = new ListWidget;
    QPointer<ListWidget> guard(list);
    list->show();
    findPushButton(list, QStringLiteral("Cancel"))->click();
    // Lets queued events run before the test checks that the window still exists and is hidden.
    QCoreApplication::processEvents();
    QVERIFY(guard);
    QVERIFY(!list->isVisible());
    QVERIFY(visibleMainWindows().isEmpty());
    delete list;
}

void TestListWidget::databaseFailureLeavesTableEmpty()
{
    // Renaming the chip table makes loading fail; it is renamed back at the end so the shared
    // database is whole again.
    QVERIFY(folder->runSql(QStringLiteral("ALTER TABLE \"chipsTable\" RENAME TO \"gone\";")));
    ModalAnswerer answerer;
    ListWidget list;
    QCOMPARE(list.chipModel()->rowCount(), 0);
    // Even with no rows, all six columns are still present.
    QCOMPARE(list.chipModel()->columnCount(), 6);
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.seen().first().text.contains(QStringLiteral("is not a ZAVIX database")));
    QVERIFY(folder->runSql(QStringLiteral("ALTER TABLE \"gone\" RENAME TO \"chipsTable\";")));
}

void TestListWidget::unusableDatabaseIsNamed_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // %1: the database path

    const QString notOurs = QStringLiteral("%1 is not a ZAVIX database or is damaged.");
    const QString missing = QStringLiteral("The database %1 is missing or cannot be opened.");
    QTest::newRow("zero bytes") << "empty" << notOurs;
    QTest::newRow("cut inside the header") << "header" << notOurs;
    QTest::newRow("cut after the first pages") << "pages" << notOurs;
    QTest::newRow("another program's database") << "foreign" << notOurs;
    QTest::newRow("no file") << "noFile" << missing;
    QTest::newRow("no data folder") << "noFolder" << missing;
}

void TestListWidget::unusableDatabaseIsNamed()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);

    const QByteArray intact = folder->readFile(QStringLiteral("data/zavix.db"));
    QVERIFY(!intact.isEmpty());
    // The next tests need the intact file and folder back, however this row ends.
    struct Restore
    {
        TestAppFolder* folder;
        QByteArray bytes;
        // Runs on every exit from this row, including an early return from a failed QVERIFY: it
        // points the application back at the shared folder and rewrites the saved bytes, which
        // also recreates a removed file.
        ~Restore()
        {
            setAppFolder(folder->path());
            folder->writeFile(QStringLiteral("data/zavix.db"), bytes);
        }
    } restore{folder.get(), intact};

    QTemporaryDir bare; // an application folder without data/
    QString app = folder->path();
    // An SQLite file stores its page size big-endian in bytes 16 and 17, so 0x10 0x00 gives 4096.
    const int pageSize = (quint8(intact.at(16)) << 8) | quint8(intact.at(17));
    if (fault == QLatin1String("empty")) {
        QVERIFY(folder->writeFile(QStringLiteral("data/zavix.db"), QByteArray()));
    } else if (fault == QLatin1String("header")) {
        // Fifty bytes is shorter than SQLite's 100-byte header.
        QVERIFY(folder->writeFile(QStringLiteral("data/zavix.db"), intact.left(50)));
    } else if (fault == QLatin1String("pages")) {
        // The first two pages survive, the list of tables among them; the other tables' pages do not.
        QVERIFY(intact.size() > 2 * pageSize);
        QVERIFY(folder->writeFile(QStringLiteral("data/zavix.db"), intact.left(2 * pageSize)));
    } else if (fault == QLatin1String("foreign")) {
        // The file at the database path is replaced by one that holds only a notes table, so it
        // opens as SQLite but has none of the expected tables.
        QVERIFY(QFile::remove(folder->databasePath()));
        QVERIFY(folder->runSql(QStringLiteral("CREATE TABLE \"notes\" (\"text\" TEXT);"
                                              "INSERT INTO \"notes\" VALUES ('kept');")));
    } else if (fault == QLatin1String("noFile")) {
        QVERIFY(QFile::remove(folder->databasePath()));
    } else {
        QVERIFY(bare.isValid());
        app = bare.path();
        // Points the application at a folder with no data/ inside; Restore points it back.
        setAppFolder(app);
    }
    // The fingerprint taken here is compared at the end to show that neither failed open created
    // or changed any file.
    const QStringList before = dataFolder(app);
    // The expected message shows the path with the platform's native separators.
    const QString path = QDir::toNativeSeparators(app + QStringLiteral("/data/zavix.db"));

    WarningRecorder warnings;
    ModalAnswerer answerer;
    ListWidget list;
    QCOMPARE(list.chipModel()->rowCount(), 0);
    // A reload opens the database again: the failed connection of the first is gone.
    findPushButton(&list, QStringLiteral("All"))->click();
    QCOMPARE(list.chipModel()->rowCount(), 0);

    // Two boxes are expected, one from construction and one from the "All" reload, each naming the
    // same path.
    QCOMPARE(answerer.seen().size(), 2);
    for (const ModalAnswerer::Seen& box : answerer.seen()) {
        QCOMPARE(box.title, QStringLiteral("Tips"));
        QCOMPARE(box.text, message.arg(path));
        QVERIFY(box.warningIcon);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    }
    QCOMPARE(dataFolder(app), before);
    // Opening the database a second time must not reuse a connection name that is still
    // registered.
    QCOMPARE(warnings.containing(QStringLiteral("duplicate connection name")), QStringList());
}

QTEST_MAIN(TestListWidget)
#include "tst_listwidget.moc"
