// The settings windows of the FM deviation and self tests on their shared base: the items with
// their exact labels and restored values, the default rows written once per chip in their order,
// what Save, Ok and Cancel store.
#include "dbmanager.h"
#include "deviationconfigdialog.h"
#include "edititem.h"
#include "selfconfigdialog.h"
#include "testappfolder.h"
#include "testtablestore.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Chip id for every row and dialog in these tests; storedRows reads back only this chip's rows.
constexpr int kCid = 103;

// Labels are compared character for character, so the run of blanks must be exact: spaced(" Work",
// 5, "Mode :") gives " Work" + five blanks + "Mode :".
QString spaced(const QString& left, int blanks, const QString& right)
{
    return left + QString(blanks, QLatin1Char(' ')) + right;
}

// Every stored row of the chip as "eid:enable,data,dataString", in the order written.
QStringList storedRows()
{
    QVector<S_TestTable> rows;
    {
        // The manager lives only in this block, so it is gone before the texts are built and
        // before the next call creates its own.
        DbManager db;
        db.findTestTable(rows, kCid, -1);
    }
    QStringList texts;
    // For eid 0xFBF6, enable 1, data 2 and dataString "MHz" this gives "FBF6:1,2,MHz"; an empty
    // dataString leaves the text ending in a comma, as in "FBE0:1,0,".
    for (const S_TestTable& r : rows)
        texts.append(QString::asprintf("%04X:%d,%d,", uint(r.eid), r.enable, r.data) + r.dataString);
    return texts;
}

// An item as "label|shown text|check box" (check box: "-" none, "0" unchecked, "1" checked).
QString shown(const EditItem* item)
{
    // Items without a check box show "-", so the checked state of those items is never compared.
    const QString check = !item->isCheckable() ? QStringLiteral("-") : (item->isChecked() ? "1" : "0");
    return item->name() + QLatin1Char('|') + item->text() + QLatin1Char('|') + check;
}

QStringList shownItems(const TestConfigDialog& dialog)
{
    QStringList texts;
    // items() is a QMap, so the texts come out in ascending eid order, not in the order the dialog
    // lays the items out.
    for (const EditItem* item : dialog.items())
        texts.append(shown(item));
    return texts;
}

// Returns the first child button whose text matches exactly, or nullptr when there is none.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

S_ChipsTable chip()
{
    S_ChipsTable c;
    c.cid = kCid;
    c.name = QStringLiteral("ZX103");
    return c;
}

// Shared by the three work-mode items and the six delay items of the FM form.
const QString kFmWork = spaced(" Work", 5, "Mode :");
const QString kFmDelay = spaced(" Delay", 6, "Ms :");

} // namespace

class TstTestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void deviationFirstFormWritesDefaultsBehindIt();
    void deviationSaveStoresChoices();
    void deviationMarkerPresentRowMissing();
    void selfFirstFormShowsStoredDefaults();
    void selfOkStoresAndOtherTabStoresNothing();
    void cancelStoresNothing_data();
    void cancelStoresNothing();

private:
    // Built once in initTestCase and kept for every test function; init only empties the table.
    std::unique_ptr<TestAppFolder> folder;
};

void TstTestSettings::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/benchpage.sql")}));
}

void TstTestSettings::init()
{
    // Runs before each test, so each test's first dialog finds no stored rows for the chip.
    QVERIFY(folder->runSql(QStringLiteral("DELETE FROM \"testTable\"")));
}

