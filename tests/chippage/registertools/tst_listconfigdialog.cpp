// Named configurations on the fixture chip page: save, list, apply (the page's image follows) and
// delete, with the rows in listTable checked through the database.
#include "dbmanager.h"
#include "edititem.h"
#include "fixturechippage.h"
#include "listconfigdialog.h"
#include "scriptedprompter.h"
#include "testappfolder.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

// Each test gets a freshly built database from init(), and the checks on names() rely on it: after
// a single save, names() must hold only that one name.
class TstListConfigDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveStoresEveryItemText();
    void saveRefusesEmptyAndUsedNames_data();
    void saveRefusesEmptyAndUsedNames();
    void listShowsUnionOfItemsWithUnits();
    void applySetsItemsAndImageFollows();
    void updateAndDelWithoutSelectionWarn();
    void deleteAsksThenRemovesRows();

private:
    QMap<int, QString> stored(const QString& name);
    QStringList names();
    void save(const QString& name, const QMap<int, EditItem*>& items);
    void selectRow(ListConfigDialog& dialog, int row);

    // folder is created once in initTestCase and reused, while the database inside it is rebuilt
    // before every test.
    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<QWidget> holder;
    // cleanup() never deletes page; it only clears the pointer after holder has been reset.
    FixtureChipPage* page = nullptr;
};

void TstListConfigDialog::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
}

void TstListConfigDialog::init()
{
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/chippage.sql")}));
    prompter = std::make_unique<ScriptedPrompter>();
    holder = std::make_unique<QWidget>();
    page = new FixtureChipPage(pagetest::fixtureChip());
    pagetest::buildPage(page, holder.get());
}

void TstListConfigDialog::cleanup()
{
    holder.reset();
    page = nullptr;
    prompter.reset();
}

// A new DbManager reads back what the dialog committed for chip id 90, so the checks see the
// stored rows rather than the dialog's own state. An unknown name gives an empty map.
QMap<int, QString> TstListConfigDialog::stored(const QString& name)
{
    QMap<int, QString> values;
    DbManager db;
    db.findListTable(values, 90, name);
    return values;
}

// The names come back in the order the tests expect, "Keep" before "Drop", which is also the order
// they were saved.
QStringList TstListConfigDialog::names()
{
    QStringList out;
    DbManager db;
    db.findListNameTable(out, 90);
    return out;
}

// Saves through mode 0, the same mode saveStoresEveryItemText drives by hand. Any warning the
// dialog raises lands in prompter->boxAsks instead of a real message box.
void TstListConfigDialog::save(const QString& name, const QMap<int, EditItem*>& items)
{
    ListConfigDialog dialog(0, page->chipInfo(), items);
    dialog.nameLineEdit()->setText(name);
    dialog.onClickedAddOkBtn();
}

// ClearAndSelect together with Rows leaves exactly the given row selected, whatever was selected
// before.
void TstListConfigDialog::selectRow(ListConfigDialog& dialog, int row)
{
    dialog.table()->selectionModel()->select(dialog.tableModel()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TstListConfigDialog::saveStoresEveryItemText()
{
    const QMap<int, EditItem*> items = page->editItems();
    items.value(0x0101)->setText(QStringLiteral("315.5"));
    ListConfigDialog dialog(0, page->chipInfo(), items);
    dialog.show();
    dialog.nameLineEdit()->setText(QStringLiteral("  ")); // blanks only: kept as typed
    dialog.onClickedAddOkBtn();
    QVERIFY(prompter->boxAsks.isEmpty());
    QVERIFY(!dialog.isVisible()); // a successful save closes the dialog

    const QMap<int, QString> values = stored(QStringLiteral("  "));
    // The stored keys must equal the page's keys exactly, so no item may be dropped and none may
    // be added.
    QCOMPARE(values.keys(), items.keys());
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        QCOMPARE(values.value(it.key()), it.value()->text());
    QCOMPARE(values.value(0x0101), QStringLiteral("315.5"));
    QCOMPARE(values.value(0x0102), QStringLiteral("10")); // an option item stores its text
}

// An empty message means the save is expected to succeed. The "night" row shows that the used-name
// check is case-sensitive.
void TstListConfigDialog::saveRefusesEmptyAndUsedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "Please input configuration name and try again!";
    QTest::newRow("used") << "Night"
                          << "The configuration name already exists. Please re-enter and try again";
    QTest::newRow("other case is new") << "night"
                                       << "";
}

void TstListConfigDialog::saveRefusesEmptyAndUsedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // "Night" is saved first so that the "used" row collides with it and the other rows are
    // checked against an existing name.
    save(QStringLiteral("Night"), page->editItems());
    QCOMPARE(names(), QStringList{"Night"});
    save(name, page->editItems());
    if (message.isEmpty()) {
        QVERIFY(prompter->boxAsks.isEmpty());
        QCOMPARE(names(), (QStringList{"Night", name}));
    } else {
        // A refused save raises exactly one "Tips" box and leaves the stored names unchanged.
        QCOMPARE(prompter->boxAsks.size(), 1);
        QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
        QCOMPARE(prompter->boxAsks.at(0).text, message);
        QCOMPARE(names(), QStringList{"Night"});
    }
}

