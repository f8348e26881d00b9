#pragma once

#include "txmodel.h"

class PowerStepTable;

// Register rules and power-step tables of the basic transmitter WZ410.
class WZ410Registers
{
public:
    static const int powerStepCodes19[19][19];
    static const int powerStepCodes14[14][14];
    static const TxModel& model();
};
