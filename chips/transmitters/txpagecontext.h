#pragma once

#include "txregistercontext.h"

class ChipWidget;
class EditItem;
struct TxModel;

// The register rules' view of a transmitter page: its edit items and its register image.
// An item missing from the page reads as 0 (the page writes its own debug line for it).
class TxPageContext : public TxRegisterContext
{
public:
    explicit TxPageContext(ChipWidget* page);

    // Converts one item of a transmitter page by the model's rules and writes its export line.
    // False when the model has no rule for the Eid, so the page hands it to the base.
    static bool convertItem(ChipWidget* page, const TxModel& model, EditItem* item, int eid);

    float itemFloat(int eid) override;
    int itemIndex(int eid) override;
    int itemFirstOptionValue(int eid) override;
    quint8 regGet(quint8 addr) override;
    void regSet(quint8 addr, quint8 value) override;
    void applyPowerPreset(int group, int key) override;

private:
    ChipWidget* page;
};
