/*
 * Finds a table's field by linear search, writes it from the item's option index and names its
 * export line.
 */
#include "trxregisterfield.h"

#include "trxregistercontext.h"

const TrxRegisterField* TrxRegisterField::find(const TrxRegisterField* begin, const TrxRegisterField* end,
                                               int eid)
{
    for (const TrxRegisterField* f = begin; f != end; ++f) {
        if (f->eid == eid)
            return f;
    }
    return nullptr;
}

void TrxRegisterField::write(TrxRegisterContext& ctx) const
{
    const int index = ctx.itemIndex(eid);
    // Example: mask 0x30 with shift 4 and index 5 writes (5 & 3) << 4 = 0x10. With mask 0x10, any
    // nonzero index writes 0x10.
    const bool flag = (mask >> shift) == 1;
    const quint8 bits = flag ? quint8(index != 0 ? 1 : 0) : quint8(index & (mask >> shift));
    ctx.writeField(addr, mask, static_cast<quint8>(bits << shift));
}

TrxRegisterExport TrxRegisterField::exportLine() const
{
    return label ? TrxRegisterExport::labelled(label) : TrxRegisterExport::itemName();
}
