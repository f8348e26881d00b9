/*
 * Keeps one in-memory workbook, owned through a unique pointer, and a raw pointer to its current
 * sheet. create, createNew and open each build a workbook and pass it to bind, which makes the
 * first sheet current. Cell writes convert text through storedValue, readAll turns the used range
 * into rows of values, and save and saveAs hand the workbook to WorkbookWriter. Sheet indices here
 * count from 1 and are shifted to the workbook's 0-based ones.
 */
#include "excelengine.h"

#include "workbook.h"
#include "workbookreader.h"
#include "workbookwriter.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

ExcelEngine::ExcelEngine(QObject* parent) : QObject(parent) {}

ExcelEngine::~ExcelEngine() = default;

bool ExcelEngine::bind(std::unique_ptr<Workbook> book)
{
    workbook = std::move(book);
    sheet = workbook->sheet(0);
    opened = true;
    return true;
}

bool ExcelEngine::create(const QString& name, bool visible)
{
    Q_UNUSED(visible);
    // The name is recorded before any check, so even a refused create leaves it as the target of
    // save. The visible flag has no effect.
    fileName = name;
    // An existing file stays until a save replaces it: a failed export must not cost the old one.
    if (name.isEmpty()) {
        errorString = tr("Error: the file name is empty!");
        return false;
    }
    auto book = std::make_unique<Workbook>();
    book->appendSheet(QStringLiteral("Sheet1"));
    return bind(std::move(book));
}

bool ExcelEngine::createNew(const QString& name, bool visible)
{
    fileName = name;
    if (QFileInfo::exists(name)) {
        errorString = tr("Error: the file already exists!");
        return false;
    }
    return create(name, visible);
}

bool ExcelEngine::open(const QString& name, bool visible)
{
    fileName = name;
    // An empty or missing name falls through createNew to create, where an empty name fails with
    // its own message.
    if (name.isEmpty() || !QFileInfo::exists(name))
        return createNew(name, visible);
    auto book = std::make_unique<Workbook>();
    WorkbookReader reader;
    // On a read failure nothing is bound, so any workbook and sheet from before stay current.
    if (!reader.readFile(name, *book)) {
        errorString = reader.errorString();
        return false;
    }
    return bind(std::move(book));
}

bool ExcelEngine::setSheetName(const QString& name)
{
    if (!sheet)
        return false;
    workbook->renameSheet(sheet, name);
    return true;
}

bool ExcelEngine::writeRow(const QStringList& values, int row, int column)
{
    if (!sheet)
        return false;
    // The range A<row>:<last><row> in numbers; an empty list addresses nothing (its text would be
    // "A2:2", which names no cells).
    if (values.isEmpty() || !CellRange(row, column, row, column + values.size() - 1).isValid())
        return false;
    // For values {"12", "abc"} at row 2, column 1, A2 holds the number 12 and B2 holds the text
    // "abc".
    QList<QVariant> cells;
    cells.reserve(values.size());
    for (const QString& text : values)
        cells.append(storedValue(text));
    sheet->setRowValues(row, column, cells);
    return true;
}

