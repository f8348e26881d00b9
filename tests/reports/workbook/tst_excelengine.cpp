/*
 * Tests ExcelEngine and the workbook classes beneath it by writing workbooks into one temporary
 * folder and checking them two ways: reading them back through ExcelEngine, and dumping them with
 * XlsxOracle into JSON whose sheets hold "cells" (type, value "v", font and alignment flags),
 * "merges", "widths" and "heights". cellOf and mergesOf pick parts out of that JSON, and makeZip
 * builds damaged packages that go straight to WorkbookReader. FileSizeLimit and PermissionChecks
 * are scoped objects that make writes fail or let a folder refuse new files while they live. Tests
 * that lock a folder give its write permission back before checking it, so the checks and later
 * tests can read and clean up. The test object's only state is the shared QTemporaryDir, and most
 * tests write under their own file names.
 */
#include "excelengine.h"
#include "filesizelimit.h"
#include "permissionchecks.h"
#include "workbook.h"
#include "workbookreader.h"
#include "workbookwriter.h"
#include "xlsxoracle.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <quazip.h>
#include <quazipfile.h>

namespace {

// A missing address gives an empty object, so its "v" reads as undefined and its flags as false;
// tests use this to check that a cell is absent.
QJsonObject cellOf(const QJsonObject& sheet, const QString& address)
{
    return sheet.value(QStringLiteral("cells")).toObject().value(address).toObject();
}

// The list keeps the dump's order, and a sheet with no "merges" key gives an empty list.
QStringList mergesOf(const QJsonObject& sheet)
{
    QStringList list;
    for (const QJsonValue& v : sheet.value(QStringLiteral("merges")).toArray())
        list << v.toString();
    return list;
}

// A zip holding the given parts, for hand-made damaged workbooks.
QByteArray makeZip(const QList<QPair<QString, QByteArray>>& parts)
{
    // The zip is built in memory, and buffer.data() is taken only after zip.close(), since the
    // bytes before closing do not yet form a whole zip archive.
    QBuffer buffer;
    QuaZip zip(&buffer);
    // Any failure returns an empty array, which the data row then passes to the reader as a
    // package that is not a zip.
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto& part : parts) {
        QuaZipFile file(&zip);
        // Each part is deflated at level 1, so a large part of repeated bytes, as in the
        // size-limit row, makes a small zip.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(part.first), nullptr, 0, 8 /* deflate */, 1))
            return QByteArray();
        file.write(part.second);
        file.close();
    }
    zip.close();
    return buffer.data();
}

// A minimal workbook part with one sheet "S" whose r:id rId1 resolves through kWorkbookRels to
// xl/worksheets/sheet1.xml; the damaged rows reuse both, so only the sheet part differs between
// them.
const QByteArray kWorkbookXml =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray kWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

// The workbook a locked folder holds: one row of 300 texts, "old text 0" in A1 to "old text 299" in KN1.
bool saveOldWorkbook(const QString& file)
{
    // The && chain stops at the first failing step, so a false result does not say whether create,
    // writeRow or save failed; column 300 is KN because 11·26 + 14 = 300.
    ExcelEngine first;
    QStringList old;
    for (int i = 0; i < 300; ++i)
        old << QStringLiteral("old text %1").arg(i);
    return first.create(file, false) && first.writeRow(old, 1, 1) && first.save();
}

} // namespace

// QtTest runs the private slots in order, with initTestCase first, and each slot ending in _data
// supplies the rows for the slot of the same name.
class TestExcelEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void columnName_data();
    void columnName();
    void rangeAddress_data();
    void rangeAddress();
    void exportReadByOpenpyxl();
    void formatsReadByOpenpyxl();
    void textsNeedingEscapes();
    void numberTextsStoredAsNumbers();
    void openpyxlWorkbookRead();
    void handMadeWorkbookRead();
    void sheetNamesMadeValid_data();
    void sheetNamesMadeValid();
    void sheetOperations();
    void operationsWithoutWorkbookFail();
    void createNewAndOpenOfMissingFile();
    void failedSaveKeepsOldFile();
    void lockedFolderSavesInPlace();
    void failedInPlaceWriteKeepsOldFile_data();
    void failedInPlaceWriteKeepsOldFile();
    void readAllShapes();
    void mergeEqualCells();
    void damagedWorkbooksRefused_data();
    void damagedWorkbooksRefused();

private:
    // One folder for the whole run: files of earlier tests stay until the test object is
    // destroyed, which is why tests choose different file names.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

void TestExcelEngine::initTestCase()
{
    // A temporary folder that could not be made fails initTestCase, and QtTest then runs no other
    // test.
    QVERIFY(dir.isValid());
    QByteArray out;
    // Checks once at the start that the oracle can make a workbook; its output becomes the failure
    // message.
    QVERIFY2(XlsxOracle::run({QStringLiteral("make"), path(QStringLiteral("probe.xlsx")), QStringLiteral("several")},
                             &out),
             out.constData());
}

// Column names are base 26 with digits A to Z and no zero: 27 = 1·26 + 1 gives AA, 52 = 1·26 + 26
// gives AZ, 702 = 26·26 + 26 gives ZZ, and 16384 is XFD; zero and negative columns give an empty
// name.
void TestExcelEngine::columnName_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("-3") << -3 << QString();
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("703") << 703 << "AAA";
    QTest::newRow("16384") << 16384 << "XFD";
}

void TestExcelEngine::columnName()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(ExcelEngine::columnName(column), name);
    // For real columns the name must also parse back: "AZ1" has to give column 52 again; empty
    // names are skipped because they have no address.
    if (column > 0) {
        const CellRange parsed = CellRange::parse(name + QStringLiteral("1"));
        QVERIFY(parsed.isValid());
        QCOMPARE(parsed.firstColumn(), column);
    }
}

