#pragma once

#include "encodermodel.h"

// Register rules of the encoder transmitter WZ452: no Direct Mode, clock output or power steps; the filter follows the number in the mode option; short key.
class WZ452Registers
{
public:
    static const EncoderModel& model();
};