QList<QList<QVariant>> ExcelEngine::readAll()
{
    QList<QList<QVariant>> rows;
    // Cleared first so that a problem from an earlier call is never reported for this one.
    readProblemText.clear();
    if (!sheet)
        return rows;
    const CellRange used = sheet->usedRange();
    // Checked before anything is built: cells at A1 and Z200000 span 26 × 200000 = 5,200,000
    // cells, which is over the limit of 4,194,304, so no rows come back.
    if (used.isValid() && used.cellCount() > kMaxReadCells) {
        readProblemText =
            tr("the sheet \"%1\" is too large to load (%2)").arg(sheet->name(), used.toString());
        return rows;
    }
    const QStringList& formulas = sheet->formulasWithoutValue();
    if (!formulas.isEmpty()) {
        constexpr int kNamedCells = 10;
        QString cells = formulas.mid(0, kNamedCells).join(QStringLiteral(", "));
        // With 13 such cells the text names the first ten and ends with " and 3 more". The rows
        // are still returned.
        if (formulas.size() > kNamedCells)
            cells += tr(" and %1 more").arg(formulas.size() - kNamedCells);
        readProblemText = tr("formula cells without a stored value in sheet \"%1\" were left out: %2")
                              .arg(sheet->name(), cells);
    }
    if (!used.isValid())
        return rows;
    const int first = used.firstColumn();
    const int width = used.lastColumn() - first + 1;
    int next = used.firstRow();
    // For each row from next up to, but not including, row, appends a row of width invalid values,
    // covering rows that have no stored cells.
    auto appendEmptyRowsUpTo = [&](int row) {
        for (; next < row; ++next)
            rows.append(QList<QVariant>(QVector<QVariant>(width).toList()));
    };
    // Relies on rows() and each row's cells coming in ascending order, since gaps are filled only
    // forward. For a used range B2:D5 with entries in rows 2 and 5, rows 3 and 4 come out as three
    // empty values each, and a row whose only cell is in column C gives empty, value, empty.
    for (const auto& entry : sheet->rows()) {
        appendEmptyRowsUpTo(entry.first);
        QList<QVariant> cells;
        cells.reserve(width);
        int column = first;
        for (const auto& cell : entry.second) {
            for (; column < cell.first; ++column)
                cells.append(QVariant());
            cells.append(cell.second.value);
            ++column;
        }
        for (; column <= used.lastColumn(); ++column)
            cells.append(QVariant());
        rows.append(cells);
        next = entry.first + 1;
    }
    // A sheet whose only used cell carries no value has nothing to read.
    if (rows.size() == 1 && width == 1 && !rows.first().first().isValid())
        rows.clear();
    return rows;
}

bool ExcelEngine::writeFile(const QString& path)
{
    // Without a workbook this fails and leaves errorString as it was.
    if (!workbook)
        return false;
    QString error;
    if (!WorkbookWriter::save(*workbook, path, &error)) {
        errorString = error;
        return false;
    }
    return true;
}

bool ExcelEngine::save()
{
    // fileName is the name given to the last create, createNew or open. saveAs writes elsewhere
    // without changing it.
    return writeFile(fileName);
}

bool ExcelEngine::saveAs(const QString& name)
{
    return writeFile(name);
}

bool ExcelEngine::close()
{
    // sheet points into the workbook, so it is cleared along with it. Afterwards every operation
    // that needs a workbook or a sheet returns false or an empty value.
    sheet = nullptr;
    workbook.reset();
    return true;
}

QString ExcelEngine::columnName(int column)
{
    return CellRange::columnName(column);
}

QString ExcelEngine::rangeAddress(int row1, int column1, int row2, int column2)
{
    // Nothing is validated here: (2, 1, 3, 4) gives "A2:D3".
    return QStringLiteral("%1%2:%3%4").arg(columnName(column1)).arg(row1).arg(columnName(column2)).arg(row2);
}

bool ExcelEngine::isOpen() const
{
    return opened;
}

bool ExcelEngine::selectSheet(int index)
{
    if (!workbook)
        return false;
    // Index 1 is the workbook's sheet 0. The result is true whenever a workbook exists, whatever
    // sheet() found.
    sheet = workbook->sheet(index - 1);
    return true;
}

bool ExcelEngine::selectSheet(const QString& name)
{
    if (!workbook)
        return false;
    sheet = workbook->sheet(name);
    return true;
}

bool ExcelEngine::deleteSheet(int index)
{
    if (!workbook)
        return false;
    Worksheet* target = workbook->sheet(index - 1);
    if (!target || !workbook->removeSheet(index - 1))
        return false;
    // Removing the current sheet leaves no current sheet until selectSheet or addSheet sets one.
    if (target == sheet)
        sheet = nullptr;
    return true;
}

bool ExcelEngine::deleteSheet(const QString& name)
{
    if (!workbook)
        return false;
    const int index = workbook->indexOf(workbook->sheet(name));
    return index >= 0 && deleteSheet(index + 1);
}

bool ExcelEngine::addSheet(const QString& name)
{
    if (!workbook)
        return false;
    workbook->insertSheetBeforeActive();
    sheet = workbook->sheet(0);
    workbook->renameSheet(sheet, name);
    return true;
}

bool ExcelEngine::renameSheet(int index, const QString& name)
{
    if (!workbook)
        return false;
    Worksheet* target = workbook->sheet(index - 1);
    if (!target)
        return false;
    workbook->renameSheet(target, name);
    return true;
}

