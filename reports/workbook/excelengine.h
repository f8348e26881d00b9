#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include "cellformat.h"
#include "cellrange.h"

#include <functional>
#include <memory>

class Workbook;
class Worksheet;

// One workbook, created new or opened from an .xlsx file, with a current sheet. Rows of texts are
// written into it, the used cells read back, and the whole is saved under its file name.
// Every operation is synchronous and reports failure through its result; an engine serves one
// workbook and is used only by the thread that made it.
class ExcelEngine : public QObject
{
    Q_OBJECT

public:
    explicit ExcelEngine(QObject* parent = nullptr);
    ~ExcelEngine() override;

    // A new workbook with one sheet, to be saved as fileName. An existing file of that name is
    // replaced only by a successful save.
    bool create(const QString& fileName, bool visible = false);
    // As create, but refuses a name whose file exists.
    bool createNew(const QString& fileName, bool visible = false);
    // Reads an existing workbook; a missing file gives a new workbook bound to that name.
    bool open(const QString& fileName, bool visible = false);
    bool setSheetName(const QString& name);
    bool writeRow(const QStringList& values, int row, int column);
    // The used range of the current sheet, row by row, empty cells as invalid values. A used range
    // of more than kMaxReadCells cells (two far-apart cells are enough) gives no rows.
    QList<QList<QVariant>> readAll();
    // What the last readAll could not give: a sheet too large to load, formula cells without a
    // stored value (named). Empty when it gave everything.
    QString readProblem() const { return readProblemText; }
    static constexpr qint64 kMaxReadCells = 4 * 1024 * 1024;
    bool save();
    bool close();

    static QString columnName(int column);
    static QString rangeAddress(int row1, int column1, int row2, int column2);

    bool saveAs(const QString& fileName);
    bool isOpen() const;
    bool selectSheet(int index);
    bool selectSheet(const QString& name);
    bool deleteSheet(int index);
    bool deleteSheet(const QString& name);
    bool addSheet(const QString& name);
    bool renameSheet(int index, const QString& name);
    bool renameSheet(const QString& oldName, const QString& newName);
    int sheetCount() const;
    QString sheetName() const;
    QString sheetName(int index) const;
    bool setCellText(int row, int column, const QString& text);
    bool setRangeText(const QString& range, const QString& text);
    QVariant cellValue(int row, int column) const;
    bool mergeRange(const QString& range);
    bool mergeCells(int row1, int column1, int row2, int column2);
    bool clearCell(int row, int column);
    bool clearRange(const QString& range);
    bool usedRange(int* firstRow, int* firstColumn, int* lastRow, int* lastColumn) const;
    int lastUsedRow() const;
    bool setColumnWidth(int column, int width);
    bool setRowHeight(int row, int height);
    bool autoFitRow(int row);
    bool centerCell(int row, int column);
    bool centerRange(const QString& range);
    bool setCellWrap(int row, int column, bool wrap);
    bool setRangeWrap(const QString& range, bool wrap);
    bool setCellBold(int row, int column, bool bold);
    bool setRangeBold(const QString& range, bool bold);
    bool setCellFontSize(int row, int column, int size);
    bool setRangeFontSize(const QString& range, int size);
    bool mergeEqualCells(int column, int firstRow);

    // The text of the last failure of create, createNew, open, save or saveAs.
    QString lastError() const { return errorString; }

    // What a text written into a cell is stored as, as a spreadsheet application stores typed text:
    // a plain decimal number whose shortest written form is the text itself ("433.92", "-12.5",
    // "0", "12") becomes a number, which reads back as that same text; every other text ("0x0A",
    // "00123", "12.50", "1e5", "Reg1A = 0x05", "") stays text.
    static QVariant storedValue(const QString& text);

private:
    bool bind(std::unique_ptr<Workbook> book);
    bool writeFile(const QString& path);
    bool formatRange(const QString& address, const std::function<void(CellFormat&)>& change);
    bool formatCell(int row, int column, const std::function<void(CellFormat&)>& change);
    bool merge(const CellRange& range);

    std::unique_ptr<Workbook> workbook;
    Worksheet* sheet = nullptr;
    QString errorString;
    QString readProblemText;
    QString fileName;
    bool opened = false;
};
