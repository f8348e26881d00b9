// The settings windows of the supply-voltage and sensitivity tests on a database file: the items
// each shows on a first opening and after its defaults were stored, the rows Save, Ok and Cancel
// leave behind, and how a chip with only some rows is treated.
#include "edititem.h"
#include "findpushbutton.h"
#include "sensitivityconfigdialog.h"
#include "testappfolder.h"
#include "testtablestore.h"
#include "voltmeterconfigdialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Each freshChip() takes the next id, starting at 501, so every test sees a chip with no stored
// rows.
int nextCid = 500;

// Only cid is set; the dialogs under test key their stored rows on it.
S_ChipsTable freshChip()
{
    S_ChipsTable chip;
    chip.cid = ++nextCid;
    return chip;
}

// "enable,data,dataString" of the stored row, "-" when there is none.
QString rowText(int cid, int eid)
{
    S_TestTable row;
    if (!TestTableStore::find(cid, eid, row))
        return QStringLiteral("-");
    return QStringLiteral("%1,%2,%3").arg(row.enable).arg(row.data).arg(row.dataString);
}

// One "eid=row" entry per eid from first to last inclusive, keyed in lower-case hex; 0xFDF0 to
// 0xFDFB gives twelve entries.
QStringList storedBlock(int cid, int first, int last)
{
    QStringList rows;
    for (int eid = first; eid <= last; ++eid)
        rows.append(QString::number(eid, 16) + QLatin1Char('=') + rowText(cid, eid));
    return rows;
}

// "name|text|checked|enabled" of an item, with its options after a further "|" when it has some.
QString itemText(const EditItem* item)
{
    // The check field is "-" for an item without a check box. The enabled field follows the combo
    // box in option mode and the line edit otherwise, printed as 1 or 0.
    QString text =
        QStringLiteral("%1|%2|%3|%4")
            .arg(item->name(), item->text())
            .arg(item->isCheckable() ? (item->isChecked() ? "on" : "off") : "-")
            .arg(item->isOptionMode() ? item->comboBox()->isEnabled() : item->lineEdit()->isEnabled());
    // Line-edit items list no options, so their text ends at the enabled field.
    QStringList options;
    for (int i = 0; i < item->count(); ++i)
        options.append(item->itemText(i));
    if (!options.isEmpty())
        text += QLatin1Char('|') + options.join(QLatin1Char(','));
    return text;
}

// Keys ascend, so the list follows eid order.
QStringList itemTexts(const TestConfigDialog& dialog)
{
    QStringList texts;
    const QMap<int, EditItem*> items = dialog.items();
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        texts.append(QString::number(it.key(), 16) + QLatin1Char('=') + itemText(it.value()));
    return texts;
}

// Stores one row for the given chip; a second save for the same cid and eid replaces it, as the
// reseeding in the tests shows.
void seed(int cid, int eid, int enable, int data, const QString& text = QString())
{
    S_TestTable row;
    row.cid = cid;
    row.eid = eid;
    row.enable = enable;
    row.data = data;
    row.dataString = text;
    TestTableStore::save(row);
}

// Rows that a first voltmeter opening writes, 0xFDF0 to 0xFDFB, in "eid=enable,data,dataString"
// form.
const QStringList kVoltmeterDefaultRows{"fdf0=1,0,IDLE", "fdf1=0,1000,ms", "fdf2=1,0,CH1",  "fdf3=0,1,",
                                        "fdf4=1,500,ms", "fdf5=1,0,",      "fdf6=0,100,ms", "fdf7=1,0,",
                                        "fdf8=1,100,ms", "fdf9=1,2,MHz",   "fdfa=1,0,dBm",  "fdfb=0,1,mA"};

// Rows that a first sensitivity opening writes: the two counts at 0xFCE0 and 0xFCE1 and twelve
// settings rows from 0xFCF0, all with empty text.
const QStringList kSensitivityDefaultRows{
    "fce0=1,1,", "fce1=1,1,",   "fcf0=1,0,", "fcf1=0,100,", "fcf2=0,100,", "fcf3=0,100,", "fcf4=0,100,",
    "fcf5=1,1,", "fcf6=0,100,", "fcf7=1,0,", "fcf8=1,0,",   "fcf9=1,0,",   "fcfa=1,0,",   "fcfb=1,0,"};

