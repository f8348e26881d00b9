/*
 * The WZ450 page is the shared encoder transmitter page, driven by the WZ450 model.
 */
#include "wz450.h"

#include "wz450registers.h"

WZ450::WZ450(S_ChipsTable chip, QWidget* parent)
    : EncoderTransmitter(WZ450Registers::model(), std::move(chip), parent)
{
}

WZ450::~WZ450() = default;
