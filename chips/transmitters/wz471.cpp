#include "wz471.h"

#include "wz471registers.h"

WZ471::WZ471(S_ChipsTable chip, QWidget* parent)
    : EncoderTransmitter(WZ471Registers::model(), std::move(chip), parent)
{
}

WZ471::~WZ471() = default;
