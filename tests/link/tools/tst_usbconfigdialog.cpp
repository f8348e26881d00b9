// The USB instrument address dialog: Add (with Scan through the VISA layer and a fake instrument),
// Modify, Del and Auto Connect, checked through the configTable rows.
#include "dbmanager.h"
#include "edititem.h"
#include "fakevisainstrument.h"
#include "findpushbutton.h"
#include "scriptedprompter.h"
#include "testappfolder.h"
#include "usbconfigdialog.h"
#include "visa.h"
#include "voltmeter.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The kind under test; init empties only this kind's table and flag.
const int kKind = 5;

// Answers the next editing window: records its buttons and the texts it opened with, types into
// the fields whose text is not null, presses "Scan" when asked, and presses "Ok" or "Cancel".
class EditorAnswer : public QObject
{
public:
    // keys are matched to fields by index; scan says whether to press Scan after typing; accept
    // picks Ok or Cancel.
    EditorAnswer(QStringList typed, bool scan, bool accept)
        : keys(std::move(typed)), pressScan(scan), ok(accept)
    {
        connect(&poll, &QTimer::timeout, this, [this] { tryAnswer(); });
        poll.start(10);
    }
    QStringList shown;
    QStringList result;
    QStringList buttons;
    bool answered = false;

private:
    void tryAnswer()
    {
        // Same wait as in the network test: nothing happens until a modal dialog other than the
        // configuration dialog is active.
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || qobject_cast<UsbConfigDialog*>(window))
            return;
        poll.stop();
        // The button labels are recorded first, so a test can check whether Scan is offered.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            buttons << b->text();
        QList<EditItem*> items = window->findChildren<EditItem*>();
        std::sort(items.begin(), items.end(), [](EditItem* a, EditItem* b) { return a->eid() < b->eid(); });
        // shown holds the texts the window opened with, before anything is typed.
        for (EditItem* item : items)
            shown << item->lineEdit()->text();
        for (int i = 0; i < items.size(); ++i) {
            QLineEdit* edit = items.at(i)->lineEdit();
            // keys.value(i) gives a null QString past the end of the list, so untyped fields and
            // fields given QString() keep their text. An empty "" is not null, so it clears the
            // field.
            if (!keys.value(i).isNull()) {
                edit->clear();
                QTest::keyClicks(edit, keys.at(i));
            }
        }
        // Scan is pressed after typing, so it overwrites whatever was typed into the fields it
        // fills. result is read after both.
        if (pressScan)
            findPushButton(window, QStringLiteral("Scan"))->click();
        for (EditItem* item : items)
            result << item->lineEdit()->text();
        // findPushButton looks up the button by label.
        findPushButton(window, ok ? QStringLiteral("Ok") : QStringLiteral("Cancel"))->click();
        answered = true;
    }

    QStringList keys;
    bool pressScan;
    bool ok;
    QTimer poll;
};

// Reads this kind's stored rows through a separate DbManager.
QVector<S_UsbTable> stored()
{
    QVector<S_UsbTable> rows;
    DbManager db;
    db.findUsbTable(rows, kKind);
    return rows;
}

// Field order matches the table columns after NO. and the window's fields.
QStringList textsOf(const S_UsbTable& e)
{
    return {e.deviceName, e.interfaceType, e.vendorId, e.productId, e.serialNumber, e.deviceType, e.remark};
}

// The remark is the lowercased name, so entry("B", …) has remark "b".
S_UsbTable entry(const QString& name, const QString& serial)
{
    S_UsbTable e;
    e.deviceName = name;
    e.interfaceType = QStringLiteral("USB0");
    e.vendorId = QStringLiteral("0x1AB1");
    e.productId = QStringLiteral("0x0E11");
    e.serialNumber = serial;
    e.deviceType = QStringLiteral("INSTR");
    e.remark = name.toLower();
    return e;
}

