// Power tables: one tab per power group, levels against registers, and the workbook export read
// back by openpyxl.
#include "exportexceldialog.h"
#include "powerparamdialog.h"
#include "scriptedprompter.h"
#include "testappfolder.h"
#include "xlsxoracle.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Group 1 of the fixture has register 0x20 at -10, 0, 10 and 20 dBm; 0x21 is added at 20 and -10
// only. Group 5 is a second power table whose title carries path characters.
const char* const kExtraSql = "INSERT INTO \"paramTable\" VALUES (90, 1, 20, 0x21, 0x3F, '');\n"
                              "INSERT INTO \"paramTable\" VALUES (90, 1, -10, 0x21, 0x01, '');\n"
                              "INSERT INTO \"paramTable\" VALUES (90, 0, 0, 5, 2, '../x:y');\n"
                              "INSERT INTO \"paramTable\" VALUES (90, 5, 3, 0x12, 0x33, '');\n";

// Only the chip id is set, which is all the power dialog is given to look up chip 90.
S_ChipsTable chip()
{
    S_ChipsTable c;
    c.cid = 90;
    return c;
}

// Runs until the workbook is written instead of waiting for the user to close the window.
class AnsweringExportDialog : public ExportExcelDialog
{
public:
    using ExportExcelDialog::ExportExcelDialog;
    // Replaces the modal loop: it waits up to 20 s for a button labelled "Close" to become
    // enabled. It returns 0 when that happens and 1 on a timeout, and also 1 when no such button
    // exists.
    int exec() override
    {
        QPushButton* close = nullptr;
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Close"))
                close = b;
        return QTest::qWaitFor([close] { return close && close->isEnabled(); }, 20000) ? 0 : 1;
    }
};

class TestPowerParamDialog : public PowerParamDialog
{
public:
    using PowerParamDialog::PowerParamDialog;

protected:
    // Makes the export use the answering dialog, so onClickedExportBtn returns once the workbook
    // has been written.
    ExportExcelDialog* createExportDialog() override { return new AnsweringExportDialog(this); }
};

// Reads the "v" field of one cell from the oracle's JSON. A cell that is absent yields an empty
// string, which is what the blank-cell checks rely on.
QString cell(const QJsonObject& cells, const QString& ref)
{
    return cells.value(ref).toObject().value(QStringLiteral("v")).toVariant().toString();
}

} // namespace

class TstPowerParamDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tabsAndTable();
    void exportRowsAndTitle();
    void exportWritesWorkbook();
    void noPowerGroupsNoTabs();

private:
    std::unique_ptr<TestAppFolder> folder;
};

void TstPowerParamDialog::initTestCase()
{
    // Standard paths point at test locations, so the export's default folder does not touch the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    folder = std::make_unique<TestAppFolder>();
    // The extra rows are applied after both fixture files, on top of the fixture's group 1.
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/chippage.sql")},
        {QString::fromLatin1(kExtraSql)}));
}

void TstPowerParamDialog::tabsAndTable()
{
    PowerParamDialog dialog(chip());
    QTabWidget* tabs = dialog.tabs();
    // One tab per power group, 0x01 and 0x05, with the group id written as two hex digits.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Group : 0x01"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Group : 0x05"));
    QCOMPARE(tabs->widget(0)->findChild<QLabel*>()->text(), QStringLiteral("Power table - (Group: 0x01)"));

    auto* model = qobject_cast<QStandardItemModel*>(tabs->widget(0)->findChild<QTableView*>()->model());
    QStringList columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns << model->horizontalHeaderItem(c)->text();
    // One column per register of the group, named "Reg" plus the hex address.
    QCOMPARE(columns, (QStringList{"Reg20", "Reg21"}));
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->verticalHeaderItem(r)->text();
    // Levels run from highest to lowest, one row each. This puts -10 dBm in row 3, where register
    // 0x21 has 0x01.
    QCOMPARE(rows, (QStringList{"20dBm", "10dBm", "0dBm", "-10dBm"}));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("0x7F"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("0x3F"));
    QVERIFY(model->index(1, 1).data().toString().isEmpty()); // no row for 0x21 at 10 dBm
    QCOMPARE(model->index(3, 1).data().toString(), QStringLiteral("0x01"));
}

