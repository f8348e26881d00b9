#pragma once

#include "txmodel.h"

#include <QtGlobal>

class TxRegisterContext;

// The register conversion that every transmitter model shares, driven by the model's rules: it
// writes the fields of one item into the register image and says which export line belongs to it.
class TxRegisterMap
{
public:
    enum class Export
    {
        NotHandled, // the model does not convert this Eid: the page's base operation takes it
        ItemName,   // one export line under the item's database name
        DirectMode  // one export line under the fixed label "Direct Mode"
    };

    explicit TxRegisterMap(const TxModel& model);

    Export convert(int eid, TxRegisterContext& ctx) const;

    // Replaces the bits of mask in register addr by value (already shifted into place).
    static void writeField(TxRegisterContext& ctx, quint8 addr, quint8 mask, quint8 value);

private:
    void rfWord(TxRegisterContext& ctx) const;
    void dataRate(TxRegisterContext& ctx) const;
    void deviation(TxRegisterContext& ctx) const;
    void filter(TxRegisterContext& ctx) const;
    void modeBits(TxRegisterContext& ctx) const;
    void powerPreset(TxRegisterContext& ctx) const;
    void powerStep(TxRegisterContext& ctx, int eid, quint8 addr) const;
    void clockRouting(TxRegisterContext& ctx) const;
    void clockSelector(TxRegisterContext& ctx, int eid) const;
    void ratio(TxRegisterContext& ctx) const;

    const TxModel& model;
};
