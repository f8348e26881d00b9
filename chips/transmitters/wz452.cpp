/*
 * The WZ452 page is the shared encoder transmitter page, driven by the WZ452 model.
 */
#include "wz452.h"

#include "wz452registers.h"

WZ452::WZ452(S_ChipsTable chip, QWidget* parent)
    : EncoderTransmitter(WZ452Registers::model(), std::move(chip), parent)
{
}

WZ452::~WZ452() = default;