void TstPowerParamDialog::exportRowsAndTitle()
{
    PowerParamDialog dialog(chip());
    const QList<QStringList> rows = dialog.exportRows(1);
    // One header row plus one row per level: 1 + 4 = 5 for group 1.
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(0), (QStringList{"No.", "Reg20", "Reg21"}));
    QCOMPARE(rows.at(1), (QStringList{"20", "Reg20 = 0x7F", "Reg21 = 0x3F"}));
    // A register with no value at a level exports an empty string, not "RegXX = ...".
    QCOMPARE(rows.at(2), (QStringList{"10", "Reg20 = 0x3F", ""}));
    QCOMPARE(rows.at(4), (QStringList{"-10", "Reg20 = 0x0F", "Reg21 = 0x01"}));

    QCOMPARE(dialog.exportTitle(1), QStringLiteral("Power table - (Group=0x01)"));
    // Group 9 has no power table, so its title is only the group part.
    QCOMPARE(dialog.exportTitle(9), QStringLiteral("Group=0x09"));
    // A title from the database never leaves the export folder.
    QCOMPARE(dialog.exportTitle(5), QStringLiteral(".._x_y - (Group=0x05)"));
}

void TstPowerParamDialog::exportWritesWorkbook()
{
    ScriptedPrompter prompter;
    // The scripted file dialog answers with this path; the suggested folder is recorded in
    // fileAsks.
    prompter.fileAnswers = QStringList{folder->filePath("power.xlsx")};
    TestPowerParamDialog dialog(chip());
    // Export works on the current tab, here group 1.
    dialog.tabs()->setCurrentIndex(0);
    dialog.onClickedExportBtn();
    QCOMPARE(prompter.fileAsks.size(), 1);
    QVERIFY(prompter.fileAsks.at(0).dir.endsWith(QLatin1String("/Power table - (Group=0x01)")));

    QString error;
    // The workbook is read back by the oracle, and the sheet is named "ZAVIX". An empty sheet
    // means the dump failed, and error says why.
    const QJsonObject sheet =
        XlsxOracle::sheet(XlsxOracle::dump(folder->filePath("power.xlsx"), &error), QStringLiteral("ZAVIX"));
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    // The export rows map onto the sheet from A1: the header is row 1, 20 dBm is row 2 and -10 dBm
    // is row 5.
    QCOMPARE(cell(cells, "A1"), QStringLiteral("No."));
    QCOMPARE(cell(cells, "C1"), QStringLiteral("Reg21"));
    QCOMPARE(cell(cells, "A2"), QStringLiteral("20"));
    QCOMPARE(cell(cells, "B2"), QStringLiteral("Reg20 = 0x7F"));
    QVERIFY(cell(cells, "C3").isEmpty());
    QCOMPARE(cell(cells, "A5"), QStringLiteral("-10"));
    QCOMPARE(cell(cells, "C5"), QStringLiteral("Reg21 = 0x01"));
}

void TstPowerParamDialog::noPowerGroupsNoTabs()
{
    S_ChipsTable other;
    // Chip 91 has no power groups, so there are no tabs and the export asks for no file.
    other.cid = 91; // only default rows
    ScriptedPrompter prompter;
    TestPowerParamDialog dialog(other);
    QCOMPARE(dialog.tabs()->count(), 0);
    dialog.onClickedExportBtn();
    QVERIFY(prompter.fileAsks.isEmpty());
}

QTEST_MAIN(TstPowerParamDialog)
#include "tst_powerparamdialog.moc"
