// The power test's settings window and what the power test window does without any instrument:
// default rows, restore and save of the items, the rules tab rebuilt from the stored count, and
// the checks that refuse a run before its first point.
#include "dbmanager.h"
#include "edititem.h"
#include "powerconfigdialog.h"
#include "powertestdialog.h"
#include "progressbutton.h"
#include "scriptedprompter.h"
#include "testappfolder.h"
#include "testtablerow.h"
#include "testtablestore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// "text|checked" of an item, as the window shows it.
QString shown(const QMap<int, EditItem*>& items, int eid)
{
    // QMap::value yields a null pointer for an eid with no item, so a missing item compares as
    // "<missing>" and the test fails readably instead of crashing.
    EditItem* item = items.value(eid);
    if (!item)
        return QStringLiteral("<missing>");
    // Checkable items get "|on" or "|off" after their text, such as "100|on" for a checked delay
    // of 100; other items, like 0xFEF5, show their text alone.
    return item->text() + (item->isCheckable() ? (item->isChecked() ? "|on" : "|off") : "");
}

// Matches the label exactly and returns the first such button, or null when no child push button
// has that text.
QPushButton* button(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Writes one test-table row for a chip; text defaults to empty, which most rows here use.
void store(int cid, int eid, int enable, int data, const QString& text = QString())
{
    TestTableStore::save(testTableRow(cid, eid, enable, data, text));
}

// Collects the text of each message box the prompter was asked to show, in the order asked, so a
// test can compare them as a list.
QStringList boxTexts(const ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const ScriptedPrompter::BoxAsk& ask : prompter.boxAsks)
        texts.append(ask.text);
    return texts;
}

} // namespace

// Each test gets a fresh ScriptedPrompter and a chip id of its own, so rows stored by one test
// never reach another, while the database folder is built once for the whole run.
class TstPowerSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { prompter.reset(); }

    void firstOpeningWritesDefaults();
    void markerWithoutRowShowsItemDefault();
    void saveStoresEveryItem();
    void cancelStoresNothing();
    void configRebuildsRulesTab();
    void ruleCellsKeepTheirBase();
    void checksRefuseTheRun_data();
    void checksRefuseTheRun();

private:
    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<ScriptedPrompter> prompter;
    // init() increments this before every test and every data row, so the first test uses chip 201
    // and the rows of checksRefuseTheRun use separate chips.
    int nextCid = 200;
};

void TstPowerSettings::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabase());
}

void TstPowerSettings::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    ++nextCid; // every test on a chip of its own
}

// Opening the settings window for a chip with no rows stores a default row for each of the eleven
// items.
void TstPowerSettings::firstOpeningWritesDefaults()
{
    PowerConfigDialog dialog(chipWithId(nextCid), nullptr);
    QVector<S_TestTable> rows;
    {
        DbManager db;
        QVERIFY(db.findTestTable(rows, nextCid, -1));
    }
    QStringList stored;
    // Each row becomes "EID:enable:data:text"; eid 0xFEF7 with enable 1, data 2 and text MHz gives
    // "FEF7:1:2:MHz". Sorting makes the check independent of the order rows come back in.
    for (const S_TestTable& r : rows)
        stored.append(QString::asprintf("%04X:%d:%d:", r.eid, r.enable, r.data) + r.dataString);
    stored.sort();
    QCOMPARE(stored, (QStringList{"FEE0:1:1:", "FEF0:1:0:", "FEF1:0:100:", "FEF2:0:0:", "FEF3:0:100:",
                                  "FEF4:0:100:", "FEF5:1:0:", "FEF6:1:100:", "FEF7:1:2:MHz", "FEF8:1:0:dBm",
                                  "FEF9:0:1:mA"}));
    const QMap<int, EditItem*> items = dialog.items();
    QCOMPARE(items.size(), 11);
    // The count item shows its stored data plus one: default data 1 shows "2", and data 7 shows
    // "8" further down.
    QCOMPARE(shown(items, 0xFEE0), QStringLiteral("2"));
    QCOMPARE(shown(items, 0xFEF0), QStringLiteral("IDLE|on"));
    QCOMPARE(shown(items, 0xFEF1), QStringLiteral("100|off"));
    QCOMPARE(shown(items, 0xFEF2), QStringLiteral("Start Once Set|off"));
    QCOMPARE(shown(items, 0xFEF3), QStringLiteral("100|off"));
    QCOMPARE(shown(items, 0xFEF4), QStringLiteral("100|off"));
    QCOMPARE(shown(items, 0xFEF5), QStringLiteral("Tx Carrier"));
    QCOMPARE(shown(items, 0xFEF6), QStringLiteral("100|on"));
    QCOMPARE(shown(items, 0xFEF7), QStringLiteral("MHz|on"));
    QCOMPARE(shown(items, 0xFEF8), QStringLiteral("dBm|on"));
    QCOMPARE(shown(items, 0xFEF9), QStringLiteral("mA|off"));
    QCOMPARE(items.value(0xFEF6)->name(), QStringLiteral(" Delay        Ms :"));
    QCOMPARE(items.value(0xFEF2)->name(), QStringLiteral(" ZAVIX   Config :"));
}

