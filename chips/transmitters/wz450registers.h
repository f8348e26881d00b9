#pragma once

#include "encodermodel.h"

// Register rules of the encoder transmitter WZ450: the full encoder transmitter: mode and deviation items, Direct Mode, clock output and power steps, long key.
class WZ450Registers
{
public:
    static const EncoderModel& model();
};
