#pragma once

#include "rxmodel.h"

#include <QtGlobal>

class RxRegisterContext;

// The register conversion of the receivers, driven by the model's rules: it writes the fields of
// one item into the register image and says which export line belongs to it.
class RxRegisterMap
{
public:
    enum class Export
    {
        NotHandled, // the model does not convert this Eid
        ItemName,   // one export line under the item's database name
        FixedName   // one export line under the model's name for the Eid
    };

    explicit RxRegisterMap(const RxModel& model);

    Export convert(int eid, RxRegisterContext& ctx) const;

private:
    bool narrowIf(RxRegisterContext& ctx) const;
    void synthesizer(RxRegisterContext& ctx) const;
    void dataRate(RxRegisterContext& ctx) const;
    void bandTable(RxRegisterContext& ctx) const;
    void fixedChannel(RxRegisterContext& ctx) const;
    void nibbleSplit(RxRegisterContext& ctx) const;
    void timers(RxRegisterContext& ctx) const;
    void syncWord(RxRegisterContext& ctx) const;
    void wakeOnRadio(RxRegisterContext& ctx) const;
    void uartDivider(RxRegisterContext& ctx) const;
    void firstPin(RxRegisterContext& ctx, int code) const;
    void otherPin(RxRegisterContext& ctx, bool high, int code, bool enabled) const;
    void outputSelector(RxRegisterContext& ctx, int eid) const;
    void interruptBit(RxRegisterContext& ctx, int eid) const;

    const RxModel& model;
};
