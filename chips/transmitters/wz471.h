#pragma once

#include "encodertransmitter.h"

// Page of the encoder transmitter WZ471 (chip id 5): WZ452 without the mode and deviation items.
class WZ471 : public EncoderTransmitter
{
    Q_OBJECT
public:
    WZ471(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ471() override;
};
