/*
 * Adapts a ChipWidget page to DesignBRegisterContext so that the design-B register rules can run
 * against a live page. Every item and register accessor forwards to a TrxPageContext built on the
 * same page, so reads and writes of the register image all go through that one object. itemEnabled
 * is answered from the page's edit-item map.
 */
#pragma once

#include "designbregistercontext.h"
#include "trxpagecontext.h"

class ChipWidget;

// The design-B register rules' view of a page: the items and image of TrxPageContext and the
// items' enabled state.
class DesignBPageContext : public DesignBRegisterContext
{
public:
    explicit DesignBPageContext(ChipWidget* page);

    float itemFloat(int eid) override { return items.itemFloat(eid); }
    int itemIndex(int eid) override { return items.itemIndex(eid); }
    int itemFirstOptionValue(int eid) override { return items.itemFirstOptionValue(eid); }
    QString itemText(int eid) override { return items.itemText(eid); }
    int itemInt(int eid, int base) override { return items.itemInt(eid, base); }
    uint itemUInt(int eid, int base) override { return items.itemUInt(eid, base); }
    quint64 itemULongLong(int eid, int base) override { return items.itemULongLong(eid, base); }
    quint8 regGet(quint8 addr) override { return items.regGet(addr); }
    void regSet(quint8 addr, quint8 value) override { items.regSet(addr, value); }
    void applyPowerPreset(int group, int key) override { items.applyPowerPreset(group, key); }
    bool itemEnabled(int eid) override;

private:
    // Kept beside items because itemEnabled asks the page itself.
    ChipWidget* page;
    TrxPageContext items;
};