void TestExcelEngine::rangeAddress_data()
{
    // The corners are first row, first column, last row and last column, so {5, 27, 7, 28} reads
    // as AA5:AB7.
    QTest::addColumn<QList<int>>("corners");
    QTest::addColumn<QString>("address");
    QTest::newRow("A1:C1") << QList<int>{1, 1, 1, 3} << "A1:C1";
    QTest::newRow("AA5:AB7") << QList<int>{5, 27, 7, 28} << "AA5:AB7";
    // A last column of 0 still yields text, "A2:2", the address of a write with no cells that
    // exportReadByOpenpyxl expects to fail.
    QTest::newRow("empty row write") << QList<int>{2, 1, 2, 0} << "A2:2";
}

void TestExcelEngine::rangeAddress()
{
    QFETCH(QList<int>, corners);
    QFETCH(QString, address);
    QCOMPARE(ExcelEngine::rangeAddress(corners[0], corners[1], corners[2], corners[3]), address);
}

void TestExcelEngine::exportReadByOpenpyxl()
{
    const QString file = path(QStringLiteral("export.xlsx"));
    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    QVERIFY(engine.isOpen());
    QVERIFY(engine.setSheetName(QStringLiteral("Result")));
    // The rows mix a plain number with texts a spreadsheet might reinterpret: leading zero "08",
    // trailing zero "1.50", padded spaces, a switch word and a formula-like "=A1".
    const QList<QStringList> rows{{"Freq(MHz)", "Power(dBm)", "I(uA)"},
                                  {"433.92", "08", "1.50"},
                                  {" lead", "trail ", "Reg1A = 0x05"},
                                  {"中文", "TRUE", "=A1"}};
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY(engine.writeRow(rows[i], i + 1, 1));
    QVERIFY(!engine.writeRow(QStringList(), 2, 1)); // "A2:2" addresses nothing
    // Column 30 is AD (1·26 + 4), so this writes AD3 and widens the used range to thirty columns.
    QVERIFY(engine.writeRow({"far"}, 3, 30));
    QVERIFY(engine.save());
    QVERIFY(engine.close());
    // After close there is no workbook left to save.
    QVERIFY(!engine.save());

    QString error;
    const QJsonObject book = XlsxOracle::dump(file, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets.at(0).toObject();
    QCOMPARE(sheet.value(QStringLiteral("name")).toString(), QStringLiteral("Result"));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QJsonObject cell = cellOf(sheet, ExcelEngine::columnName(c + 1) + QString::number(r + 1));
            // Text, also where it looks like a switch or a formula; only the plain number is a number.
            if (rows[r][c] == QLatin1String("433.92")) {
                QCOMPARE(cell.value(QStringLiteral("type")).toString(), QStringLiteral("n"));
                QCOMPARE(cell.value(QStringLiteral("v")).toDouble(), 433.92);
                continue;
            }
            QCOMPARE(cell.value(QStringLiteral("type")).toString(), QStringLiteral("s"));
            QCOMPARE(cell.value(QStringLiteral("v")).toString(), rows[r][c]);
        }
    }
    QCOMPARE(cellOf(sheet, QStringLiteral("AD3")).value(QStringLiteral("v")).toString(), QStringLiteral("far"));
    // Thirteen cells: four rows of three plus AD3, so the failed empty write added nothing.
    QCOMPARE(sheet.value(QStringLiteral("cells")).toObject().size(), 13);

    // And our own reader gives the same rows back.
    ExcelEngine reader;
    QVERIFY(reader.open(file, false));
    const QList<QList<QVariant>> back = reader.readAll();
    QCOMPARE(back.size(), 4);
    // readAll pads every row to the used range A..AD, so row 1 has 30 entries although only three
    // were written.
    QCOMPARE(back[0].size(), 30);
    QCOMPARE(back[1][1].toString(), QStringLiteral("08"));
    QCOMPARE(back[2][0].toString(), QStringLiteral(" lead"));
    QCOMPARE(back[2][29].toString(), QStringLiteral("far"));
    // A cell never written reads as an invalid QVariant, not as an empty string.
    QVERIFY(!back[0][29].isValid());
}

