#pragma once

#include "designamodel.h"
#include "trxhookrules.h"

// The edit-item hook of the design-A transceivers: the deviation that follows the data rate, the
// exclusion of the data and clock pins, the antenna and pin arrows of the block diagram, and the
// titles and visibility of the boxes around the packet-field buttons. Every rule reads only the
// current item values, so running it twice gives the same state.
class DesignAHookRules : private TrxHookRules
{
public:
    DesignAHookRules(ChipWidget* page, DesignAModel model, PacketDiagramWidgets& widgets);

    void apply(EditItem* item, int index);

    // The texts the titles show (sync word, address, sequence number, preamble value).
    QString syncWordTitle() const;
    QString addressTitle() const;
    QString seqnumTitle() const;
    QString preambleTitle() const;

private:
    void dataRate();
    void dataPath(int index);
    int clockOptionOfDataPin(int dataIndex) const;
    void packetRule(int eid, int index);
    void preambleRule(int eid, int index);
    void seqnumRule(int eid, int index);
    void lengthOrAddressSwitch(int eid, int index);

    DesignAModel model;
};