void TstTestSettings::deviationFirstFormWritesDefaultsBehindIt()
{
    QStringList firstForm;
    {
        // Scoped so the first dialog is destroyed before the rows are read, and the second dialog
        // is a new construction.
        DeviationConfigDialog dialog(chip(), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("FM Deviation Config"));
        firstForm = shownItems(dialog);
    }
    // The first form shows the items' own defaults, unchecked.
    const QStringList expectedFirst{"Condition Count|1|-",
                                    kFmWork + "|IDLE|0",
                                    kFmDelay + "|100|0",
                                    kFmDelay + "|100|0",
                                    kFmWork + "|IDLE|0",
                                    kFmDelay + "|100|0",
                                    kFmDelay + "|100|0",
                                    spaced("Neg Freq", 5, "Unit:") + "|MHz|-",
                                    kFmWork + "|IDLE|0",
                                    kFmDelay + "|100|0",
                                    kFmDelay + "|100|0",
                                    spaced("Pos Freq", 5, "Unit:") + "|MHz|-",
                                    spaced("Calc Deviation", 7, "Unit:") + "|KHz|-"};
    QCOMPARE(firstForm, expectedFirst);
    // The rows appear in ascending eid order, each enabled; unit items keep their text in
    // dataString with data as the option index (MHz is 2, KHz is 1).
    QCOMPARE(storedRows(), (QStringList{"FBE0:1,0,", "FBF0:1,0,", "FBF1:1,100,", "FBF2:1,100,", "FBF3:1,0,",
                                        "FBF4:1,100,", "FBF5:1,100,", "FBF6:1,2,MHz", "FBF7:1,0,",
                                        "FBF8:1,100,", "FBF9:1,100,", "FBFA:1,2,MHz", "FBFB:1,1,KHz"}));

    // The next form shows the stored rows: every check box checked; nothing more is written.
    DeviationConfigDialog second(chip(), nullptr);
    // Replacing "|0" with "|1" flips only the trailing check field: "|100|0" becomes "|100|1",
    // while "|IDLE|-" has no "|0" and stays as it is.
    QStringList expectedSecond = expectedFirst;
    for (QString& text : expectedSecond)
        text.replace(QStringLiteral("|0"), QStringLiteral("|1"));
    QCOMPARE(shownItems(second), expectedSecond);
    // Still 13, so a dialog that finds its rows writes no new ones.
    QCOMPARE(storedRows().size(), 13);
}