void TestExcelEngine::formatsReadByOpenpyxl()
{
    const QString file = path(QStringLiteral("formats.xlsx"));
    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    QVERIFY(engine.writeRow({"Title", "", ""}, 1, 1));
    QVERIFY(engine.writeRow({"a", "b", "c"}, 2, 1));
    QVERIFY(engine.mergeRange(QStringLiteral("A1:C1")));
    QVERIFY(!engine.mergeCells(1, 2, 2, 2)); // overlaps A1:C1
    QVERIFY(engine.setRangeBold(QStringLiteral("A1:C1"), true));
    QVERIFY(engine.setCellFontSize(1, 1, 16));
    QVERIFY(engine.centerRange(QStringLiteral("A1:C1")));
    QVERIFY(engine.setCellWrap(2, 3, true));
    QVERIFY(engine.setCellBold(2, 2, true));
    QVERIFY(engine.setColumnWidth(2, 25));
    QVERIFY(engine.setRowHeight(2, 30));
    // Row 5 gets a height although it has no cells, and the dump must still list that height.
    QVERIFY(engine.setRowHeight(5, 40)); // a row with a height and no cells
    QVERIFY(engine.setRowHeight(6, 20));
    // The height set on row 6 is dropped again by autoFitRow, so "heights" has no key "6".
    QVERIFY(engine.autoFitRow(6));
    // A width of 300 and a font size of 0 are refused.
    QVERIFY(!engine.setColumnWidth(2, 300));
    QVERIFY(!engine.setCellFontSize(1, 1, 0));
    QVERIFY(engine.save());

    QString error;
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(file, &error), QStringLiteral("Sheet1"));
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    QCOMPARE(mergesOf(sheet), QStringList{QStringLiteral("A1:C1")});
    const QJsonObject a1 = cellOf(sheet, QStringLiteral("A1"));
    QCOMPARE(a1.value(QStringLiteral("v")).toString(), QStringLiteral("Title"));
    QVERIFY(a1.value(QStringLiteral("bold")).toBool());
    QCOMPARE(a1.value(QStringLiteral("size")).toDouble(), 16.0);
    QCOMPARE(a1.value(QStringLiteral("h")).toString(), QStringLiteral("center"));
    QCOMPARE(a1.value(QStringLiteral("vert")).toString(), QStringLiteral("center"));
    // Only C2 was given wrap directly, so A1 reports wrap through one of the calls on the range
    // A1:C1.
    QVERIFY(a1.value(QStringLiteral("wrap")).toBool());
    QVERIFY(cellOf(sheet, QStringLiteral("C2")).value(QStringLiteral("wrap")).toBool());
    QVERIFY(!cellOf(sheet, QStringLiteral("C2")).value(QStringLiteral("bold")).toBool());
    QVERIFY(cellOf(sheet, QStringLiteral("B2")).value(QStringLiteral("bold")).toBool());
    // Bold alone leaves the font size at 11.
    QCOMPARE(cellOf(sheet, QStringLiteral("B2")).value(QStringLiteral("size")).toDouble(), 11.0);
    QCOMPARE(sheet.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble(), 25.0);
    const QJsonObject heights = sheet.value(QStringLiteral("heights")).toObject();
    QCOMPARE(heights.value(QStringLiteral("2")).toDouble(), 30.0);
    QCOMPARE(heights.value(QStringLiteral("5")).toDouble(), 40.0);
    QVERIFY(!heights.contains(QStringLiteral("6")));

    // Formats survive our own round trip, so an opened workbook saves without losing them.
    ExcelEngine again;
    QVERIFY(again.open(file, false));
    const QString copy = path(QStringLiteral("formats-copy.xlsx"));
    QVERIFY(again.saveAs(copy));
    const QJsonObject copied = XlsxOracle::sheet(XlsxOracle::dump(copy), QStringLiteral("Sheet1"));
    // Cells, merges, widths and heights of the copy must equal the first dump exactly, so any
    // format the reader drops would show here.
    QCOMPARE(copied.value(QStringLiteral("cells")).toObject(), sheet.value(QStringLiteral("cells")).toObject());
    QCOMPARE(mergesOf(copied), mergesOf(sheet));
    QCOMPARE(copied.value(QStringLiteral("widths")), sheet.value(QStringLiteral("widths")));
    QCOMPARE(copied.value(QStringLiteral("heights")), sheet.value(QStringLiteral("heights")));
}

void TestExcelEngine::textsNeedingEscapes()
{
    // Control characters cannot stand in XML; texts that look like escapes must come back unchanged.
    const QStringList texts{QStringLiteral("bell\x07" "end"), QStringLiteral("_x0041_ literal"),
                            QStringLiteral("tab\tline\nbreak"), QString(QChar(0xD800)) + QStringLiteral("lone"),
                            QStringLiteral("  both  "), QStringLiteral("a & b < c > \"d\"")};
    const QString file = path(QStringLiteral("escapes.xlsx"));
    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    QVERIFY(engine.writeRow(texts, 1, 1));
    QVERIFY(engine.save());

    ExcelEngine reader;
    QVERIFY(reader.open(file, false));
    const QList<QList<QVariant>> rows = reader.readAll();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].size(), texts.size());
    // Every text, control characters and the escape-looking "_x0041_" included, must read back
    // exactly through our reader.
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(rows[0][i].toString(), texts[i]);

    QString error;
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(file, &error), QStringLiteral("Sheet1"));
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    // The oracle is checked only on tab and line break, the padded text and the XML markup
    // characters.
    QCOMPARE(cellOf(sheet, QStringLiteral("C1")).value(QStringLiteral("v")).toString(), texts[2]);
    QCOMPARE(cellOf(sheet, QStringLiteral("E1")).value(QStringLiteral("v")).toString(), texts[4]);
    QCOMPARE(cellOf(sheet, QStringLiteral("F1")).value(QStringLiteral("v")).toString(), texts[5]);
}

// Texts written into cells: those a spreadsheet would take for numbers are stored as numbers, the
// rest as text, and both read back as the very text written.
void TestExcelEngine::numberTextsStoredAsNumbers()
{
    struct Case
    {
        QString text;
        bool number;
    };
    // Each true case is a plain decimal that prints back as the same text; each false case is not
    // a plain decimal or would print differently, e.g. "12.50" as 12.5 and "00123" as 123.
    const QVector<Case> cases = {
        {"433.92", true},
        {"-12.5", true},
        {"0", true},
        {"12", true},
        {"0.001", true},
        {"1234567", true},
        {"0x0A", false},
        {"00123", false},
        {"12.50", false},
        {"1e5", false},
        {"Reg1A = 0x05", false},
        {"", false},
        {"-0", false},
        {"+5", false},
        {".5", false},
        {"5.", false},
        {" 12", false},
        {"1,5", false},
        {"12345678901234567890", false},
        {"1e+21", false},
        {"inf", false},
        {"nan", false},
    };
    QStringList texts;
    for (const Case& c : cases)
        texts << c.text;
    const QString file = path(QStringLiteral("numbers.xlsx"));
    {
        // The block ends the writing engine's life before the file is dumped and reopened.
        ExcelEngine engine;
        QVERIFY(engine.create(file, false));
        QVERIFY(engine.writeRow(texts, 1, 1));
        // setCellText follows the same rule as writeRow: A2 becomes a number and B2 stays text.
        QVERIFY(engine.setCellText(2, 1, QStringLiteral("433.92")));
        QVERIFY(engine.setCellText(2, 2, QStringLiteral("0x0A")));
        QVERIFY(engine.save());
    }

    QString error;
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(file, &error), QStringLiteral("Sheet1"));
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        const QJsonObject cell = cellOf(sheet, ExcelEngine::columnName(i + 1) + QLatin1Char('1'));
        const QString where = QStringLiteral("\"%1\"").arg(c.text);
        // "n" marks a stored number and "s" a stored text in the dump.
        QVERIFY2(cell.value(QStringLiteral("type")).toString() == (c.number ? "n" : "s"), qPrintable(where));
        if (c.number)
            QVERIFY2(cell.value(QStringLiteral("v")).toDouble() == c.text.toDouble(), qPrintable(where));
        else
            QVERIFY2(cell.value(QStringLiteral("v")).toString() == c.text, qPrintable(where));
    }
    QCOMPARE(cellOf(sheet, QStringLiteral("A2")).value(QStringLiteral("type")).toString(),
             QStringLiteral("n"));
    QCOMPARE(cellOf(sheet, QStringLiteral("B2")).value(QStringLiteral("type")).toString(),
             QStringLiteral("s"));

    ExcelEngine reader;
    QVERIFY(reader.open(file, false));
    const QList<QList<QVariant>> rows = reader.readAll();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        const QString where = QStringLiteral("\"%1\"").arg(c.text);
        // The failure message shows which text was read back wrongly and what came back.
        QVERIFY2(rows[0][i].toString() == c.text, qPrintable(where + " read as " + rows[0][i].toString()));
        // Number cells come back as doubles, whose text still equals what was written because only
        // texts that print back unchanged were stored as numbers.
        QVERIFY2((rows[0][i].userType() == QMetaType::Double) == c.number, qPrintable(where));
    }
    QCOMPARE(rows[1][0].toString(), QStringLiteral("433.92"));
    QCOMPARE(rows[1][1].toString(), QStringLiteral("0x0A"));
}

