#pragma once

#include "designamodel.h"
#include "trxregisterexport.h"

#include <QVector>

class TrxRegisterContext;

// The register conversion of the design-A transceivers: writes the fields of one item into the
// register image (read-modify-write) and says which export line belongs to it.
class DesignARegisterMap
{
public:
    using Export = TrxRegisterExport;

    explicit DesignARegisterMap(DesignAModel model);

    Export convert(int eid, TrxRegisterContext& ctx) const;

    // Every Eid the model converts, ascending.
    QVector<int> convertedEids() const;

    // Pin-function code of option index i (the codes skip the direct-mode codes 0x5 and 0xA).
    static int pinFunctionCode(DesignAModel model, int index);
    // The CRC generator polynomial of option index i; 0 outside the table.
    static quint32 crcPolynomial(int index);

private:
    bool convertRadio(int eid, TrxRegisterContext& ctx) const;
    bool convertPins(int eid, TrxRegisterContext& ctx) const;
    Export convertPacket(int eid, TrxRegisterContext& ctx) const;
    void dataPin(TrxRegisterContext& ctx) const;
    void clockPin(TrxRegisterContext& ctx) const;
    void power(TrxRegisterContext& ctx) const;
    static void syncWord(TrxRegisterContext& ctx);
    static void dataLength(TrxRegisterContext& ctx);

    DesignAModel model;
};
