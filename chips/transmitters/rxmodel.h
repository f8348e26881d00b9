#pragma once

#include <QMap>
#include <QSet>
#include <QVector>

// The rules in which the two receiver models differ. Each model keeps its instance in its own
// source file; the conversions read only this.
struct RxModel
{
    // An export line under a fixed name instead of the item's database name.
    struct ExportName
    {
        const char* text = "";
        bool translated = true;
    };

    const char* partNumber = "";
    // A mode item (0x0102) that selects the IF and the data-rate table; without it the receiver
    // always runs the wide IF and the single rate table.
    bool hasMode = false;
    // Timer items that share one step, in Eid order.
    QVector<int> timerEids;
    // The step the fallback scan keeps when even the finest step misses.
    int timerFallbackStart = 0;
    QSet<int> handledEids;
    QMap<int, ExportName> exportNames;

    bool handles(int eid) const { return handledEids.contains(eid); }
};
