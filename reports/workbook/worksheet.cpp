/*
 * Keeps one sheet's cells sparsely, in ordered maps keyed first by row and then by column. Values
 * and formats are written through cellAt, which creates the entry, and dropIfEmpty then removes
 * any cell that holds neither a value nor a non-default format; a row map is removed with its last
 * cell. Reads go through cell, which never creates entries. usedRange derives the bounding box
 * from the map ends. Merges are kept as a list of ranges that do not overlap.
 */
#include "worksheet.h"

Worksheet::Worksheet(const QString& name) : sheetName(name) {}

// Two lookups, with null when either the row or the column is absent; unlike cellAt it never
// inserts.
const Worksheet::Cell* Worksheet::cell(int row, int column) const
{
    const auto r = cellRows.find(row);
    if (r == cellRows.end())
        return nullptr;
    const auto c = r->second.find(column);
    return c == r->second.end() ? nullptr : &c->second;
}

QVariant Worksheet::value(int row, int column) const
{
    const Cell* c = cell(row, column);
    // An absent cell reads the same as a cell whose stored value is invalid.
    return c ? c->value : QVariant();
}

Worksheet::Cell& Worksheet::cellAt(int row, int column)
{
    // operator[] default-constructs the row and the cell when missing, so callers that may leave
    // the cell empty must follow with dropIfEmpty.
    return cellRows[row][column];
}

void Worksheet::dropIfEmpty(int row, int column)
{
    const auto r = cellRows.find(row);
    if (r == cellRows.end())
        return;
    const auto c = r->second.find(column);
    if (c != r->second.end() && c->second.isEmpty())
        r->second.erase(c);
    // A row whose last cell went is erased too, so rows() does not list empty rows.
    if (r->second.empty())
        cellRows.erase(r);
}

void Worksheet::setValue(int row, int column, const QVariant& value)
{
    cellAt(row, column).value = value;
    // A valid value can never leave the cell empty, so only an invalid one needs the prune.
    if (!value.isValid())
        dropIfEmpty(row, column);
}

void Worksheet::setRowValues(int row, int column, const QList<QVariant>& values)
{
    if (values.isEmpty())
        return;
    Row& cells = cellRows[row];
    // The iterator walks alongside the consecutive columns. Example: existing columns 3 and 7,
    // start 3, three values: column 3 is overwritten, and 4 and 5 are emplaced just before 7.
    auto it = cells.lower_bound(column);
    bool anyEmpty = false;
    for (const QVariant& v : values) {
        if (it != cells.end() && it->first == column)
            it->second.value = v;
        else
            it = cells.emplace_hint(it, column, Cell{v, CellFormat()});
        anyEmpty = anyEmpty || it->second.isEmpty();
        ++it;
        ++column;
    }
    // The sweep covers every cell of the row, not only the written ones, and it runs only when a
    // written cell ended up empty.
    if (anyEmpty) {
        for (auto c = cells.begin(); c != cells.end();)
            c = c->second.isEmpty() ? cells.erase(c) : std::next(c);
        if (cells.empty())
            cellRows.erase(row);
    }
}

void Worksheet::setFormat(int row, int column, const CellFormat& format)
{
    cellAt(row, column).format = format;
    if (format.isDefault())
        dropIfEmpty(row, column);
}

bool Worksheet::editCells(const CellRange& range, const std::function<void(Cell&)>& edit)
{
    if (!range.isValid())
        return false;
    CellRange target = range;
    // Whole rows or columns are clipped to the used area; with nothing used there, there is
    // nothing to edit, which counts as success.
    if (range.isWholeRows() || range.isWholeColumns()) {
        target = range.intersected(usedRange());
        if (!target.isValid())
            return true;
    }
    // The limit is checked after clipping. 1 << 20 is 1048576, so 1024×1024 cells pass and
    // 1025×1024 are refused.
    if (target.cellCount() > kMaxEditCells)
        return false;
    for (int r = target.firstRow(); r <= target.lastRow(); ++r) {
        for (int c = target.firstColumn(); c <= target.lastColumn(); ++c) {
            // Each cell is created if absent, edited, and then dropped again if the edit left it
            // empty.
            edit(cellAt(r, c));
            dropIfEmpty(r, c);
        }
    }
    return true;
}

void Worksheet::clearContents(const CellRange& range)
{
    if (!range.isValid())
        return;
    // Cells outside the used range cannot exist, so clipping loses nothing.
    const CellRange target = range.intersected(usedRange());
    if (!target.isValid())
        return;
    for (int r = target.firstRow(); r <= target.lastRow(); ++r) {
        const auto row = cellRows.find(r);
        if (row == cellRows.end())
            continue;
        // lower_bound starts at the first existing column of the span, so only stored cells are
        // visited.
        for (auto c = row->second.lower_bound(target.firstColumn());
             c != row->second.end() && c->first <= target.lastColumn();) {
            // The format stays, so the cell survives when its format is not the default.
            c->second.value = QVariant();
            if (c->second.isEmpty())
                c = row->second.erase(c);
            else
                ++c;
        }
        if (row->second.empty())
            cellRows.erase(row);
    }
}

CellRange Worksheet::usedRange() const
{
    if (cellRows.empty())
        return CellRange();
    // These start at the extremes. Rows are sorted, so the first and last rows come straight from
    // the map ends.
    int firstColumn = CellRange::kMaxColumn;
    int lastColumn = 1;
    for (const auto& row : cellRows) {
        if (row.second.empty())
            continue;
        firstColumn = qMin(firstColumn, row.second.begin()->first);
        lastColumn = qMax(lastColumn, row.second.rbegin()->first);
    }
    // Example: cells at (2,5) and (4,3) give rows 2 to 4 and columns 3 to 5.
    return CellRange(cellRows.begin()->first, firstColumn, cellRows.rbegin()->first, lastColumn);
}

bool Worksheet::addMerge(const CellRange& range)
{
    if (!range.isValid())
        return false;
    for (const CellRange& m : qAsConst(mergedRanges)) {
        // An identical merge is tested before intersects, since equal ranges also intersect.
        if (m == range)
            return true;
        if (m.intersects(range))
            return false;
    }
    // A one-cell range is accepted but not stored.
    if (range.cellCount() > 1)
        mergedRanges.append(range);
    return true;
}
