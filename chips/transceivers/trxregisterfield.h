#pragma once

#include "trxregisterexport.h"

#include <QtGlobal>

class TrxRegisterContext;

// A register field written from an item's option index, as both transceiver designs keep them in
// tables: a flag is one bit (set when the index is not 0), a wider field takes the low bits of the
// index.
struct TrxRegisterField
{
    int eid;
    quint8 addr;
    quint8 mask;
    int shift;
    const char* label; // nullptr: the item's own name

    // The field of eid in [begin, end); nullptr when the table has none.
    static const TrxRegisterField* find(const TrxRegisterField* begin, const TrxRegisterField* end, int eid);

    void write(TrxRegisterContext& ctx) const;
    TrxRegisterExport exportLine() const;
};