void TstPowerSettings::markerWithoutRowShowsItemDefault()
{
    // Only the count row is stored here, so the delay item falls back to its built-in "500|off"
    // rather than the stored default of "100|on", and no missing row is written.
    store(nextCid, 0xFEE0, 49, 0);
    PowerConfigDialog dialog(chipWithId(nextCid), nullptr);
    QCOMPARE(shown(dialog.items(), 0xFEF6), QStringLiteral("500|off"));
    QCOMPARE(shown(dialog.items(), 0xFEE0), QStringLiteral("1"));
    S_TestTable row;
    QVERIFY(!TestTableStore::find(nextCid, 0xFEF6, row));
}

void TstPowerSettings::saveStoresEveryItem()
{
    {
        PowerConfigDialog dialog(chipWithId(nextCid), nullptr);
        const QMap<int, EditItem*> items = dialog.items();
        items.value(0xFEE0)->setCurrentIndex(7);
        items.value(0xFEF1)->setText(QStringLiteral("250"));
        items.value(0xFEF3)->setText(QStringLiteral("abc"));
        items.value(0xFEF6)->setChecked(false);
        items.value(0xFEF5)->setCurrentIndex(1);
        button(&dialog, QStringLiteral("Save"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    S_TestTable row;
    QVERIFY(TestTableStore::find(nextCid, 0xFEE0, row));
    QCOMPARE(row.data, 7);
    QCOMPARE(row.enable, 49);
    QVERIFY(TestTableStore::find(nextCid, 0xFEF1, row));
    QCOMPARE(row.data, 250);
    QCOMPARE(row.dataString, QStringLiteral("250"));
    // The text "abc" is not a number, so it is stored as data 0.
    QVERIFY(TestTableStore::find(nextCid, 0xFEF3, row));
    QCOMPARE(row.data, 0);
    QVERIFY(TestTableStore::find(nextCid, 0xFEF6, row));
    QCOMPARE(row.enable, 0);
    QCOMPARE(row.data, 100);
    // Items without a check box, the count and 0xFEF5, are stored with enable 49; the selected
    // index goes to data and the selected text to dataString, here 1 and "Rx".
    QVERIFY(TestTableStore::find(nextCid, 0xFEF5, row));
    QCOMPARE(row.enable, 49);
    QCOMPARE(row.data, 1);
    QCOMPARE(row.dataString, QStringLiteral("Rx"));

    // Reopened, the items show what was stored.
    PowerConfigDialog again(chipWithId(nextCid), nullptr);
    QCOMPARE(shown(again.items(), 0xFEE0), QStringLiteral("8"));
    QCOMPARE(shown(again.items(), 0xFEF6), QStringLiteral("100|off"));
    QCOMPARE(shown(again.items(), 0xFEF5), QStringLiteral("Rx"));
}

void TstPowerSettings::cancelStoresNothing()
{
    {
        PowerConfigDialog dialog(chipWithId(nextCid), nullptr);
        dialog.items().value(0xFEF1)->setText(QStringLiteral("999"));
        button(&dialog, QStringLiteral("Cancel"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    S_TestTable row;
    // The row still holds the default 100 written when the window opened, not the edited 999.
    QVERIFY(TestTableStore::find(nextCid, 0xFEF1, row));
    QCOMPARE(row.data, 100);
}

void TstPowerSettings::configRebuildsRulesTab()
{
    // A stored count of 2 builds three rule rows, with eids 0x10 apart starting at 0xFE00.
    store(nextCid, 0xFEE0, 49, 2);
    PowerTestDialog dialog(chipWithId(nextCid), TestInstruments{});
    QCOMPARE(dialog.ruleRows().keys(), (QList<int>{0xFE00, 0xFE10, 0xFE20}));
    dialog.tabWidget()->setCurrentIndex(PowerTestDialog::CustomTab);
    // The settings window lowers the count to 1 and saves.
    QTimer::singleShot(0, this, [] {
        auto* settings = qobject_cast<PowerConfigDialog*>(QApplication::activeModalWidget());
        QVERIFY(settings);
        settings->items().value(0xFEE0)->setCurrentIndex(0);
        button(settings, QStringLiteral("Save"))->click();
    });
    QPushButton* config = button(&dialog, QStringLiteral("Config"));
    QVERIFY(config);
    config->click();
    QCOMPARE(dialog.ruleRows().keys(), QList<int>{0xFE00});
    QCOMPARE(dialog.tabWidget()->currentIndex(), int(PowerTestDialog::CustomTab));
    QCOMPARE(dialog.tabWidget()->tabText(0), QStringLiteral("Power Rules Test"));
    // Counting EditItem children checks that the widgets of removed rows are gone, and not only
    // left out of ruleRows.
    QCOMPARE(dialog.findChildren<EditItem*>().size(), 5);

    // A stored count beyond eight rows builds eight.
    store(nextCid, 0xFEE0, 49, 12);
    PowerTestDialog many(chipWithId(nextCid), TestInstruments{});
    QCOMPARE(many.ruleRows().size(), 8);
}

// Rows stored at offsets 1, 3 and 5 from the rule base 0xFE00 fill the address, step and maximum
// cells. Address and maximum are shown in hex and step in decimal; minimum and value have no row
// and show their defaults.
void TstPowerSettings::ruleCellsKeepTheirBase()
{
    store(nextCid, 0xFEE0, 49, 0);
    store(nextCid, 0xFE01, 1, 0xAB);
    store(nextCid, 0xFE03, 1, 12);
    store(nextCid, 0xFE05, 1, 0x1FF);
    PowerTestDialog dialog(chipWithId(nextCid), TestInstruments{});
    const PowerTestDialog::RuleCells cells = dialog.ruleRows().value(0xFE00);
    QCOMPARE(cells.addr->text(), QStringLiteral("0xAB"));
    QCOMPARE(cells.step->text(), QStringLiteral("12"));
    QCOMPARE(cells.min->text(), QStringLiteral("0"));
    QCOMPARE(cells.max->text(), QStringLiteral("0x1FF"));
    QCOMPARE(cells.value->text(), QStringLiteral("0x00"));
}

// frequency sets the enable of both analyzer items 0xFEF7 and 0xFEF8, current sets the ammeter
// item 0xFEF9, and chipConfig sets 0xFEF2. With no instruments, only the first enabled check that
// fails gives a message, and the header lists only the enabled measurements.
void TstPowerSettings::checksRefuseTheRun_data()
{
    QTest::addColumn<bool>("frequency");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("chipConfig");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("header");
    QTest::newRow("analyzer") << true << true << true
                              << QStringList{"N9020A is not connect, please try again later!"}
                              << QStringList{"Reg00", "Freq(MHz)", "Power(dBm)", "I(mA)"};
    QTest::newRow("ammeter") << false << true << false
                             << QStringList{"Ammeter is not connect, please try again later!"}
                             << QStringList{"Reg00", "I(mA)"};
    QTest::newRow("board, only with the configuration step")
        << false << false << true << QStringList{"Serial is not connect, please try again later!"}
        << QStringList{"Reg00"};
}

void TstPowerSettings::checksRefuseTheRun()
{
    QFETCH(bool, frequency);
    QFETCH(bool, current);
    QFETCH(bool, chipConfig);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, header);
    store(nextCid, 0xFEE0, 49, 0);
    // The bool enable is stored as 0 or 1.
    store(nextCid, 0xFEF7, frequency, 2, "MHz");
    store(nextCid, 0xFEF8, frequency, 0, "dBm");
    store(nextCid, 0xFEF9, current, 1, "mA");
    store(nextCid, 0xFEF2, chipConfig, 0);
    PowerTestDialog dialog(chipWithId(nextCid), TestInstruments{});
    // The refusal comes before the first point, so the table stays empty, the button keeps "Start"
    // and the remaining time still reads "Calc...".
    dialog.startButton()->click();
    QCOMPARE(boxTexts(*prompter), messages);
    QStringList shownHeader;
    for (int c = 0; c < dialog.resultModel()->columnCount(); ++c)
        shownHeader.append(dialog.resultModel()->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(shownHeader, header);
    QCOMPARE(dialog.resultModel()->rowCount(), 0);
    QCOMPARE(dialog.startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(dialog.totalText(), QStringLiteral("2"));
    QCOMPARE(dialog.remainingTimeText(), QStringLiteral("Calc..."));
}

QTEST_MAIN(TstPowerSettings)
#include "tst_powersettings.moc"
