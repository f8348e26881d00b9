#pragma once

#include "encodermodel.h"

// Register rules of the encoder transmitter WZ471: WZ452 without the mode and deviation items: rule A filter, rate multiplier 12 at every rate.
class WZ471Registers
{
public:
    static const EncoderModel& model();
};
