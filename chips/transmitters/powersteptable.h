#pragma once

#include <QStringList>

#include <optional>

// A square table of 4-bit power-step codes: row = index of the power item, column c = the output
// step labelled (size - 1 - c) dB, 255 where that step is not offered in the row. The option list
// of a step item and the code written for its index come from the same row in the same column
// order, so option n always stands for the n-th offered code.
class PowerStepTable
{
public:
    static constexpr int kNotOffered = 255;

    // cells points to size x size values in row order; the table does not own them.
    PowerStepTable(const int* cells, int size);

    int size() const { return tableSize; }
    // Option texts of a row ("18", "17", ...), empty for a row outside the table.
    QStringList labels(int row) const;
    // Code of the n-th offered entry of a row; none for a row outside the table or a short row.
    std::optional<int> code(int row, int n) const;
    int cell(int row, int column) const;

private:
    const int* cells;
    int tableSize;
};