QStringList sensitivityBlock(int cid)
{
    // The eids 0xFCE2 to 0xFCEF between the counts and 0xFCF0 are not read.
    return storedBlock(cid, 0xFCE0, 0xFCE1) + storedBlock(cid, 0xFCF0, 0xFCFB);
}

} // namespace

// Each test builds its dialogs on a fresh chip within one shared database.
class TstSupplySensitivityConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void voltmeterFirstOpening();
    void voltmeterSaveStoresEveryItem();
    void voltmeterMarkerPresentWritesNothing();
    void voltmeterCancelStoresNothing();

    void sensitivityFirstOpeningUnchecked();
    void sensitivityOkStoresShownState();
    void sensitivityCancelKeepsDefaults();
    void sensitivityCountsAndTexts();
    void sensitivityMarkerPresentWritesNothing();

private:
    // Built once in initTestCase; tests are kept apart by chip id, not by database.
    TestAppFolder folder;
};

void TstSupplySensitivityConfig::initTestCase()
{
    QVERIFY(folder.buildDatabase());
}

void TstSupplySensitivityConfig::voltmeterFirstOpening()
{
    const S_ChipsTable chip = freshChip();
    // Constructing the dialog alone writes the defaults, before it is ever shown.
    VoltmeterConfigDialog dialog(chip, nullptr);
    QCOMPARE(storedBlock(chip.cid, 0xFDF0, 0xFDFB), kVoltmeterDefaultRows);
    // In the form below, an unchecked item has its editor disabled ("off|0") and a checked one
    // enabled. An item without a check box shows "-" and stays enabled.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Voltmeter Config"));
    QCOMPARE(dialog.sizeHint(), QSize(568, 300));
    // The defaults were stored before the items were built, so the first form shows them.
    QCOMPARE(itemTexts(dialog),
             (QStringList{
                 "fdf0= IDLE           :|IDLE|on|1|IDLE",
                 "fdf1= Delay      Ms  :|1000|off|0",
                 "fdf2= Voltmeter Chn :|CH1|-|1|CH1,CH2,CH3",
                 "fdf3= Beep      Count:|1|off|0",
                 "fdf4= Delay      Ms  :|500|on|1",
                 "fdf5= ZAVIX  Config :|Start Once Set|on|1|Start Once Set,Start Everyone Set",
                 "fdf6= Delay      Ms :|100|off|0",
                 "fdf7= Work Mode:|Tx Carrier|-|1|Tx Carrier,Rx",
                 "fdf8= Delay      Ms  :|100|on|1",
                 "fdf9= Freq       Unit:|MHz|on|1|Hz,KHz,MHz",
                 "fdfa= Power      Unit:|dBm|on|1|dBm",
                 "fdfb= Current    Unit:|mA|off|0|uA,mA,A",
             }));
    // A second opening writes nothing more.
    seed(chip.cid, 0xFDF4, 0, 700, "ms");
    // The reseeded 0xFDF4 survives the second opening, and its item shows 700, unchecked and
    // disabled.
    VoltmeterConfigDialog again(chip, nullptr);
    QCOMPARE(rowText(chip.cid, 0xFDF4), QStringLiteral("0,700,ms"));
    QCOMPARE(itemText(again.items().value(0xFDF4)), QStringLiteral(" Delay      Ms  :|700|off|0"));
}