void selectRow(UsbConfigDialog& dialog, int row)
{
    dialog.table()->selectionModel()->select(dialog.tableModel()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

class TstUsbConfigDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void emptyListShowsHeaderAndRefusesModifyAndDel();
    void scanFillsTheFiveMiddleFields_data();
    void scanFillsTheFiveMiddleFields();
    void addWithEmptyFieldsStoresEmptyTexts();
    void modifyHasNoScanAndReplacesRow();
    void deleteMiddleRowRenumbers();
    void autoConnectStoresFlagAtOnce();

private:
    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<ScriptedPrompter> prompter;
    // A fake instrument registered as the VISA backend for each test, so Scan finds the resources
    // it lists.
    std::shared_ptr<FakeVisaInstrument> supply;
};

void TstUsbConfigDialog::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    // The database is built once here; init resets only this kind's rows and flag.
    QVERIFY(folder->buildDatabase());
}

void TstUsbConfigDialog::cleanupTestCase()
{
    // The Voltmeter singleton must shut down cleanly once all tests have run.
    QVERIFY(Voltmeter::instance()->shutdown());
}

void TstUsbConfigDialog::init()
{
    DbManager db;
    // Every test starts with no rows and auto-connect off.
    QVERIFY(db.setUsbTable({}, kKind));
    QVERIFY(db.setConfigFlag(kKind, false));
    prompter = std::make_unique<ScriptedPrompter>();
    // Starts with no resources; the scan test sets its own before opening the dialog.
    supply = FakeVisaInstrument::create({});
    // Registered before each test and unregistered in cleanup before the pointer is released.
    visaRegisterBackend(supply);
}

void TstUsbConfigDialog::cleanup()
{
    // Unregistered before reset, while the pointer still refers to the registered instrument.
    visaUnregisterBackend(supply);
    supply.reset();
    prompter.reset();
}

void TstUsbConfigDialog::emptyListShowsHeaderAndRefusesModifyAndDel()
{
    UsbConfigDialog dialog(kKind, QStringLiteral("Voltmeter Configuration"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Voltmeter Configuration"));
    QCOMPARE(dialog.tableModel()->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < dialog.tableModel()->columnCount(); ++c)
        headers << dialog.tableModel()->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{" NO.", " Device Name", " Interface Type", " Vendor ID", " Product ID",
                                   " Serial Number", " Device Type", " Remark"}));
    dialog.onClickedModifyBtn();
    dialog.onClickedDelBtn();
    QCOMPARE(prompter->boxAsks.size(), 2);
    for (const auto& ask : prompter->boxAsks)
        QCOMPARE(ask.text, QStringLiteral("Please select a row configuration"));
}

void TstUsbConfigDialog::scanFillsTheFiveMiddleFields_data()
{
    QTest::addColumn<QStringList>("resources");
    QTest::addColumn<QStringList>("stored");
    // Only the first resource is used. Its "::" parts fill interface type, vendor ID, product ID,
    // serial number and device type, while name and remark stay as typed.
    QTest::newRow("two instruments: the first")
        << QStringList{"USB0::0x1AB1::0x0E11::DP8A1::INSTR", "USB0::0x2222::0x3333::OTHER::INSTR"}
        << QStringList{"Supply", "USB0", "0x1AB1", "0x0E11", "DP8A1", "INSTR", "bench"};
    // A numeric part after the serial is left out, giving the same five fields.
    QTest::newRow("interface number dropped")
        << QStringList{"USB0::0x1AB1::0x0E11::DP8A1::0::INSTR"}
        << QStringList{"Supply", "USB0", "0x1AB1", "0x0E11", "DP8A1", "INSTR", "bench"};
    // With nothing attached, Scan leaves the typed "pre" texts in place.
    QTest::newRow("nothing attached")
        << QStringList{} << QStringList{"Supply", "pre", "pre", "pre", "pre", "pre", "bench"};
}

