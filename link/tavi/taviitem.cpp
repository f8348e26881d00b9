#include "taviitem.h"

uint TaviItem::value() const
{
    if (len <= 0)
        return 0;
    // Every position shifts the running value left by 8 bits, so only the last four positions
    // can still show in the low 32 bits; the earlier ones are skipped rather than walked.
    uint result = 0;
    for (int i = qMax(0, len - 4); i < len; ++i) {
        result <<= 8;
        if (i < data.size())
            result |= static_cast<quint8>(data.at(i));
    }
    return result;
}
