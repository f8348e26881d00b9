#pragma once

#include <QString>

// Software versions compare by their numbers: "V2.100" after "V2.68" after "V2.7". Runs of digits
// compare as numbers, other runs as text; a version that is a prefix of the other orders first.
class VersionOrder
{
public:
    // -1, 0 or 1 as a orders before, with or after b.
    static int compare(const QString& a, const QString& b);
    // True when newest orders after installed; an empty newest version is never newer.
    static bool isNewer(const QString& installed, const QString& newest);
};