void TestExcelEngine::openpyxlWorkbookRead()
{
    const QString file = path(QStringLiteral("several.xlsx"));
    QByteArray out;
    // The same "several" workbook as in initTestCase, made again under a name of this test.
    QVERIFY2(XlsxOracle::run({QStringLiteral("make"), file, QStringLiteral("several")}, &out), out.constData());

    ExcelEngine engine;
    QVERIFY(engine.open(file, false));
    QCOMPARE(engine.sheetCount(), 3);
    // Without an index sheetName gives the current sheet; with one it counts from 1.
    QCOMPARE(engine.sheetName(), QStringLiteral("Data"));
    QCOMPARE(engine.sheetName(2), QStringLiteral("Empty"));
    QCOMPARE(engine.sheetName(3), QStringLiteral("Second"));

    const QList<QList<QVariant>> rows = engine.readAll();
    // Every row is padded to five columns A..E, with invalid QVariants where cells are missing.
    QCOMPARE(rows.size(), 7); // A1:E7
    for (const auto& row : rows)
        QCOMPARE(row.size(), 5);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("Reg10"));
    QCOMPARE(rows[1][1].toString(), QStringLiteral("Reg11 = 0x80"));
    // Numbers come back as numbers whose text reads as the spreadsheet shows them.
    QCOMPARE(rows[2][0].userType(), int(QMetaType::Double));
    QCOMPARE(rows[2][0].toString(), QStringLiteral("5"));
    QCOMPARE(rows[2][1].toString(), QStringLiteral("2.5"));
    QCOMPARE(rows[2][2].userType(), int(QMetaType::Bool));
    QVERIFY(rows[2][2].toBool());
    QCOMPARE(rows[3][0].toString(), QStringLiteral("same text")); // a shared string used twice
    QVERIFY(!rows[3][1].isValid());
    QCOMPARE(rows[3][2].toString(), QStringLiteral("  padded  "));
    QVERIFY(!rows[4][0].isValid());
    QCOMPARE(rows[6][4].toString(), QStringLiteral("far"));

    // Selecting by name ignores case: "empty" finds "Empty".
    QVERIFY(engine.selectSheet(QStringLiteral("empty")));
    QCOMPARE(engine.sheetName(), QStringLiteral("Empty"));
    QVERIFY(engine.readAll().isEmpty());
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // An empty sheet reports the used range A1:A1 and returns true although readAll gives no rows.
    QVERIFY(engine.usedRange(&r1, &c1, &r2, &c2));
    QCOMPARE(QList<int>({r1, c1, r2, c2}), QList<int>({1, 1, 1, 1}));

    // Selecting by index counts from 1, so 3 is "Second".
    QVERIFY(engine.selectSheet(3));
    const QList<QList<QVariant>> second = engine.readAll();
    // The used range starts where the cells start (B2:C3).
    QCOMPARE(second.size(), 2);
    // The first row read is row 2: B2 holds "only" and C2 is empty.
    QCOMPARE(second[0], QList<QVariant>({QStringLiteral("only"), QVariant()}));
    QCOMPARE(second[1][1].toDouble(), -17.0);
    QVERIFY(engine.usedRange(&r1, &c1, &r2, &c2));
    QCOMPARE(QList<int>({r1, c1, r2, c2}), QList<int>({2, 2, 3, 3}));
    QCOMPARE(engine.lastUsedRow(), 3);
}