void TstUsbConfigDialog::scanFillsTheFiveMiddleFields()
{
    QFETCH(QStringList, resources);
    QFETCH(QStringList, stored);
    // Resources must be set before Scan is pressed.
    supply->setResources(resources);
    UsbConfigDialog dialog(kKind, QString());
    dialog.show();

    // The user types every field, then scans: a scan replaces the five middle fields only.
    EditorAnswer answer({"Supply", "pre", "pre", "pre", "pre", "pre", "bench"}, true, true);
    dialog.onClickedAddBtn();
    QVERIFY(answer.answered);
    QVERIFY(answer.buttons.contains(QStringLiteral("Scan")));
    QCOMPARE(answer.result, stored);
    // Written ::stored because the QFETCH variable named stored hides the function.
    const QVector<S_UsbTable> rows = ::stored();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(textsOf(rows.at(0)), stored);
    // Column 0 is NO., so column 5 shows the serial number, field 4 of stored.
    QCOMPARE(dialog.tableModel()->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(dialog.tableModel()->index(0, 5).data().toString(), stored.at(4));

    // A cancelled window stores nothing.
    EditorAnswer cancel({"x"}, false, false);
    // "x" is typed into the first field and Cancel is pressed; the stored row count stays 1.
    dialog.onClickedAddBtn();
    QVERIFY(cancel.answered);
    QCOMPARE(::stored().size(), 1);
}

void TstUsbConfigDialog::addWithEmptyFieldsStoresEmptyTexts()
{
    UsbConfigDialog dialog(kKind, QString());
    dialog.show();
    // Empty keys type nothing, so all seven fields are stored as they opened: empty.
    EditorAnswer answer({}, false, true);
    dialog.onClickedAddBtn();
    QVERIFY(answer.answered);
    QCOMPARE(answer.shown, (QStringList{"", "", "", "", "", "", ""}));
    const QVector<S_UsbTable> rows = stored();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(textsOf(rows.at(0)), (QStringList{"", "", "", "", "", "", ""}));
}

void TstUsbConfigDialog::modifyHasNoScanAndReplacesRow()
{
    {
        DbManager db;
        QVERIFY(db.setUsbTable({entry("A", "S1"), entry("B", "S2")}, kKind));
    }
    UsbConfigDialog dialog(kKind, QString());
    dialog.show();
    selectRow(dialog, 1);
    // Only the name (field 0) and the serial (field 4) are typed; the fields given QString() keep
    // B's texts.
    EditorAnswer answer({"B2", QString(), QString(), QString(), "S9"}, false, true);
    dialog.onClickedModifyBtn();
    QVERIFY(answer.answered);
    // The Modify window offers no Scan button.
    QVERIFY(!answer.buttons.contains(QStringLiteral("Scan")));
    QCOMPARE(answer.shown, textsOf(entry("B", "S2")));
    const QVector<S_UsbTable> rows = stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(textsOf(rows.at(0)), textsOf(entry("A", "S1")));
    // Everything not typed, including the remark "b", comes from the original row B.
    QCOMPARE(textsOf(rows.at(1)), (QStringList{"B2", "USB0", "0x1AB1", "0x0E11", "S9", "INSTR", "b"}));
}

void TstUsbConfigDialog::deleteMiddleRowRenumbers()
{
    {
        DbManager db;
        QVERIFY(db.setUsbTable({entry("A", "S1"), entry("B", "S2"), entry("C", "S3")}, kKind));
    }
    UsbConfigDialog dialog(kKind, QString());
    dialog.show();
    // Cancel on the confirmation keeps all three rows.
    prompter->boxAnswers = {QMessageBox::Cancel};
    selectRow(dialog, 1);
    dialog.onClickedDelBtn();
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Do you want to delete Configuration!"));
    QCOMPARE(stored().size(), 3);

    prompter->boxAnswers = {QMessageBox::Ok};
    selectRow(dialog, 1);
    dialog.onClickedDelBtn();
    const QVector<S_UsbTable> rows = stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).deviceName, QStringLiteral("A"));
    QCOMPARE(rows.at(1).deviceName, QStringLiteral("C"));
    // After B is deleted, C is shown as NO. 2 with its name in column 1.
    QCOMPARE(dialog.tableModel()->index(1, 0).data().toString(), QStringLiteral("2"));
    QCOMPARE(dialog.tableModel()->index(1, 1).data().toString(), QStringLiteral("C"));
}

void TstUsbConfigDialog::autoConnectStoresFlagAtOnce()
{
    // No show() is needed here: the checkbox click alone writes the flag.
    UsbConfigDialog dialog(kKind, QString());
    QVERIFY(!dialog.autoConnectBox()->isChecked());
    dialog.autoConnectBox()->click();
    DbManager db;
    QVERIFY(db.findConfigFlag(kKind));
}

QTEST_MAIN(TstUsbConfigDialog)
#include "tst_usbconfigdialog.moc"
