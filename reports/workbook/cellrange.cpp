/*
 * Parses A1 addresses into rectangles inside the sheet limits and works with them. Every range
 * here is either the all-zero invalid default or a valid one whose first row and column do not
 * come after its last. parse splits the address at the colon, reads each corner with parseCorner
 * and leaves validation and ordering to the constructor.
 */
#include "cellrange.h"

namespace {

// One corner: letters and/or digits. Returns false on anything else or on overflow.
bool parseCorner(const QString& text, int* column, int* row)
{
    int i = 0;
    const int n = text.size();
    *column = 0;
    *row = 0;
    if (i < n && text.at(i) == QLatin1Char('$'))
        ++i;
    // Letters build the column in bijective base 26 without regard to case, so "ab" is 28. The
    // limit is checked after every letter, which keeps the value far below int overflow.
    int letters = 0;
    while (i < n) {
        const QChar c = text.at(i).toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        *column = *column * 26 + (c.unicode() - 'A' + 1);
        if (*column > CellRange::kMaxColumn)
            return false;
        ++letters;
        ++i;
    }
    if (letters > 0 && i < n && text.at(i) == QLatin1Char('$'))
        ++i;
    int digits = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        *row = *row * 10 + (c.unicode() - '0');
        if (*row > CellRange::kMaxRow)
            return false;
        ++digits;
        ++i;
    }
    // The whole text must be consumed, so "B3x" or a lone "$" fails, and row 0 ("A0") is refused.
    // A corner with only letters or only digits passes here and is left for parse to judge.
    if (i != n || (letters == 0 && digits == 0))
        return false;
    if (digits > 0 && *row == 0)
        return false;
    return true;
}

} // namespace

CellRange::CellRange(int r1, int c1, int r2, int c2)
{
    // Any coordinate outside 1..limit leaves the default invalid range. Otherwise the corners are
    // put in order, so (5, 3, 2, 1) gives rows 2-5 and columns 1-3.
    if (r1 < 1 || c1 < 1 || r2 < 1 || c2 < 1 || r1 > kMaxRow || r2 > kMaxRow || c1 > kMaxColumn ||
        c2 > kMaxColumn)
        return;
    row1 = qMin(r1, r2);
    row2 = qMax(r1, r2);
    column1 = qMin(c1, c2);
    column2 = qMax(c1, c2);
    valid = true;
}

CellRange CellRange::parse(const QString& address)
{
    const QString text = address.trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString first = colon < 0 ? text : text.left(colon);
    // Without a colon both corners are the same text, so "B3" becomes B3:B3. A lone "5" or "C"
    // stays invalid because the whole-row and whole-column branches demand a colon, and mixed
    // corners such as "A1:5" fit no branch.
    const QString second = colon < 0 ? text : text.mid(colon + 1);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!parseCorner(first, &c1, &r1) || !parseCorner(second, &c2, &r2))
        return CellRange();
    CellRange range;
    if (c1 > 0 && r1 > 0 && c2 > 0 && r2 > 0) {
        range = CellRange(r1, c1, r2, c2);
    } else if (colon >= 0 && c1 == 0 && c2 == 0 && r1 > 0 && r2 > 0) {
        range = CellRange(r1, 1, r2, kMaxColumn);
        range.wholeRows = true;
    } else if (colon >= 0 && r1 == 0 && r2 == 0 && c1 > 0 && c2 > 0) {
        range = CellRange(1, c1, kMaxRow, c2);
        range.wholeColumns = true;
    }
    return range;
}

QString CellRange::columnName(int column)
{
    QString name;
    while (column > 0) {
        // For 28: 27 % 26 gives 'B' and 27 / 26 leaves 1, which gives 'A', so the name is "AB".
        // 16384 gives "XFD".
        name.prepend(QChar('A' + (column - 1) % 26));
        column = (column - 1) / 26;
    }
    return name;
}

QString CellRange::cellName(int row, int column)
{
    return columnName(column) + QString::number(row);
}

qint64 CellRange::cellCount() const
{
    if (!valid)
        return 0;
    // The result is qint64 because a whole sheet has 2^34 cells, which is beyond int.
    return qint64(row2 - row1 + 1) * qint64(column2 - column1 + 1);
}

bool CellRange::contains(int row, int column) const
{
    return valid && row >= row1 && row <= row2 && column >= column1 && column <= column2;
}

bool CellRange::intersects(const CellRange& other) const
{
    return valid && other.valid && row1 <= other.row2 && other.row1 <= row2 && column1 <= other.column2 &&
           other.column1 <= column2;
}

CellRange CellRange::intersected(const CellRange& other) const
{
    if (!intersects(other))
        return CellRange();
    return CellRange(qMax(row1, other.row1), qMax(column1, other.column1), qMin(row2, other.row2),
                     qMin(column2, other.column2));
}

QString CellRange::toString() const
{
    if (!valid)
        return QString();
    // Whole rows and columns print as full addresses, so "5:5" comes back as "A5:XFD5". Every
    // invalid range prints as empty text, and all invalid ranges compare equal.
    if (row1 == row2 && column1 == column2)
        return cellName(row1, column1);
    return cellName(row1, column1) + QLatin1Char(':') + cellName(row2, column2);
}

bool CellRange::operator==(const CellRange& other) const
{
    return valid == other.valid && row1 == other.row1 && row2 == other.row2 && column1 == other.column1 &&
           column2 == other.column2;
}
