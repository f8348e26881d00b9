#pragma once

#include <QtGlobal>

// The look of one cell as far as workbooks of this program use it.
class CellFormat
{
public:
    bool bold = false;
    int fontSize = 0; // 0: the workbook's default size
    bool horizontalCenter = false;
    bool verticalCenter = false;
    bool wrap = false;

    bool isDefault() const { return !bold && fontSize == 0 && !horizontalCenter && !verticalCenter && !wrap; }
    bool operator==(const CellFormat& o) const
    {
        return bold == o.bold && fontSize == o.fontSize && horizontalCenter == o.horizontalCenter &&
               verticalCenter == o.verticalCenter && wrap == o.wrap;
    }
    bool operator!=(const CellFormat& o) const { return !(*this == o); }
    // A compact key for style tables.
    quint32 key() const
    {
        return quint32(fontSize & 0xFFFF) << 8 | (bold ? 1u : 0u) | (horizontalCenter ? 2u : 0u) |
               (verticalCenter ? 4u : 0u) | (wrap ? 8u : 0u);
    }
};