bool ExcelEngine::renameSheet(const QString& oldName, const QString& newName)
{
    if (!workbook)
        return false;
    Worksheet* target = workbook->sheet(oldName);
    if (!target)
        return false;
    workbook->renameSheet(target, newName);
    return true;
}

int ExcelEngine::sheetCount() const
{
    return workbook ? workbook->sheetCount() : 0;
}

QString ExcelEngine::sheetName() const
{
    return sheet ? sheet->name() : QString();
}

QString ExcelEngine::sheetName(int index) const
{
    const Worksheet* target = workbook ? workbook->sheet(index - 1) : nullptr;
    return target ? target->name() : QString();
}

bool ExcelEngine::setCellText(int row, int column, const QString& text)
{
    const CellRange cell(row, column, row, column);
    if (!sheet || !cell.isValid())
        return false;
    sheet->setValue(row, column, storedValue(text));
    return true;
}

bool ExcelEngine::setRangeText(const QString& address, const QString& text)
{
    if (!sheet)
        return false;
    // The text is converted once and the same value goes to every cell of the range. The result is
    // whatever editCells returns for the parsed range.
    const QVariant value = storedValue(text);
    return sheet->editCells(CellRange::parse(address), [&](Worksheet::Cell& cell) { cell.value = value; });
}

QVariant ExcelEngine::storedValue(const QString& text)
{
    // A plain decimal: an optional minus, no leading zeros, no trailing zeros after the point.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    // "-0" matches the pattern but is kept as text. "12.50" fails the pattern because a fraction
    // must end in a nonzero digit, and "00123" fails because of its leading zero.
    if (text == QLatin1String("-0") || !plain.match(text).hasMatch())
        return text;
    bool ok = false;
    // A 20-digit integer such as 12345678901234567890 passes the pattern and parses, but a
    // double's shortest form has at most 17 significant digits, so it stays text. "0.1" reads back
    // as "0.1" and becomes a number.
    const double number = text.toDouble(&ok);
    // The number must read back as this very text (too many digits for a double do not).
    if (!ok || !std::isfinite(number) || QString::number(number, 'g', QLocale::FloatingPointShortest) != text)
        return text;
    return number;
}

QVariant ExcelEngine::cellValue(int row, int column) const
{
    if (!sheet || !CellRange(row, column, row, column).isValid())
        return QVariant();
    return sheet->value(row, column);
}

bool ExcelEngine::merge(const CellRange& range)
{
    // Whole rows or columns, and ranges over kMaxEditCells cells, are refused before addMerge.
    // When addMerge refuses, no cell changes.
    if (!sheet || !range.isValid() || range.isWholeRows() || range.isWholeColumns() ||
        range.cellCount() > Worksheet::kMaxEditCells)
        return false;
    if (!sheet->addMerge(range))
        return false;
    // What a merge shows is the upper-left cell: the others lose their values.
    return sheet->editCells(range, [&](Worksheet::Cell& cell) {
        cell.format.verticalCenter = true;
        cell.format.wrap = true;
        // The upper-left cell is recognised by address identity with what cell() returns for the
        // range's first row and column.
        if (&cell != sheet->cell(range.firstRow(), range.firstColumn()))
            cell.value = QVariant();
    });
}

bool ExcelEngine::mergeRange(const QString& address)
{
    return merge(CellRange::parse(address));
}

bool ExcelEngine::mergeCells(int row1, int column1, int row2, int column2)
{
    return merge(CellRange(row1, column1, row2, column2));
}

bool ExcelEngine::clearCell(int row, int column)
{
    const CellRange cell(row, column, row, column);
    if (!sheet || !cell.isValid())
        return false;
    sheet->clearContents(cell);
    return true;
}

bool ExcelEngine::clearRange(const QString& address)
{
    const CellRange range = CellRange::parse(address);
    if (!sheet || !range.isValid())
        return false;
    sheet->clearContents(range);
    return true;
}

bool ExcelEngine::usedRange(int* firstRow, int* firstColumn, int* lastRow, int* lastColumn) const
{
    if (!sheet)
        return false;
    // An empty sheet still reports A1, as spreadsheet programs do.
    CellRange used = sheet->usedRange();
    if (!used.isValid())
        used = CellRange(1, 1, 1, 1);
    if (firstRow)
        *firstRow = used.firstRow();
    if (firstColumn)
        *firstColumn = used.firstColumn();
    if (lastRow)
        *lastRow = used.lastRow();
    if (lastColumn)
        *lastColumn = used.lastColumn();
    return true;
}