void TstSupplySensitivityConfig::voltmeterSaveStoresEveryItem()
{
    const S_ChipsTable chip = freshChip();
    VoltmeterConfigDialog dialog(chip, nullptr);
    dialog.show();
    const QMap<int, EditItem*> items = dialog.items();
    // 0xFDF1 is unchecked but given the text 250, to show that data is taken from the text either
    // way.
    items.value(0xFDF1)->setChecked(false);
    items.value(0xFDF1)->setText(QStringLiteral("250"));
    items.value(0xFDF2)->setCurrentIndex(2);
    items.value(0xFDF3)->setChecked(true);
    items.value(0xFDF3)->setText(QStringLiteral("3"));
    items.value(0xFDF5)->setCurrentIndex(1);
    items.value(0xFDF7)->setCurrentIndex(1);
    items.value(0xFDF8)->setChecked(false);
    items.value(0xFDF9)->setCurrentIndex(1);
    items.value(0xFDFB)->setChecked(true);
    items.value(0xFDFB)->setCurrentIndex(0);
    // Save writes every item, then accepts and hides the window.
    findPushButton(dialog, QStringLiteral("Save"))->click();
    // For example, 0xFDF2 at index 2 stores "49,2,CH3", 0xFDF9 at index 1 stores "1,1,KHz", and
    // 0xFDF1, unchecked with 250, stores "0,250,250" with its text copied into dataString.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // Items without a check box are stored with enable 49; an unchecked delay keeps its value.
    QCOMPARE(storedBlock(chip.cid, 0xFDF0, 0xFDFB),
             (QStringList{"fdf0=1,0,IDLE", "fdf1=0,250,250", "fdf2=49,2,CH3", "fdf3=1,3,3", "fdf4=1,500,500",
                          "fdf5=1,1,Start Everyone Set", "fdf6=0,100,100", "fdf7=49,1,Rx", "fdf8=0,100,100",
                          "fdf9=1,1,KHz", "fdfa=1,0,dBm", "fdfb=1,0,uA"}));
    // The stored option index wins over the stored text; the check state of an item without a
    // check box is not taken from its row.
    seed(chip.cid, 0xFDF2, 0, 1, QStringLiteral("CH3"));
    // The reseeded 0xFDF2 has enable 0, data 1 and text "CH3", yet the item shows CH2 and its
    // combo stays enabled.
    VoltmeterConfigDialog again(chip, nullptr);
    QCOMPARE(itemText(again.items().value(0xFDF2)), QStringLiteral(" Voltmeter Chn :|CH2|-|1|CH1,CH2,CH3"));
    // 0xFDF1 was saved unchecked, so it reopens unchecked with a disabled editor.
    QCOMPARE(itemText(again.items().value(0xFDF1)), QStringLiteral(" Delay      Ms  :|250|off|0"));
}

void TstSupplySensitivityConfig::voltmeterMarkerPresentWritesNothing()
{
    const S_ChipsTable chip = freshChip();
    // A single stored row in the block is enough to stop the defaults from being written.
    seed(chip.cid, 0xFDF1, 1, 20, "ms");
    VoltmeterConfigDialog dialog(chip, nullptr);
    QStringList expected{"fdf0=-", "fdf1=1,20,ms"};
    for (int eid = 0xFDF2; eid <= 0xFDFB; ++eid)
        expected.append(QString::number(eid, 16) + QStringLiteral("=-"));
    QCOMPARE(storedBlock(chip.cid, 0xFDF0, 0xFDFB), expected);
    // Missing rows: the default texts, checkable items unchecked.
    QCOMPARE(itemText(dialog.items().value(0xFDF0)), QStringLiteral(" IDLE           :|IDLE|off|0|IDLE"));
    // Built-in texts differ from the default rows: 0xFDF4 shows 100 where a first opening stores
    // 500, and 0xFDF8 shows 0 where it stores 100.
    QCOMPARE(itemText(dialog.items().value(0xFDF4)), QStringLiteral(" Delay      Ms  :|100|off|0"));
    QCOMPARE(itemText(dialog.items().value(0xFDF8)), QStringLiteral(" Delay      Ms  :|0|off|0"));
    QCOMPARE(itemText(dialog.items().value(0xFDF9)), QStringLiteral(" Freq       Unit:|Hz|off|0|Hz,KHz,MHz"));
    dialog.show();
    // Save writes all twelve rows from the form: unchecked items get enable 0, the two items
    // without a check box get 49, and 0xFDF1 keeps its stored 20.
    findPushButton(dialog, QStringLiteral("Save"))->click();
    QCOMPARE(storedBlock(chip.cid, 0xFDF0, 0xFDFB),
             (QStringList{"fdf0=0,0,IDLE", "fdf1=1,20,20", "fdf2=49,0,CH1", "fdf3=0,1,1", "fdf4=0,100,100",
                          "fdf5=0,0,Start Once Set", "fdf6=0,100,100", "fdf7=49,0,Tx Carrier", "fdf8=0,0,0",
                          "fdf9=0,0,Hz", "fdfa=0,0,dBm", "fdfb=0,0,uA"}));
}

