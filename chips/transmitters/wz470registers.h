#pragma once

#include "encodermodel.h"

// Register rules of the encoder transmitter WZ470: WZ450 without the mode and deviation items: rule A filter, rate multiplier 12 at every rate.
class WZ470Registers
{
public:
    static const EncoderModel& model();
};
