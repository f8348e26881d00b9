#pragma once

#include "designamodel.h"
#include "packetdiagramwidgets.h"

class ChipWidget;
class EditItem;

// The edit-item hook of the design-A transceivers: the deviation that follows the data rate, the
// exclusion of the data and clock pins, the antenna and pin arrows of the block diagram, and the
// titles and visibility of the boxes around the packet-field buttons. Every rule reads only the
// current item values, so running it twice gives the same state.
class DesignAHookRules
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
    void resetClockPin();
    int clockOptionOfDataPin(int dataIndex) const;
    void arrowTexts();
    void packetRule(int eid, int index);
    void preambleRule(int eid, int index);
    void seqnumRule(int eid, int index);
    void lengthOrAddressSwitch(int eid, int index);

    EditItem* item(int eid) const;
    int indexOf(int eid) const;
    QString textOf(int eid) const;
    QString textWithUnitOf(int eid) const;
    QString tr(const char* text) const;

    ChipWidget* page;
    DesignAModel model;
    PacketDiagramWidgets& w;
};
