#pragma once

#include "cellformat.h"
#include "cellrange.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>

// One sheet of an in-memory workbook: cell values (text, number or switch), cell formats, merged
// ranges, column widths (in characters) and row heights (in points).
class Worksheet
{
public:
    struct Cell
    {
        QVariant value; // invalid: no value
        CellFormat format;
        bool isEmpty() const { return !value.isValid() && format.isDefault(); }
    };
    using Row = std::map<int, Cell>;
    using Rows = std::map<int, Row>;

    explicit Worksheet(const QString& name);

    QString name() const { return sheetName; }
    void setName(const QString& name) { sheetName = name; }

    const Rows& rows() const { return cellRows; }
    const Cell* cell(int row, int column) const;
    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);
    // Fills consecutive cells of one row from (row, column) on.
    void setRowValues(int row, int column, const QList<QVariant>& values);
    void setFormat(int row, int column, const CellFormat& format);

    // The most cells one edit may touch: a range spanning more is refused rather than filling memory.
    static constexpr qint64 kMaxEditCells = 1 << 20;

    // Calls edit for every cell of range (whole rows or columns are cut to the used range); cells
    // left empty afterwards are dropped. False for an invalid or too large range.
    bool editCells(const CellRange& range, const std::function<void(Cell&)>& edit);
    // Clears the values and keeps the formats.
    void clearContents(const CellRange& range);

    // The bounding box of every cell holding a value or a format; invalid for an empty sheet.
    CellRange usedRange() const;

    const QVector<CellRange>& merges() const { return mergedRanges; }
    // Refuses a range that overlaps an existing merge. A single cell is not recorded.
    bool addMerge(const CellRange& range);

    const QMap<int, double>& columnWidths() const { return widths; }
    void setColumnWidth(int column, double width) { widths.insert(column, width); }
    const QMap<int, double>& rowHeights() const { return heights; }
    void setRowHeight(int row, double height) { heights.insert(row, height); }
    void clearRowHeight(int row) { heights.remove(row); }

    // Cells read from a file that hold a formula but no stored result ("B3", ...): nothing can stand
    // in for their value here, where formulas are not worked out.
    const QStringList& formulasWithoutValue() const { return unworkedFormulas; }
    void addFormulaWithoutValue(int row, int column)
    {
        unworkedFormulas.append(CellRange::cellName(row, column));
    }

private:
    Cell& cellAt(int row, int column);
    void dropIfEmpty(int row, int column);

    QString sheetName;
    Rows cellRows;
    QVector<CellRange> mergedRanges;
    QMap<int, double> widths;
    QMap<int, double> heights;
    QStringList unworkedFormulas;
};
