#pragma once

#include "encodermodel.h"

// Register rules of the encoder transmitter WZ450: the full encoder transmitter: mode and deviation items, Direct Mode, clock output and power steps, long key.
class WZ450Registers
{
public:
    static const int powerStepCodes19[19][19];
    static const int powerStepCodes14[14][14];
    static const EncoderModel& model();
};