void TestExcelEngine::handMadeWorkbookRead()
{
    const QString file = path(QStringLiteral("mixed.xlsx"));
    QByteArray out;
    QVERIFY2(XlsxOracle::run({QStringLiteral("raw"), file, QStringLiteral("mixed")}, &out), out.constData());

    ExcelEngine engine;
    QVERIFY(engine.open(file, false));
    QCOMPARE(engine.sheetName(), QStringLiteral("Raw"));
    const QList<QList<QVariant>> rows = engine.readAll();

    // Every cell openpyxl sees, we see with the same value.
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(file), QStringLiteral("Raw"));
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    // The oracle sees eight cells in the hand-made sheet.
    QCOMPARE(cells.size(), 8);
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const CellRange at = CellRange::parse(it.key());
        // Addresses are 1-based and the rows 0-based; QList::value gives an invalid QVariant when
        // out of range, so a cell we fail to read compares as null against the oracle's value.
        const QVariant ours = rows.value(at.firstRow() - 1).value(at.firstColumn() - 1);
        const QJsonValue theirs = it.value().toObject().value(QStringLiteral("v"));
        QCOMPARE(ours.toJsonValue(), theirs);
    }
    QCOMPARE(rows[0][0].toString(), QStringLiteral("Reg1A = 0x05")); // rich runs joined, phonetic left out
    QCOMPARE(rows[1][0].toString(), QStringLiteral("Reg10=0x01"));
    // Four rows, so the reader's used range ends where the oracle's cells end.
    QCOMPARE(rows.size(), 4);
    QVERIFY(!rows[2][0].isValid());
}

void TestExcelEngine::sheetNamesMadeValid_data()
{
    // Each row gives the requested name and the name the sheet must end up with.
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("given");
    QTest::newRow("plain") << "ZAVIX" << "ZAVIX";
    QTest::newRow("forbidden") << "a/b\\c:d*e?f[g]" << "a_b_c_d_e_f_g_";
    // Names are cut to 31 characters.
    QTest::newRow("long") << QString(40, QChar('x')) << QString(31, QChar('x'));
    QTest::newRow("empty") << "" << "Sheet";
    // Both the empty name and "history" fall back to "Sheet".
    QTest::newRow("reserved") << "history" << "Sheet";
    // Enclosing apostrophes are removed.
    QTest::newRow("quotes") << "'quoted'" << "quoted";
    // A name equal to an existing sheet's name apart from case gets " (2)" appended.
    QTest::newRow("clash ignoring case") << "OTHER" << "OTHER (2)";
}

void TestExcelEngine::sheetNamesMadeValid()
{
    QFETCH(QString, wanted);
    QFETCH(QString, given);
    // Each data row makes names.xlsx again, replacing the file of the previous row on save.
    const QString file = path(QStringLiteral("names.xlsx"));
    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    // addSheet puts "other" before Sheet1, so index 2 is Sheet1, which gets the wanted name and
    // can clash with "other".
    QVERIFY(engine.addSheet(QStringLiteral("other")));
    QVERIFY(engine.selectSheet(2));
    QVERIFY(engine.setSheetName(wanted));
    QCOMPARE(engine.sheetName(), given);
    QVERIFY(Workbook::isValidSheetName(engine.sheetName()));
    QVERIFY(engine.save());
    QString error;
    const QJsonObject book = XlsxOracle::dump(file, &error);
    // The saved file must hold a sheet under the corrected name, not only the engine's state.
    QVERIFY2(!XlsxOracle::sheet(book, given).isEmpty(), qPrintable(error));
}

void TestExcelEngine::sheetOperations()
{
    const QString file = path(QStringLiteral("sheets.xlsx"));
    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    // The last sheet cannot be deleted.
    QVERIFY(!engine.deleteSheet(1)); // the only sheet stays
    QVERIFY(engine.addSheet(QStringLiteral("Two")));
    QCOMPARE(engine.sheetName(), QStringLiteral("Two"));
    QCOMPARE(engine.sheetCount(), 2);
    QCOMPARE(engine.sheetName(1), QStringLiteral("Two")); // added before the active sheet
    QCOMPARE(engine.sheetName(2), QStringLiteral("Sheet1"));
    QVERIFY(engine.setCellText(2, 2, QStringLiteral("on two")));
    QVERIFY(engine.renameSheet(QStringLiteral("Sheet1"), QStringLiteral("One")));
    QVERIFY(!engine.renameSheet(QStringLiteral("nope"), QStringLiteral("x")));
    QVERIFY(engine.selectSheet(7)); // the collection exists ...
    QVERIFY(!engine.setCellText(1, 1, QStringLiteral("x"))); // ... but there is no current sheet
    QVERIFY(engine.selectSheet(QStringLiteral("one")));
    // Writes "fill" into A1, B1, A2 and B2.
    QVERIFY(engine.setRangeText(QStringLiteral("A1:B2"), QStringLiteral("fill")));
    QVERIFY(engine.setCellBold(1, 1, true));
    // Clearing removes values but keeps formats, so A1 stays bold with no value.
    QVERIFY(engine.clearRange(QStringLiteral("A1:A2")));
    QVERIFY(!engine.cellValue(1, 1).isValid());
    QCOMPARE(engine.cellValue(2, 2).toString(), QStringLiteral("fill"));
    // B2 had no format, so clearing it removes the cell entirely from the saved sheet.
    QVERIFY(engine.clearCell(2, 2));
    // Row 0 is not a valid address.
    QVERIFY(!engine.setRangeText(QStringLiteral("B0:C2"), QStringLiteral("x")));
    // A range over the whole sheet is refused as too large.
    QVERIFY(!engine.setRangeText(QStringLiteral("A1:XFD1048576"), QStringLiteral("x"))); // too large
    QVERIFY(engine.deleteSheet(QStringLiteral("Two")));
    // A sheet already deleted cannot be deleted again.
    QVERIFY(!engine.deleteSheet(QStringLiteral("Two")));
    QCOMPARE(engine.sheetCount(), 1);
    QVERIFY(engine.save());

    const QJsonObject book = XlsxOracle::dump(file);
    const QJsonObject one = XlsxOracle::sheet(book, QStringLiteral("One"));
    QVERIFY(!one.isEmpty());
    QCOMPARE(book.value(QStringLiteral("sheets")).toArray().size(), 1);
    // The cleared cell keeps its format, the others of A1:B2 kept their text.
    const QJsonObject a1 = cellOf(one, QStringLiteral("A1"));
    QVERIFY(a1.value(QStringLiteral("bold")).toBool());
    QVERIFY(a1.value(QStringLiteral("v")).isNull());
    QCOMPARE(cellOf(one, QStringLiteral("B1")).value(QStringLiteral("v")).toString(), QStringLiteral("fill"));
    QVERIFY(!one.value(QStringLiteral("cells")).toObject().contains(QStringLiteral("B2")));
}

