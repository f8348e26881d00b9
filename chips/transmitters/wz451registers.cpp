/*
 * Builds the WZ451 transmitter rules once, on first call: rate multiplier 12 or 8, filter by mode
 * index, power presets by band only, and nine handled Eids.
 */
#include "wz451registers.h"

#include "powersteptable.h"

const TxModel& WZ451Registers::model()
{
    static const TxModel rules = [] {
        TxModel m;
        m.partNumber = "WZ451";
        m.multiplier = TxModel::Multiplier::Rate12Or8;
        m.filter = TxModel::Filter::ByModeIndex;
        m.powerGroups = TxModel::PowerGroups::BandOnly;
        m.handledEids = {0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0108, 0x2002};
        return m;
    }();
    return rules;
}
