/*
 * Looks up codes in a square table that it borrows and that is stored row by row. labels and code
 * walk a row in the same column order and skip 255 cells, so label n and code n always belong to
 * the same cell.
 */
#include "powersteptable.h"

PowerStepTable::PowerStepTable(const int* cells, int size) : cells(cells), tableSize(size) {}

int PowerStepTable::cell(int row, int column) const
{
    if (row < 0 || row >= tableSize || column < 0 || column >= tableSize)
        return kNotOffered;
    return cells[row * tableSize + column];
}

QStringList PowerStepTable::labels(int row) const
{
    QStringList texts;
    if (row < 0 || row >= tableSize)
        return texts;
    for (int c = 0; c < tableSize; ++c) {
        if (cell(row, c) != kNotOffered)
            texts << QString::number(tableSize - 1 - c);
    }
    return texts;
}

// Example: a size-3 row holding 255, 7, 9 gives the labels "1" and "0", and code(row, 1) is 9
// because the 255 cell is not counted.
std::optional<int> PowerStepTable::code(int row, int n) const
{
    if (row < 0 || row >= tableSize || n < 0)
        return std::nullopt;
    int offered = 0;
    for (int c = 0; c < tableSize; ++c) {
        const int value = cell(row, c);
        if (value == kNotOffered)
            continue;
        if (offered == n)
            return value;
        ++offered;
    }
    return std::nullopt;
}
