#pragma once

#include "rxmodel.h"

// Register rules of the receiver WZ460: WZ440's conversions plus the mode item (IF and wide-band
// rate table), wake-on-radio, sync word, payload, UART and the output selectors.
class WZ460Registers
{
public:
    static const RxModel& model();
    // Preset groups of the default register image by mode.
    static constexpr int kModeDefaultGroup = 1;
    static constexpr int kModeZeroDefaultGroup = 2;
};