void TstListConfigDialog::listShowsUnionOfItemsWithUnits()
{
    {
        // Mode 1 lists the saved configurations. With nothing saved yet, the model has neither
        // rows nor columns.
        ListConfigDialog empty(1, page->chipInfo(), page->editItems());
        QCOMPARE(empty.tableModel()->rowCount(), 0);
        QCOMPARE(empty.tableModel()->columnCount(), 0); // no header texts either
    }
    const QMap<int, EditItem*> items = page->editItems();
    // The two configurations share no item. The table's columns are therefore the name plus the
    // union of their items, here 0x0101, 0x0301 and 0x0401. A cell for an item a configuration
    // lacks stays empty.
    save(QStringLiteral("Freq only"), {{0x0101, items.value(0x0101)}});
    save(QStringLiteral("Lengths"), {{0x0301, items.value(0x0301)}, {0x0401, items.value(0x0401)}});

    ListConfigDialog dialog(1, page->chipInfo(), items);
    QStandardItemModel* model = dialog.tableModel();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Configuration Name", "RF Frequency", "Length A", "Length B"}));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Freq only"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("433.92MHz"));
    QVERIFY(model->index(0, 2).data().toString().isEmpty());
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Lengths"));
    QVERIFY(model->index(1, 1).data().toString().isEmpty());
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("8Byte"));
    QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("16Byte"));
}

void TstListConfigDialog::applySetsItemsAndImageFollows()
{
    const QMap<int, EditItem*> items = page->editItems();
    items.value(0x0101)->setText(QStringLiteral("433.92"));
    items.value(0x0102)->setText(QStringLiteral("20"));
    save(QStringLiteral("Saved"), items);
    // The register image of the page is captured while the saved values are still in place.
    const S_RegData savedImage = pagetest::assemble(page, {1, 2, 3});

    items.value(0x0101)->setText(QStringLiteral("315"));
    items.value(0x0102)->setText(QStringLiteral("-10"));
    // The image must differ after editing. If it did not, the final comparison could pass without
    // the apply having changed anything.
    QVERIFY(pagetest::assemble(page, {1, 2, 3}).regs != savedImage.regs);

    ListConfigDialog dialog(1, page->chipInfo(), items);
    dialog.show();
    selectRow(dialog, 0);
    // Update applies the selected row to the page's items and closes the dialog.
    dialog.onClickedUpdateBtn();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(items.value(0x0101)->text(), QStringLiteral("433.92"));
    QCOMPARE(items.value(0x0102)->text(), QStringLiteral("20"));
    const S_RegData applied = pagetest::assemble(page, {1, 2, 3});
    QCOMPARE(applied.regs, savedImage.regs);
    QCOMPARE(applied.regs.value(0x01), quint8(0x06)); // 433920 kHz = 0x069F00
    QCOMPARE(applied.regs.value(0x02), quint8(0x9F));
    // The CRC follows the image, since the registers equal those of the saved state.
    QCOMPARE(applied.crc, savedImage.crc);
}

void TstListConfigDialog::updateAndDelWithoutSelectionWarn()
{
    save(QStringLiteral("One"), page->editItems());
    ListConfigDialog dialog(1, page->chipInfo(), page->editItems());
    // Neither button has a row selected. Each one warns once, and nothing is deleted.
    dialog.onClickedUpdateBtn();
    dialog.onClickedDelBtn();
    QCOMPARE(prompter->boxAsks.size(), 2);
    for (const auto& ask : prompter->boxAsks) {
        QCOMPARE(ask.title, QStringLiteral("Tips"));
        QCOMPARE(ask.text, QStringLiteral("Please select a row configuration"));
    }
    QCOMPARE(names(), QStringList{"One"});
}

void TstListConfigDialog::deleteAsksThenRemovesRows()
{
    save(QStringLiteral("Keep"), page->editItems());
    save(QStringLiteral("Drop"), page->editItems());
    ListConfigDialog dialog(1, page->chipInfo(), page->editItems());
    dialog.show();

    // Answers are consumed in order by the next boxes. Cancel must leave both rows in the
    // database.
    prompter->boxAnswers = {QMessageBox::Cancel};
    selectRow(dialog, 1);
    dialog.onClickedDelBtn();
    QCOMPARE(prompter->boxAsks.at(0).text,
             QStringLiteral("Are you sure to delete the configuration [Name:Drop]"));
    QCOMPARE(prompter->boxAsks.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(names(), (QStringList{"Keep", "Drop"}));

    prompter->boxAnswers = {QMessageBox::Ok};
    // Row 1 is selected again so this press does not depend on what the cancelled attempt left
    // selected.
    selectRow(dialog, 1);
    dialog.onClickedDelBtn();
    QCOMPARE(names(), QStringList{"Keep"});
    QVERIFY(stored(QStringLiteral("Drop")).isEmpty());
    // The deleted row leaves the table as well as the database, and the dialog stays open.
    QCOMPARE(dialog.tableModel()->rowCount(), 1);
    QVERIFY(dialog.isVisible()); // a delete keeps the dialog open
}

QTEST_MAIN(TstListConfigDialog)
#include "tst_listconfigdialog.moc"
