#pragma once

#include "txmodel.h"

class PowerStepTable;

// Register rules and power-step tables of the basic transmitter WZ430: no mode
// or deviation item, rule A filter, rate multiplier 12 at every rate.
class WZ430Registers
{
public:
    static const int powerStepCodes19[19][19];
    static const int powerStepCodes14[14][14];
    // The tables over those codes, shared with the encoder transmitters WZ450 and WZ470.
    static const PowerStepTable& steps19();
    static const PowerStepTable& steps14();
    static const TxModel& model();
};
