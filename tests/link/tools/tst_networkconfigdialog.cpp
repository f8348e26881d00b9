// The network instrument address dialog: Add, Modify, Del and Auto Connect, checked through the
// configTable rows; the editing window is filled by typing, so its validators take part.
#include "dbmanager.h"
#include "edititem.h"
#include "networkconfigdialog.h"
#include "scriptedprompter.h"
#include "testappfolder.h"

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

// storedRows reads the table "network_0003", while storeThree and the dialogs write through kKind.
// Both refer to the same table only while kKind stays 3, so they change together.
const int kKind = 3;

// Answers the next editing window: records the texts it opened with, types into its four fields
// (after clearing them) and presses "Ok" or "Cancel".
class EditorAnswer : public QObject
{
public:
    // Polling starts at construction because onClickedAddBtn and onClickedModifyBtn do not return
    // until the editing window closes. The answer can only come from timer events run inside that
    // window's event loop.
    EditorAnswer(QStringList typed, bool accept) : keys(std::move(typed)), ok(accept)
    {
        connect(&poll, &QTimer::timeout, this, [this] { tryAnswer(); });
        poll.start(10);
    }
    QStringList shown;
    QStringList result;
    bool answered = false;

private:
    void tryAnswer()
    {
        // Nothing happens until a modal dialog other than the configuration dialog itself is
        // active; until then the timer keeps firing.
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || qobject_cast<NetworkConfigDialog*>(window))
            return;
        // Stopped first, so the window is answered only once even if pressing a button runs the
        // event loop again.
        poll.stop();
        QList<EditItem*> items = window->findChildren<EditItem*>();
        // findChildren follows creation order, so sorting by eid fixes the field order that the
        // typed list follows.
        std::sort(items.begin(), items.end(), [](EditItem* a, EditItem* b) { return a->eid() < b->eid(); });
        for (int i = 0; i < items.size(); ++i) {
            QLineEdit* edit = items.at(i)->lineEdit();
            shown << edit->text();
            // Fields past the end of keys keep their opening text; Modify relies on this to keep
            // the remark.
            if (i < keys.size()) {
                edit->clear();
                QTest::keyClicks(edit, keys.at(i));
            }
            result << edit->text();
        }
        // Buttons are found by their visible text; if neither label matches, nothing is pressed
        // and the window stays open.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == (ok ? QLatin1String("Ok") : QLatin1String("Cancel")))
                b->click();
        answered = true;
    }

    QStringList keys;
    bool ok;
    QTimer poll;
};

// Uses a separate DbManager for each read, so it shows what the dialog wrote to the database, not
// what the dialog displays.
QVector<S_ConfigTable> storedRows()
{
    QVector<S_ConfigTable> rows;
    DbManager db;
    db.findConfigTable(rows, QStringLiteral("network_0003"));
    return rows;
}

// Same order as the editing window's four fields and the table's columns after NO.
QStringList rowTexts(const S_ConfigTable& r)
{
    return {r.c1, r.c2, r.c3, r.remark};
}

// Reads every column, with NO. first, as displayed text.
QStringList tableRow(const NetworkConfigDialog& dialog, int row)
{
    QStringList texts;
    for (int c = 0; c < dialog.tableModel()->columnCount(); ++c)
        texts << dialog.tableModel()->index(row, c).data().toString();
    return texts;
}

void selectRow(NetworkConfigDialog& dialog, int row)
{
    // Selecting through the selection model stands in for a user's click; ClearAndSelect leaves
    // exactly one row selected.
    dialog.table()->selectionModel()->select(dialog.tableModel()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

class TstNetworkConfigDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyListShowsHeaderAndRefusesModifyAndDel();
    void addStoresTypedEntry_data();
    void addStoresTypedEntry();
    void cancelledEditorStoresNothing();
    void modifyReplacesSelectedRow();
    void deleteMiddleRowRenumbers();
    void autoConnectStoresFlagAtOnce();

private:
    void storeThree();

    // The folder is created once for the whole run; the database inside it is rebuilt before each
    // test.
    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<ScriptedPrompter> prompter;
};

void TstNetworkConfigDialog::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
}

void TstNetworkConfigDialog::init()
{
    // init also runs before each data row, so every row of addStoresTypedEntry starts from an
    // empty table and can expect exactly one stored row.
    QVERIFY(folder->buildDatabase());
    // A new prompter for each test, so boxAsks counts only this test's message boxes.
    prompter = std::make_unique<ScriptedPrompter>();
}

void TstNetworkConfigDialog::cleanup()
{
    prompter.reset();
}

void TstNetworkConfigDialog::storeThree()
{
    DbManager db;
    // Ports are given as numbers; row C has an empty IP.
    QVERIFY(db.setNetworkTable(
        {{"A", "10.0.0.1", 5025, "one"}, {"B", "0.0.0.0", 28, "two"}, {"C", "", 7, "three"}}, kKind));
}

void TstNetworkConfigDialog::emptyListShowsHeaderAndRefusesModifyAndDel()
{
    NetworkConfigDialog dialog(kKind, QStringLiteral("Signal Generator Configuration"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Signal Generator Configuration"));
    QCOMPARE(dialog.tableModel()->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < dialog.tableModel()->columnCount(); ++c)
        headers << dialog.tableModel()->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{" NO.", " IDN", " IP", " Port", " Remark"}));
    // With nothing selected, Modify and Del each show one tip and change nothing.
    dialog.onClickedModifyBtn();
    dialog.onClickedDelBtn();
    QCOMPARE(prompter->boxAsks.size(), 2);
    for (const auto& ask : prompter->boxAsks) {
        QCOMPARE(ask.title, QStringLiteral("Tips"));
        QCOMPARE(ask.text, QStringLiteral("Please select a row configuration"));
    }
}