void TstTestSettings::deviationSaveStoresChoices()
{
    {
        // Constructed only to write the defaults, so the dialog below starts from stored rows.
        DeviationConfigDialog defaults(chip(), nullptr);
    }
    DeviationConfigDialog dialog(chip(), nullptr);
    const QMap<int, EditItem*> items = dialog.items();
    // Text "3" is stored as data 2 with "3" in dataString, the option index beside its text.
    items.value(0xFBE0)->setText(QStringLiteral("3"));
    items.value(0xFBF6)->setText(QStringLiteral("Hz"));
    // An unchecked item is stored with enable 0 but keeps its value: this gives "FBF2:0,250,250".
    items.value(0xFBF2)->setChecked(false);
    items.value(0xFBF2)->setText(QStringLiteral("250"));
    // open() shows the dialog without blocking, so the click below can run; after Save the result
    // is Accepted and the dialog is hidden.
    dialog.open();
    button(dialog, QStringLiteral("Save"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    const QStringList rows = storedRows();
    QVERIFY(rows.contains(QStringLiteral("FBE0:1,2,3")));
    QVERIFY(rows.contains(QStringLiteral("FBF6:1,0,Hz")));
    // The two delays of the chain's start are distinct rows; unchecking keeps the value.
    QVERIFY(rows.contains(QStringLiteral("FBF1:1,100,100")));
    QVERIFY(rows.contains(QStringLiteral("FBF2:0,250,250")));
    // Save rewrites the existing 13 rows instead of adding to them.
    QCOMPARE(rows.size(), 13);
}

void TstTestSettings::deviationMarkerPresentRowMissing()
{
    S_TestTable marker;
    marker.cid = kCid;
    marker.eid = 0xFBE0;
    marker.enable = 1;
    marker.data = 1;
    // Only the condition-count row is stored, with data 1; its presence stops the dialog from
    // writing the other defaults.
    TestTableStore::save(marker);
    DeviationConfigDialog dialog(chip(), nullptr);
    QCOMPARE(storedRows(), QStringList{"FBE0:1,1,"});
    // An item with no stored row shows its own default, unchecked.
    QCOMPARE(shown(dialog.items().value(0xFBF4)), kFmDelay + "|100|0");
    QCOMPARE(dialog.items().value(0xFBE0)->text(), QStringLiteral("2"));
    // Called directly, without opening the dialog; the missing rows are written here.
    dialog.onClickedSaveBtn();
    QVERIFY(storedRows().contains(QStringLiteral("FBF4:0,100,100")));
    // A unit item has no check box: stored with enable 1.
    QVERIFY(storedRows().contains(QStringLiteral("FBFB:1,1,KHz")));
}

void TstTestSettings::selfFirstFormShowsStoredDefaults()
{
    // With tab 0 the constructor writes nine defaults, and FFF5 comes before FFF4, so the write
    // order differs from the eid order of shownItems.
    SelfConfigDialog dialog(0, chip(), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Self Test Config"));
    QCOMPARE(storedRows(), (QStringList{"FFF0:1,0,", "FFF1:1,0,", "FFF2:0,100,", "FFF3:0,100,", "FFF5:1,100,",
                                        "FFF4:1,0,", "FFF6:1,2,MHz", "FFF7:1,0,dBm", "FFF8:0,1,mA"}));
    QCOMPARE(shownItems(dialog),
             (QStringList{"Condition Count|1|-", spaced(" Work", 6, "Mode :") + "|IDLE|1",
                          spaced(" Delay", 7, "Ms :") + "|100|0", spaced(" Delay", 6, "Ms  :") + "|100|0",
                          " Mode  :|Tx Carrier|-", spaced(" Delay", 6, "Ms  :") + "|100|1",
                          spaced(" Freq", 7, "Unit:") + "|MHz|1", spaced(" Power", 6, "Unit:") + "|dBm|1",
                          spaced(" Current", 4, "Unit:") + "|mA|0"}));
}

void TstTestSettings::selfOkStoresAndOtherTabStoresNothing()
{
    {
        // Tab 1 has no items; Ok still accepts, and no rows are written for it.
        SelfConfigDialog other(1, chip(), nullptr);
        QVERIFY(other.items().isEmpty());
        other.open();
        button(other, QStringLiteral("Ok"))->click();
        QCOMPARE(other.result(), int(QDialog::Accepted));
        QCOMPARE(storedRows(), QStringList());
    }
    SelfConfigDialog dialog(0, chip(), nullptr);
    dialog.items().value(0xFFF0)->setText(QStringLiteral("3"));
    dialog.items().value(0xFFF4)->setText(QStringLiteral("Rx"));
    dialog.items().value(0xFFF8)->setChecked(true);
    dialog.open();
    button(dialog, QStringLiteral("Ok"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QStringList rows = storedRows();
    // After Ok, FFF0 and FFF4 are stored with enable 49; the "Rx" choice gives FFF4 data 1.
    QVERIFY(rows.contains(QStringLiteral("FFF0:49,2,3")));
    QVERIFY(rows.contains(QStringLiteral("FFF4:49,1,Rx")));
    QVERIFY(rows.contains(QStringLiteral("FFF8:1,1,mA")));
    // Nine rows, the same count the constructor wrote, so Ok updates them in place.
    QCOMPARE(rows.size(), 9);
    // Stored index 2 comes back as the third option.
    SelfConfigDialog again(0, chip(), nullptr);
    // Read back as data 2, which selects the option whose text is "3".
    QCOMPARE(again.items().value(0xFFF0)->text(), QStringLiteral("3"));
}

void TstTestSettings::cancelStoresNothing_data()
{
    QTest::addColumn<bool>("deviation");
    QTest::newRow("FM deviation") << true;
    QTest::newRow("self") << false;
}

void TstTestSettings::cancelStoresNothing()
{
    QFETCH(bool, deviation);
    std::unique_ptr<TestConfigDialog> dialog;
    if (deviation) {
        {
            // The deviation dialog needs a first construction to write its defaults; the self
            // dialog writes its own in the constructor, so both cases start from stored rows.
            DeviationConfigDialog defaults(chip(), nullptr);
        }
        dialog = std::make_unique<DeviationConfigDialog>(chip(), nullptr);
    } else {
        dialog = std::make_unique<SelfConfigDialog>(0, chip(), nullptr);
    }
    const QStringList before = storedRows();
    for (EditItem* item : dialog->items()) {
        // Option items (count() > 0) get "0" and others "7", and every check box is toggled, so
        // any store on Cancel would change the rows compared below.
        item->setText(item->count() > 0 ? QStringLiteral("0") : QStringLiteral("7"));
        item->setChecked(!item->isChecked());
    }
    dialog->open();
    button(*dialog, QStringLiteral("Cancel"))->click();
    // Rejected, and the stored rows must equal the snapshot taken before the edits.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(storedRows(), before);
}

QTEST_MAIN(TstTestSettings)
#include "tst_testsettings.moc"
