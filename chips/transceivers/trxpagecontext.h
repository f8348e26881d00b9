#pragma once

#include "trxregistercontext.h"

class ChipWidget;

// The register rules' view of a transceiver page: its edit items and its register image.
// An item missing from the page reads as 0 (the page writes its own debug line for it).
class TrxPageContext : public TrxRegisterContext
{
public:
    explicit TrxPageContext(ChipWidget* page);

    float itemFloat(int eid) override;
    int itemIndex(int eid) override;
    int itemFirstOptionValue(int eid) override;
    QString itemText(int eid) override;
    int itemInt(int eid, int base) override;
    uint itemUInt(int eid, int base) override;
    quint64 itemULongLong(int eid, int base) override;
    quint8 regGet(quint8 addr) override;
    void regSet(quint8 addr, quint8 value) override;
    void applyPowerPreset(int group, int key) override;

private:
    ChipWidget* page;
};
