/*
 * Builds the WZ471 rule set once, on the first model() call, as a function-local static, so every
 * page shares one object. It uses the short key and no clock and step items.
 */
#include "wz471registers.h"

const EncoderModel& WZ471Registers::model()
{
    static const EncoderModel rules = [] {
        EncoderModel m;
        m.radio.partNumber = "WZ471";
        m.radio.multiplier = TxModel::Multiplier::Always12;
        m.radio.modeEids = {0x1000};
        m.radio.filter = TxModel::Filter::AlwaysA;
        m.radio.powerGroups = TxModel::PowerGroups::TableOnly;
        m.radio.handledEids = {0x0100, 0x0101, 0x0103, 0x0105, 0x0106, 0x0107, 0x0108, 0x2002, 0x3707, 0x3708, 0x3709};
        m.key = EncoderModel::Key::Short;
        m.filterByModeNumber = false;
        m.rateMaximum = EncoderModel::RateMaximum::None;
        m.clockAndSteps = false;
        // The radio set plus the short key's frame eids. The mode eid 0x1000 is inserted because
        // the radio list lacks it.
        m.handledEids = m.radio.handledEids + EncoderModel::frameEids(m.key);
        m.handledEids.insert(0x1000);
        // The step ramp items sit in the data tab of the models without pins.
        m.handledEids += QSet<int>{0x2006, 0x2007, 0x2008};
        return m;
    }();
    return rules;
}