void TestExcelEngine::operationsWithoutWorkbookFail()
{
    ExcelEngine engine;
    // Round one runs on a fresh engine, round two on one that made a workbook and closed it; every
    // call must fail the same way both times.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(!engine.save());
        QVERIFY(!engine.saveAs(path(QStringLiteral("never.xlsx"))));
        QVERIFY(!engine.writeRow({"a"}, 1, 1));
        QVERIFY(engine.readAll().isEmpty());
        QVERIFY(!engine.setSheetName(QStringLiteral("x")));
        QVERIFY(!engine.selectSheet(1));
        QVERIFY(!engine.addSheet(QStringLiteral("x")));
        QVERIFY(!engine.deleteSheet(1));
        QCOMPARE(engine.sheetCount(), 0);
        QVERIFY(engine.sheetName().isEmpty());
        QVERIFY(!engine.setCellText(1, 1, QStringLiteral("x")));
        QVERIFY(!engine.cellValue(1, 1).isValid());
        QVERIFY(!engine.mergeRange(QStringLiteral("A1:B1")));
        int row = -5;
        // A failing usedRange leaves its outputs untouched, and null pointers are allowed for
        // outputs not wanted.
        QVERIFY(!engine.usedRange(&row, nullptr, nullptr, nullptr));
        QCOMPARE(row, -5);
        QCOMPARE(engine.lastUsedRow(), 0);
        QVERIFY(!engine.setColumnWidth(1, 10));
        QVERIFY(!engine.setRangeBold(QStringLiteral("A1"), true));
        QVERIFY(engine.mergeEqualCells(1, 1));
        // Closing when no workbook is open still succeeds.
        QVERIFY(engine.close());
        // Second round: the same after a workbook was made and closed.
        QVERIFY(engine.create(path(QStringLiteral("closed.xlsx")), false));
        QVERIFY(engine.close());
    }
    QVERIFY(engine.isOpen()); // nothing clears it
    // Neither the refused saveAs nor create followed by close wrote a file.
    QVERIFY(!QFile::exists(path(QStringLiteral("never.xlsx"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("closed.xlsx"))));

    ExcelEngine unnamed;
    QVERIFY(!unnamed.create(QString(), false));
    // An empty file name fails create at once with this fixed message.
    QCOMPARE(unnamed.lastError(), QStringLiteral("Error: the file name is empty!"));
    QVERIFY(!unnamed.isOpen());
}

void TestExcelEngine::createNewAndOpenOfMissingFile()
{
    const QString existing = path(QStringLiteral("existing.xlsx"));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();

    ExcelEngine refuse;
    // createNew refuses a file that already exists and opens nothing.
    QVERIFY(!refuse.createNew(existing, false));
    QCOMPARE(refuse.lastError(), QStringLiteral("Error: the file already exists!"));
    QVERIFY(!refuse.isOpen());

    // create no longer removes the file at once: only a successful save replaces it.
    ExcelEngine replace;
    QVERIFY(replace.create(existing, false));
    QVERIFY(QFile::exists(existing));
    QVERIFY(replace.writeRow({"new"}, 1, 1));
    QVERIFY(replace.save());
    ExcelEngine check;
    QVERIFY(check.open(existing, false));
    // The file now holds exactly the one new cell; "keep me" is gone.
    QCOMPARE(check.readAll(), QList<QList<QVariant>>({{QStringLiteral("new")}}));

    const QString missing = path(QStringLiteral("missing.xlsx"));
    ExcelEngine engine;
    // Opening a missing file gives a new workbook with one sheet; nothing is written until save.
    QVERIFY(engine.open(missing, false));
    QCOMPARE(engine.sheetCount(), 1);
    QVERIFY(!QFile::exists(missing));
    QVERIFY(engine.save());
    QVERIFY(QFile::exists(missing));

    // A file that is not a workbook does not open.
    const QString junk = path(QStringLiteral("junk.xlsx"));
    QFile j(junk);
    QVERIFY(j.open(QIODevice::WriteOnly));
    // The bytes start with the zip local-file signature but hold no valid archive.
    j.write("PK\x03\x04 not really a zip");
    j.close();
    ExcelEngine bad;
    QVERIFY(!bad.open(junk, false));
    QVERIFY(!bad.isOpen());
    // A failed open leaves nothing to read.
    QVERIFY(bad.readAll().isEmpty());
}

