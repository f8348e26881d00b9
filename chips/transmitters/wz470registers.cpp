/*
 * Builds the WZ470 rule set once, on the first model() call, as a function-local static filled by
 * an immediately invoked lambda, so every caller gets the same object. Its power steps point at
 * WZ430Registers' tables.
 */
#include "wz470registers.h"

#include "wz430registers.h"

// The power steps are those of the basic transmitter WZ430.
const EncoderModel& WZ470Registers::model()
{
    static const EncoderModel rules = [] {
        EncoderModel m;
        m.radio.partNumber = "WZ470";
        m.radio.multiplier = TxModel::Multiplier::Always12;
        m.radio.modeEids = {0x1000, 0x2001};
        m.radio.filter = TxModel::Filter::AlwaysA;
        m.radio.powerGroups = TxModel::PowerGroups::TableOnly;
        m.radio.handledEids = {0x0100, 0x0101, 0x0103, 0x0105, 0x0106, 0x0107, 0x0108, 0x2001, 0x2002, 0x2005, 0x3701,
                         0x3702, 0x3703, 0x3704, 0x3705, 0x3706, 0x3707, 0x3708, 0x3709};
        m.radio.steps19 = &WZ430Registers::steps19();
        m.radio.steps14 = &WZ430Registers::steps14();
        m.key = EncoderModel::Key::Long;
        m.filterByModeNumber = false;
        m.rateMaximum = EncoderModel::RateMaximum::None;
        m.clockAndSteps = true;
        // The encoder set is the radio set plus the long key's frame eids. The mode eid 0x1000 is
        // missing from the radio list, so it is inserted here.
        m.handledEids = m.radio.handledEids + EncoderModel::frameEids(m.key);
        m.handledEids.insert(0x1000);
        return m;
    }();
    return rules;
}
