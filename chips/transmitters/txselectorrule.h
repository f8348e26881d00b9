#pragma once

#include <QVector>

#include <optional>

// What the two clock-pin selectors 0x3701 and 0x3702 leave enabled: key = index of 0x3701 +
// 16 x index of 0x3702 (modulo 256). Keys outside the table change nothing.
class TxSelectorRule
{
public:
    struct State
    {
        bool step1 = false;  // 0x3703
        bool step2 = false;  // 0x3704
        bool step3 = false;  // 0x3705
        bool ratio = false;  // 0x3706
        QVector<int> refill; // step items whose option lists are rebuilt
    };

    static quint8 key(int index1, int index2);
    static std::optional<State> lookup(quint8 key);
};
