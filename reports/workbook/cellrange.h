#pragma once

#include <QString>

// A rectangle of cells in A1 notation: "B3", "A2:C2", "AA5:AB7", whole rows "5:5" and whole columns
// "C:C" ('$' markers are accepted and ignored). Rows and columns count from 1.
class CellRange
{
public:
    static constexpr int kMaxRow = 1048576;
    static constexpr int kMaxColumn = 16384;

    CellRange() = default;
    CellRange(int row1, int column1, int row2, int column2);

    // An invalid result for anything that is not an address inside the sheet limits.
    static CellRange parse(const QString& address);
    // Column letters in bijective base 26: 1 A, 26 Z, 27 AA; 0 and below give an empty text.
    static QString columnName(int column);
    // "B3" for row 3, column 2.
    static QString cellName(int row, int column);

    bool isValid() const { return valid; }
    int firstRow() const { return row1; }
    int firstColumn() const { return column1; }
    int lastRow() const { return row2; }
    int lastColumn() const { return column2; }
    bool isWholeRows() const { return wholeRows; }
    bool isWholeColumns() const { return wholeColumns; }
    qint64 cellCount() const;
    bool contains(int row, int column) const;
    bool intersects(const CellRange& other) const;
    // The smaller rectangle shared with other (invalid when they do not meet).
    CellRange intersected(const CellRange& other) const;
    QString toString() const;

    bool operator==(const CellRange& other) const;

private:
    int row1 = 0;
    int column1 = 0;
    int row2 = 0;
    int column2 = 0;
    bool valid = false;
    bool wholeRows = false;
    bool wholeColumns = false;
};
