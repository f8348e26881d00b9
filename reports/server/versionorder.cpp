/*
 * Orders version strings by splitting each into alternating runs of ASCII digits and other
 * characters, then comparing the runs pairwise: digit runs by numeric value, the others as text.
 */
#include "versionorder.h"

#include <QStringList>

namespace {
QStringList runs(const QString& text)
{
    QStringList out;
    QString current;
    bool digits = false;
    // Splits the text into maximal runs, so "V2.100" gives "V", "2", ".", "100". Only ASCII digits
    // count as digits, so any other Unicode digit joins a text run.
    for (const QChar c : text) {
        const bool d = c.isDigit() && c.unicode() < 128;
        if (!current.isEmpty() && d != digits) {
            out << current;
            current.clear();
        }
        digits = d;
        current += c;
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

bool isNumber(const QString& run)
{
    return !run.isEmpty() && run.at(0).isDigit() && run.at(0).unicode() < 128;
}

int compareNumbers(QString a, QString b)
{
    // Leading zeros are dropped but one digit is kept, so "007" equals "7". After that the longer
    // run is the larger, so "68" comes before "100", and runs of equal length compare digit by
    // digit.
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

int VersionOrder::compare(const QString& a, const QString& b)
{
    const QStringList ra = runs(a), rb = runs(b);
    for (int i = 0; i < ra.size() && i < rb.size(); ++i) {
        int c;
        if (isNumber(ra.at(i)) && isNumber(rb.at(i)))
            c = compareNumbers(ra.at(i), rb.at(i));
        else
            c = ra.at(i).compare(rb.at(i)) < 0 ? -1 : (ra.at(i).compare(rb.at(i)) > 0 ? 1 : 0);
        if (c != 0)
            return c;
    }
    // When every shared run is equal, the version with fewer runs orders first, so "V2" comes
    // before "V2.1".
    if (ra.size() != rb.size())
        return ra.size() < rb.size() ? -1 : 1;
    return 0;
}

bool VersionOrder::isNewer(const QString& installed, const QString& newest)
{
    return !newest.isEmpty() && compare(installed, newest) < 0;
}
