#pragma once

#include "designbmodel.h"
#include "trxregisterexport.h"

#include <QVector>

class DesignBRegisterContext;

// The register conversion of the design-B transceivers: writes the fields of one item into the
// register image (read-modify-write) and says which export line belongs to it.
class DesignBRegisterMap
{
public:
    using Export = TrxRegisterExport;

    explicit DesignBRegisterMap(DesignBModel model);

    Export convert(int eid, DesignBRegisterContext& ctx) const;

    // Every Eid the model converts, ascending.
    QVector<int> convertedEids() const;

    // Pin-function code of option index i of pin item 0x3500, 0x3501 or 0x3502 (the codes skip
    // the direct-mode codes); -1 for a negative index.
    static int pinFunctionCode(DesignBModel model, int eid, int index);

private:
    bool convertRadio(int eid, DesignBRegisterContext& ctx) const;
    bool convertPins(int eid, DesignBRegisterContext& ctx) const;
    Export convertPacket(int eid, DesignBRegisterContext& ctx) const;
    void dataRate(DesignBRegisterContext& ctx) const;
    void power(DesignBRegisterContext& ctx) const;
    void pinFunction(int eid, DesignBRegisterContext& ctx) const;
    static void timers(DesignBRegisterContext& ctx);

    DesignBModel model;
};