void TstSupplySensitivityConfig::voltmeterCancelStoresNothing()
{
    const S_ChipsTable chip = freshChip();
    VoltmeterConfigDialog dialog(chip, nullptr);
    dialog.show();
    dialog.items().value(0xFDF1)->setChecked(true);
    dialog.items().value(0xFDF1)->setText(QStringLiteral("5"));
    dialog.items().value(0xFDF7)->setCurrentIndex(1);
    // Cancel rejects and hides the window. The edits to 0xFDF1 and 0xFDF7 are dropped, and the
    // block still holds the defaults written on opening.
    findPushButton(dialog, QStringLiteral("Cancel"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(storedBlock(chip.cid, 0xFDF0, 0xFDFB), kVoltmeterDefaultRows);
}

void TstSupplySensitivityConfig::sensitivityFirstOpeningUnchecked()
{
    const S_ChipsTable chip = freshChip();
    SensitivityConfigDialog dialog(chip, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sensitivity Config"));
    QCOMPARE(dialog.sizeHint(), QSize(768, 400));
    // Written behind the items.
    QCOMPARE(sensitivityBlock(chip.cid), kSensitivityDefaultRows);
    // The form therefore ignores the default rows: every checkable item is unchecked with a
    // disabled editor, although several default rows have enable 1. Both counts show 1 with
    // options 0 to 3.
    QCOMPARE(itemTexts(dialog), (QStringList{
                                    "fce0=Config Count|1|-|1|0,1,2,3",
                                    "fce1=Reg Count|1|-|1|0,1,2,3",
                                    "fcf0= Work     Mode  :|IDLE|off|0|IDLE",
                                    "fcf1= Delay      Ms  :|100|off|0",
                                    "fcf2= Delay      Ms  :|100|off|0",
                                    "fcf3= Delay      Ms  :|100|off|0",
                                    "fcf4= Delay      Ms  :|100|off|0",
                                    "fcf5= Trigger  Count :|1|off|0",
                                    "fcf6= Delay      Ms  :|100|off|0",
                                    "fcf7= Total   Bits :|Total Bits|off|0|Total Bits",
                                    "fcf8= Error   Bits :|Error Bits|off|0|Error Bits",
                                    "fcf9= BERT          :|Bert|off|0|Bert",
                                    "fcfa= Signal Output :|Disable|off|0|Disable",
                                    "fcfb= Work  Mode :|IDLE|off|0|IDLE",
                                }));
}

void TstSupplySensitivityConfig::sensitivityOkStoresShownState()
{
    const S_ChipsTable chip = freshChip();
    SensitivityConfigDialog dialog(chip, nullptr);
    dialog.show();
    // Ok on the untouched first form stores what it shows. This turns the enable 1 of fcf0, fcf5
    // and fcf7 to fcfb into 0; only the counts keep enable 1.
    findPushButton(dialog, QStringLiteral("Ok"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(sensitivityBlock(chip.cid),
             (QStringList{"fce0=1,1,1", "fce1=1,1,1", "fcf0=0,0,IDLE", "fcf1=0,100,100", "fcf2=0,100,100",
                          "fcf3=0,100,100", "fcf4=0,100,100", "fcf5=0,1,1", "fcf6=0,100,100",
                          "fcf7=0,0,Total Bits", "fcf8=0,0,Error Bits", "fcf9=0,0,Bert", "fcfa=0,0,Disable",
                          "fcfb=0,0,IDLE"}));
}

void TstSupplySensitivityConfig::sensitivityCancelKeepsDefaults()
{
    const S_ChipsTable chip = freshChip();
    {
        // Scoped so the first dialog is destroyed before the block is read.
        SensitivityConfigDialog first(chip, nullptr);
        first.show();
        // Checking 0xFCF1 and then cancelling must leave its stored enable at 0.
        first.items().value(0xFCF1)->setChecked(true);
        findPushButton(first, QStringLiteral("Cancel"))->click();
        QCOMPARE(first.result(), int(QDialog::Rejected));
    }
    QCOMPARE(sensitivityBlock(chip.cid), kSensitivityDefaultRows);
    // A second opening reads the stored rows and takes their enable as check state.
    SensitivityConfigDialog second(chip, nullptr);
    QStringList checks;
    const QMap<int, EditItem*> items = second.items();
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (it.value()->isCheckable())
            checks.append(it.value()->isChecked() ? "on" : "off");
    // The twelve checkable items from 0xFCF0, in order, are "on" exactly where the default row has
    // enable 1 (fcf0, fcf5 and fcf7 to fcfb). The counts have no check box and are left out.
    QCOMPARE(checks,
             (QStringList{"on", "off", "off", "off", "off", "on", "off", "on", "on", "on", "on", "on"}));
}

void TstSupplySensitivityConfig::sensitivityCountsAndTexts()
{
    const S_ChipsTable chip = freshChip();
    {
        SensitivityConfigDialog dialog(chip, nullptr);
        dialog.show();
        // Count index 0 stores "1,0,0"; index 3 for Reg Count stores "1,3,3".
        dialog.items().value(0xFCE0)->setCurrentIndex(0);
        dialog.items().value(0xFCE1)->setCurrentIndex(3);
        dialog.items().value(0xFCF2)->setChecked(true);
        // A non-numeric delay text: data becomes 0 while dataString keeps "abc".
        dialog.items().value(0xFCF2)->setText(QStringLiteral("abc"));
        dialog.items().value(0xFCF6)->setChecked(true);
        dialog.items().value(0xFCF6)->setText(QStringLiteral("25"));
        findPushButton(dialog, QStringLiteral("Ok"))->click();
    }
    QCOMPARE(rowText(chip.cid, 0xFCE0), QStringLiteral("1,0,0"));
    QCOMPARE(rowText(chip.cid, 0xFCE1), QStringLiteral("1,3,3"));
    QCOMPARE(rowText(chip.cid, 0xFCF2), QStringLiteral("1,0,abc"));
    QCOMPARE(rowText(chip.cid, 0xFCF6), QStringLiteral("1,25,25"));
    // Items come back from `data`: the letters are gone.
    SensitivityConfigDialog again(chip, nullptr);
    QCOMPARE(itemText(again.items().value(0xFCE0)), QStringLiteral("Config Count|0|-|1|0,1,2,3"));
    QCOMPARE(itemText(again.items().value(0xFCE1)), QStringLiteral("Reg Count|3|-|1|0,1,2,3"));
    // 0xFCF2 reopens checked, with the text 0 taken from its data.
    QCOMPARE(itemText(again.items().value(0xFCF2)), QStringLiteral(" Delay      Ms  :|0|on|1"));
    QCOMPARE(itemText(again.items().value(0xFCF6)), QStringLiteral(" Delay      Ms  :|25|on|1"));
    // A count row stored with enable 0 leaves the count's editor disabled.
    seed(chip.cid, 0xFCE1, 0, 2);
    SensitivityConfigDialog third(chip, nullptr);
    QCOMPARE(itemText(third.items().value(0xFCE1)), QStringLiteral("Reg Count|2|-|0|0,1,2,3"));
}

void TstSupplySensitivityConfig::sensitivityMarkerPresentWritesNothing()
{
    const S_ChipsTable chip = freshChip();
    // A stored Config Count of 2 is the only row, and the dialog adds nothing to the block.
    seed(chip.cid, 0xFCE0, 1, 2);
    SensitivityConfigDialog dialog(chip, nullptr);
    QStringList expected{"fce0=1,2,", "fce1=-"};
    for (int eid = 0xFCF0; eid <= 0xFCFB; ++eid)
        expected.append(QString::number(eid, 16) + QStringLiteral("=-"));
    QCOMPARE(sensitivityBlock(chip.cid), expected);
    QCOMPARE(itemText(dialog.items().value(0xFCE0)), QStringLiteral("Config Count|2|-|1|0,1,2,3"));
    // Missing rows fall back to built-in texts: Reg Count 1, and Trigger Count 1 unchecked.
    QCOMPARE(itemText(dialog.items().value(0xFCE1)), QStringLiteral("Reg Count|1|-|1|0,1,2,3"));
    QCOMPARE(itemText(dialog.items().value(0xFCF5)), QStringLiteral(" Trigger  Count :|1|off|0"));
}

QTEST_MAIN(TstSupplySensitivityConfig)
#include "tst_supplysensitivityconfig.moc"
