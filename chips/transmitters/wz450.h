#pragma once

#include "encodertransmitter.h"

// Page of the encoder transmitter WZ450 (chip id 6): the full encoder with Direct Mode, clock
// output and power steps.
class WZ450 : public EncoderTransmitter
{
    Q_OBJECT
public:
    WZ450(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ450() override;
};