void TestExcelEngine::failedSaveKeepsOldFile()
{
    const QString file = path(QStringLiteral("old.xlsx"));
    {
        ExcelEngine first;
        QVERIFY(first.create(file, false));
        QVERIFY(first.writeRow({"old"}, 1, 1));
        QVERIFY(first.save());
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    QStringList big;
    for (int i = 0; i < 200; ++i)
        big << QStringLiteral("text %1 that takes room").arg(i);
    // Two hundred texts make the file larger than the 256-byte limit below, so the write fails
    // part way.
    QVERIFY(engine.writeRow(big, 1, 1));
    {
        // The limit holds only inside this block; once it ends, the file size is unlimited again.
        FileSizeLimit limit(256); // as on a full disk
        QVERIFY(limit.isActive());
        QVERIFY(!engine.save());
    }
    // A failed save always sets lastError.
    QVERIFY(!engine.lastError().isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old bytes are still there unchanged.
    QCOMPARE(f.readAll(), before);
    f.close();
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("old.xlsx*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("old.xlsx")});

    ExcelEngine nowhere;
    // create accepts a path in a folder that does not exist; only save fails.
    QVERIFY(nowhere.create(path(QStringLiteral("no/such/folder/x.xlsx")), false));
    QVERIFY(!nowhere.save());
}

// A folder that takes no new files but whose workbook may be written: the save writes the file in
// place instead of failing, and nothing of the longer old workbook remains in it.
void TestExcelEngine::lockedFolderSavesInPlace()
{
    const QString locked = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString file = locked + QStringLiteral("/book.xlsx");
    QVERIFY(saveOldWorkbook(file));
    // Owner read and execute only: the folder's existing file can still be opened, but no new
    // entry can be created next to it.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    {
        PermissionChecks checks;
        QVERIFY(checks.isActive());
        // Makes sure the folder really refuses new files before the save is tested.
        QVERIFY(!QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly));
        ExcelEngine engine;
        QVERIFY(engine.create(file, false));
        QVERIFY(engine.writeRow({"new", "row"}, 1, 1));
        QVERIFY2(engine.save(), qPrintable(engine.lastError()));
    }
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The in-place save left no temporary or backup file in the folder.
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    ExcelEngine reader;
    QVERIFY(reader.open(file, false));
    // Only the new row is read, so none of the 300 old columns survived in the longer old file.
    QCOMPARE(reader.readAll(), QList<QList<QVariant>>({{QStringLiteral("new"), QStringLiteral("row")}}));
}

void TestExcelEngine::failedInPlaceWriteKeepsOldFile_data()
{
    // Where the write stops, counted in bytes of the old file's size (-1: no stop by the seam, a
    // file size limit fails the real write instead, as a full disk does).
    QTest::addColumn<int>("stopAtPercent");
    QTest::addColumn<QString>("reason");
    // 0 means the first write is already refused; 50 and 110 stop half way through and just past
    // the old size.
    QTest::newRow("at the first byte") << 0 << "cannot write";
    QTest::newRow("inside the old bytes") << 50 << "cannot write";
    QTest::newRow("past the old size") << 110 << "cannot write";
    // With -1 the seam passes everything and FileSizeLimit fails the write instead, with the
    // system's "File too large" text.
    QTest::newRow("file size limit") << -1 << "File too large";
}

// A folder that takes no new files: the workbook is written in place, and a write that fails part
// way puts the old workbook back whole.
void TestExcelEngine::failedInPlaceWriteKeepsOldFile()
{
    QFETCH(int, stopAtPercent);
    QFETCH(QString, reason);
    // A separate folder per data row, named after the row tag with spaces turned to dashes, so
    // every row starts with a fresh old workbook.
    const QString locked = path(QStringLiteral("locked-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(QDir().mkdir(locked));
    const QString file = locked + QStringLiteral("/book.xlsx");
    QVERIFY(saveOldWorkbook(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    Workbook book;
    Worksheet* sheet = book.appendSheet(QStringLiteral("Sheet1"));
    // Nine hundred texts fill 30 rows of 30 columns: i = 31 goes to row 1 + 31/30 = 2, column 1 +
    // 31%30 = 2.
    for (int i = 0; i < 900; ++i)
        sheet->setValue(1 + i / 30, 1 + i % 30, QStringLiteral("a longer new text %1").arg(i));
    // The stop point in bytes: with an old file of 10000 bytes and 50 percent it is 5000.
    const qint64 stopAt = qint64(before.size()) * stopAtPercent / 100;
    qint64 written = 0;
    // The seam forwards each write until stopAt bytes have passed, gives a short write for the
    // chunk that crosses it, then returns -1 for each later write.
    const WorkbookWriter::FileWrite seam = [&](QFileDevice& out, const char* data, qint64 size) -> qint64 {
        if (stopAtPercent < 0)
            return out.write(data, size);
        // n is what is left of the budget: with 4990 bytes written and stopAt 5000, a 100-byte
        // chunk writes only 10, and the next call gets n = 0 and fails.
        const qint64 n = qMin(size, stopAt - written);
        if (n <= 0)
            return -1;
        written += n;
        return out.write(data, n);
    };

    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    QString error;
    bool saved;
    {
        PermissionChecks checks;
        QVERIFY(checks.isActive());
        QVERIFY(!QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly));
        std::unique_ptr<FileSizeLimit> limit;
        if (stopAtPercent < 0)
            limit = std::make_unique<FileSizeLimit>(before.size() + 64);
        saved = WorkbookWriter::save(book, file, seam, &error);
    }
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Every row must fail: the seam or the size limit stops the new, larger workbook.
    QVERIFY(!saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();
    // The error names the cause and ends by saying the old file was kept.
    QVERIFY2(error.contains(reason) && error.endsWith(QStringLiteral("the old file was kept")),
             qPrintable(error));
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    QString oracleError;
    const QJsonObject oldSheet =
        XlsxOracle::sheet(XlsxOracle::dump(file, &oracleError), QStringLiteral("Sheet1"));
    QVERIFY2(!oldSheet.isEmpty(), qPrintable(oracleError));
    QCOMPARE(cellOf(oldSheet, QStringLiteral("A1")).value(QStringLiteral("v")).toString(),
             QStringLiteral("old text 0"));
    QCOMPARE(cellOf(oldSheet, QStringLiteral("KN1")).value(QStringLiteral("v")).toString(),
             QStringLiteral("old text 299"));
}

void TestExcelEngine::readAllShapes()
{
    const QString file = path(QStringLiteral("shapes.xlsx"));
    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    // A new empty sheet reads as no rows at all.
    QVERIFY(engine.readAll().isEmpty()); // empty sheet
    QVERIFY(engine.setCellText(2, 3, QStringLiteral("Reg10 = 0x01")));
    // A single used cell gives its one row, so a one-cell workbook still loads.
    QCOMPARE(engine.readAll(), QList<QList<QVariant>>({{QStringLiteral("Reg10 = 0x01")}}));
    // With B4 set the used range is B2:C4, three rows of two columns, and missing cells are
    // invalid.
    QVERIFY(engine.setCellText(4, 2, QStringLiteral("x")));
    const QList<QList<QVariant>> rows = engine.readAll();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QList<QVariant>({QVariant(), QStringLiteral("Reg10 = 0x01")}));
    QCOMPARE(rows[1], QList<QVariant>({QVariant(), QVariant()}));
    QCOMPARE(rows[2], QList<QVariant>({QStringLiteral("x"), QVariant()}));

    // Two cells at opposite corners span the whole sheet: nothing is read rather than running out
    // of memory, and the workbook still saves and reopens.
    QVERIFY(engine.setCellText(CellRange::kMaxRow, CellRange::kMaxColumn, QStringLiteral("corner")));
    QVERIFY(engine.readAll().isEmpty());
    // lastUsedRow still reports the corner, although readAll refuses the huge range.
    QCOMPARE(engine.lastUsedRow(), CellRange::kMaxRow);
    QVERIFY(engine.save());
    ExcelEngine reopened;
    QVERIFY(reopened.open(file, false));
    // The corner cell survives save and reopen.
    QCOMPARE(reopened.cellValue(CellRange::kMaxRow, CellRange::kMaxColumn).toString(), QStringLiteral("corner"));
}

void TestExcelEngine::mergeEqualCells()
{
    const QString file = path(QStringLiteral("runs.xlsx"));
    ExcelEngine engine;
    QVERIFY(engine.create(file, false));
    // Column A gets runs of equal texts below a head, and column B the row index, written as
    // numbers.
    const QStringList column{"head", "a", "a", "a", "b", "c", "c"};
    for (int i = 0; i < column.size(); ++i)
        QVERIFY(engine.writeRow({column[i], QString::number(i)}, i + 1, 1));
    // Runs of equal texts in column A below the head are merged: rows 2 to 4 ("a") and 6 to 7
    // ("c"); the single "b" stays unmerged.
    QVERIFY(engine.mergeEqualCells(1, 2));
    // The merged-away cells lose their values; the upper-left one keeps it.
    QCOMPARE(engine.cellValue(2, 1).toString(), QStringLiteral("a"));
    QVERIFY(!engine.cellValue(3, 1).isValid());
    QVERIFY(!engine.cellValue(4, 1).isValid());
    QVERIFY(!engine.cellValue(7, 1).isValid());
    QVERIFY(engine.save());

    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(file), QStringLiteral("Sheet1"));
    QCOMPARE(mergesOf(sheet), QStringList({QStringLiteral("A2:A4"), QStringLiteral("A6:A7")}));
    QCOMPARE(cellOf(sheet, QStringLiteral("A2")).value(QStringLiteral("v")).toString(), QStringLiteral("a"));
    QCOMPARE(cellOf(sheet, QStringLiteral("A5")).value(QStringLiteral("v")).toString(), QStringLiteral("b"));
    // The unmerged A5 is centered vertically as well.
    QCOMPARE(cellOf(sheet, QStringLiteral("A5")).value(QStringLiteral("vert")).toString(), QStringLiteral("center"));
    // B7 was written as "6", a plain number, so it is stored as 6.0.
    QCOMPARE(cellOf(sheet, QStringLiteral("B7")).value(QStringLiteral("v")).toDouble(), 6.0);
}

void TestExcelEngine::damagedWorkbooksRefused_data()
{
    const QByteArray rootRels = "";
    QTest::addColumn<QByteArray>("package");
    QTest::newRow("not a zip") << QByteArray("hello");
    // A zip without xl/workbook.xml.
    QTest::newRow("no workbook part") << makeZip({{"xl/other.xml", "<a/>"}});
    // A workbook part that lists no sheets.
    QTest::newRow("no worksheet") << makeZip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
    QTest::newRow("broken xml") << makeZip({{"xl/workbook.xml", kWorkbookXml},
                                            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"}});
    // Any DOCTYPE with entity declarations makes the package refused.
    QTest::newRow("doctype") << makeZip(
        {{"xl/workbook.xml", kWorkbookXml},
         {"xl/_rels/workbook.xml.rels", kWorkbookRels},
         {"xl/worksheets/sheet1.xml", "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet><sheetData/></worksheet>"}});
    // Column XFE is 16385, one past the last column XFD.
    QTest::newRow("cell address outside the sheet")
        << makeZip({{"xl/workbook.xml", kWorkbookXml},
                    {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                    {"xl/worksheets/sheet1.xml",
                     "<worksheet><sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>"}});
    // A row number beyond the range of int.
    QTest::newRow("row number overflow")
        << makeZip({{"xl/workbook.xml", kWorkbookXml},
                    {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                    {"xl/worksheets/sheet1.xml",
                     "<worksheet><sheetData><row r=\"99999999999\"><c><v>1</v></c></row></sheetData></worksheet>"}});
    // Two hundred nested elements under worksheet, deeper than the reader accepts.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    QTest::newRow("nested too deeply") << makeZip({{"xl/workbook.xml", kWorkbookXml},
                                                   {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                                   {"xl/worksheets/sheet1.xml", "<worksheet>" + deep}});
    // A small file that unpacks to more than the reader accepts.
    QTest::newRow("part beyond the size limit")
        << makeZip({{"xl/workbook.xml", kWorkbookXml},
                    {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                    {"xl/worksheets/sheet1.xml",
                     "<worksheet>" + QByteArray(int(WorkbookReader::kMaxPartSize) + 1, ' ') + "</worksheet>"}});
    Q_UNUSED(rootRels);
}

void TestExcelEngine::damagedWorkbooksRefused()
{
    QFETCH(QByteArray, package);
    // The reader reads the package straight from memory, with no file involved.
    QBuffer buffer(&package);
    Workbook book;
    WorkbookReader reader;
    QVERIFY(!reader.read(&buffer, book));
    // A refused package always comes with an error text.
    QVERIFY(!reader.errorString().isEmpty());
}

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestExcelEngine)
#include "tst_excelengine.moc"
