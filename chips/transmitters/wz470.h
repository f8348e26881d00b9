#pragma once

#include "encodertransmitter.h"

// Page of the encoder transmitter WZ470 (chip id 7): WZ450 without the mode and deviation items.
class WZ470 : public EncoderTransmitter
{
    Q_OBJECT
public:
    WZ470(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ470() override;
};
