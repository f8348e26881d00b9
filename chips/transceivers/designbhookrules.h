#pragma once

#include "designbmodel.h"
#include "trxhookrules.h"

// The edit-item hook of the design-B transceivers: the antenna and pin arrows of the block
// diagram, the exclusion of the data and clock pins and of the pin functions, the availability of
// the duty-cycle and rate-slot items, and the titles and visibility of the boxes around the
// packet-field buttons. Every rule reads only the current item values, so running it twice gives
// the same state.
class DesignBHookRules : private TrxHookRules
{
public:
    DesignBHookRules(ChipWidget* page, DesignBModel model, PacketDiagramWidgets& widgets);

    void apply(EditItem* item, int index);

private:
    void dataPath(int index);
    void dutyCycle(int eid, int index);
    void pinFunctions(int eid, int index);
    void packetRule(int eid, int index);
    void lengthRule(int eid, int index);
    void addressRule(int eid, int index);
    void seqnumRule(int eid, int index);
    QString seqnumValueTitle() const;

    DesignBModel model;
};
