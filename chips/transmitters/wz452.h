#pragma once

#include "encodertransmitter.h"

// Page of the encoder transmitter WZ452 (chip id 4): short key, no clock output.
class WZ452 : public EncoderTransmitter
{
    Q_OBJECT
public:
    WZ452(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ452() override;
};