int ExcelEngine::lastUsedRow() const
{
    // An empty sheet reports row 1 here, because usedRange falls back to A1. Only a missing sheet
    // gives 0.
    int last = 0;
    return usedRange(nullptr, nullptr, &last, nullptr) ? last : 0;
}

bool ExcelEngine::setColumnWidth(int column, int width)
{
    // Widths of 0..255 and heights of 0..409 are the only values passed on. Anything outside
    // returns false without touching the sheet.
    if (!sheet || column < 1 || column > CellRange::kMaxColumn || width < 0 || width > 255)
        return false;
    sheet->setColumnWidth(column, width);
    return true;
}

bool ExcelEngine::setRowHeight(int row, int height)
{
    if (!sheet || row < 1 || row > CellRange::kMaxRow || height < 0 || height > 409)
        return false;
    sheet->setRowHeight(row, height);
    return true;
}

bool ExcelEngine::autoFitRow(int row)
{
    if (!sheet || row < 1 || row > CellRange::kMaxRow)
        return false;
    sheet->clearRowHeight(row);
    return true;
}

bool ExcelEngine::formatRange(const QString& address, const std::function<void(CellFormat&)>& change)
{
    if (!sheet)
        return false;
    return sheet->editCells(CellRange::parse(address), [&](Worksheet::Cell& cell) { change(cell.format); });
}

bool ExcelEngine::formatCell(int row, int column, const std::function<void(CellFormat&)>& change)
{
    if (!sheet)
        return false;
    return sheet->editCells(CellRange(row, column, row, column),
                            [&](Worksheet::Cell& cell) { change(cell.format); });
}

bool ExcelEngine::centerCell(int row, int column)
{
    return formatCell(row, column, [](CellFormat& f) { f.horizontalCenter = true; });
}

bool ExcelEngine::centerRange(const QString& range)
{
    return formatRange(range, [](CellFormat& f) { f.horizontalCenter = true; });
}

bool ExcelEngine::setCellWrap(int row, int column, bool wrap)
{
    return formatCell(row, column, [wrap](CellFormat& f) { f.wrap = wrap; });
}

bool ExcelEngine::setRangeWrap(const QString& range, bool wrap)
{
    return formatRange(range, [wrap](CellFormat& f) { f.wrap = wrap; });
}

bool ExcelEngine::setCellBold(int row, int column, bool bold)
{
    return formatCell(row, column, [bold](CellFormat& f) { f.bold = bold; });
}

bool ExcelEngine::setRangeBold(const QString& range, bool bold)
{
    return formatRange(range, [bold](CellFormat& f) { f.bold = bold; });
}

bool ExcelEngine::setCellFontSize(int row, int column, int size)
{
    if (size < 1 || size > 409)
        return false;
    // Size 11 is stored as 0, the default-size value of CellFormat. A cell set to 11 with nothing
    // else changed therefore still counts as isDefault.
    return formatCell(row, column, [size](CellFormat& f) { f.fontSize = size == 11 ? 0 : size; });
}

bool ExcelEngine::setRangeFontSize(const QString& range, int size)
{
    if (size < 1 || size > 409)
        return false;
    return formatRange(range, [size](CellFormat& f) { f.fontSize = size == 11 ? 0 : size; });
}

bool ExcelEngine::mergeEqualCells(int column, int firstRow)
{
    // Walks the column from firstRow to the last used row and merges each run of rows whose values
    // read as the same text. For "a", "a", "b", "b" in rows 2 to 5, it clears rows 3 and 5 and
    // merges 2:3 and 4:5.
    const int lastRow = lastUsedRow();
    int r = firstRow;
    // A run of one row is passed on as a one-cell range, and a starting row equal to the last used
    // row is never visited. The method returns true whatever clearCell and mergeCells report.
    while (r + 1 <= lastRow) {
        const QString text = cellValue(r, column).toString();
        int e = r + 1;
        // Empty cells read as empty text, so consecutive blank cells form a run as well.
        while (e <= lastRow && cellValue(e, column).toString() == text) {
            clearCell(e, column);
            ++e;
        }
        mergeCells(r, column, e - 1, column);
        r = e;
    }
    return true;
}
