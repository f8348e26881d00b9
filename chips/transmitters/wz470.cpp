/*
 * Builds the WZ470 page from WZ470Registers' rule set and EncoderTransmitter.
 */
#include "wz470.h"

#include "wz470registers.h"

WZ470::WZ470(S_ChipsTable chip, QWidget* parent)
    : EncoderTransmitter(WZ470Registers::model(), std::move(chip), parent)
{
}

WZ470::~WZ470() = default;
