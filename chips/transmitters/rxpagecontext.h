#pragma once

#include "rxregistercontext.h"
#include "txpagecontext.h"

class ChipWidget;
class EditItem;
struct RxModel;

// The receiver register rules' view of a page: the transmitters' page view (item values and the
// register image) plus the receivers' own reads. An item missing from the page reads as 0 and as
// disabled (the page writes its own debug line for it).
class RxPageContext : public RxRegisterContext
{
public:
    explicit RxPageContext(ChipWidget* page);

    // Converts one item of a receiver page by the model's rules and writes its export line.
    // False when the model has no rule for the Eid.
    static bool convertItem(ChipWidget* page, const RxModel& model, EditItem* item, int eid);

    float itemFloat(int eid) override;
    int itemIndex(int eid) override;
    int itemFirstOptionValue(int eid) override;
    int itemValue(int eid) override;
    quint32 itemHex(int eid) override;
    bool itemEnabled(int eid) override;
    quint8 regGet(quint8 addr) override;
    void regSet(quint8 addr, quint8 value) override;
    void applyPowerPreset(int group, int key) override;

private:
    ChipWidget* page;
    TxPageContext common;
};
