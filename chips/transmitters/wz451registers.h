#pragma once

#include "txmodel.h"

class PowerStepTable;

// Register rules of the basic transmitter WZ451: radio items only, no clock
// output and no power steps; power presets by band.
class WZ451Registers
{
public:
    static const TxModel& model();
};