void TstNetworkConfigDialog::addStoresTypedEntry_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("full entry") << QStringList{"SG1", "192.168.1.20", "5025", "bench"}
                                << QStringList{"SG1", "192.168.1.20", "5025", "bench"};
    // Typing nothing into the port field stores it as 0.
    QTest::newRow("all empty") << QStringList{"", "", "", ""} << QStringList{"", "", "0", ""};
    QTest::newRow("group above 255 refused")
        << QStringList{"X", "192.168.1.300", "1", ""} << QStringList{"X", "192.168.1.30", "1", ""};
    QTest::newRow("unfinished address kept")
        << QStringList{"X", "1.2.3", "1", ""} << QStringList{"X", "1.2.3", "1", ""};
    QTest::newRow("port without leading zero")
        << QStringList{"X", "", "0", ""} << QStringList{"X", "", "0", ""};
    // The validator refuses the last key of 70000, leaving 7000, but accepts 65535.
    QTest::newRow("port above 65535")
        << QStringList{"X", "", "70000", ""} << QStringList{"X", "", "7000", ""};
    QTest::newRow("largest port") << QStringList{"X", "", "65535", ""} << QStringList{"X", "", "65535", ""};
}

void TstNetworkConfigDialog::addStoresTypedEntry()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    NetworkConfigDialog dialog(kKind, QString());
    dialog.show();
    // The answer must exist before the call, because the call does not return until the window is
    // closed.
    EditorAnswer answer(typed, true);
    dialog.onClickedAddBtn();
    QVERIFY(answer.answered);
    // Add always opens with all four fields empty.
    QCOMPARE(answer.shown, (QStringList{"", "", "", ""}));

    const QVector<S_ConfigTable> rows = storedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rowTexts(rows.at(0)), stored);
    // The NO. column counts from 1 and comes before the stored texts.
    QCOMPARE(tableRow(dialog, 0), QStringList{"1"} + stored);
}

void TstNetworkConfigDialog::cancelledEditorStoresNothing()
{
    storeThree();
    NetworkConfigDialog dialog(kKind, QString());
    dialog.show();
    // Fields are typed and then Cancel is pressed: neither the database nor the table gains a row.
    EditorAnswer answer({"Z", "1.1.1.1", "1", "z"}, false);
    dialog.onClickedAddBtn();
    QVERIFY(answer.answered);
    QCOMPARE(storedRows().size(), 3);
    QCOMPARE(dialog.tableModel()->rowCount(), 3);
}

void TstNetworkConfigDialog::modifyReplacesSelectedRow()
{
    storeThree();
    NetworkConfigDialog dialog(kKind, QString());
    dialog.show();
    selectRow(dialog, 1);
    // Only the first three fields are typed; the remark "two" is kept.
    EditorAnswer answer({"B2", "", "29"}, true);
    dialog.onClickedModifyBtn();
    QVERIFY(answer.answered);
    QCOMPARE(answer.shown, (QStringList{"B", "0.0.0.0", "28", "two"}));
    const QVector<S_ConfigTable> rows = storedRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rowTexts(rows.at(0)), (QStringList{"A", "10.0.0.1", "5025", "one"}));
    // The modified row keeps its position between A and C.
    QCOMPARE(rowTexts(rows.at(1)), (QStringList{"B2", "", "29", "two"}));
    QCOMPARE(rowTexts(rows.at(2)), (QStringList{"C", "", "7", "three"}));
}

void TstNetworkConfigDialog::deleteMiddleRowRenumbers()
{
    storeThree();
    NetworkConfigDialog dialog(kKind, QString());
    dialog.show();

    // Cancel on the delete confirmation keeps all three rows.
    prompter->boxAnswers = {QMessageBox::Cancel};
    selectRow(dialog, 1);
    dialog.onClickedDelBtn();
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Do you want to delete Configuration!"));
    QCOMPARE(prompter->boxAsks.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(storedRows().size(), 3);

    prompter->boxAnswers = {QMessageBox::Ok};
    // Row 1 is selected again before the second press, this time answered with Ok.
    selectRow(dialog, 1);
    dialog.onClickedDelBtn();
    const QVector<S_ConfigTable> rows = storedRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).c1, QStringLiteral("A"));
    QCOMPARE(rows.at(1).c1, QStringLiteral("C"));
    // NO. is renumbered after the delete: C moves from 3 to 2.
    QCOMPARE(tableRow(dialog, 0).first(), QStringLiteral("1"));
    QCOMPARE(tableRow(dialog, 1), (QStringList{"2", "C", "", "7", "three"}));
}

void TstNetworkConfigDialog::autoConnectStoresFlagAtOnce()
{
    NetworkConfigDialog dialog(kKind, QString());
    dialog.show();
    QVERIFY(!dialog.autoConnectBox()->isChecked());
    // One click stores the flag at once, without closing the dialog; other kinds' flags are not
    // touched.
    dialog.autoConnectBox()->click();
    {
        DbManager db;
        QVERIFY(db.findConfigFlag(kKind));
        QVERIFY(!db.findConfigFlag(2)); // only this kind
    }
    // A new dialog reads the stored flag back as checked; clicking it again clears the stored
    // flag.
    NetworkConfigDialog reopened(kKind, QString());
    QVERIFY(reopened.autoConnectBox()->isChecked());
    reopened.autoConnectBox()->click();
    DbManager db;
    QVERIFY(!db.findConfigFlag(kKind));
}

// QTEST_MAIN creates the QApplication that the dialogs and key events need.
QTEST_MAIN(TstNetworkConfigDialog)
#include "tst_networkconfigdialog.moc"
