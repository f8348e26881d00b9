/*
 * Builds the WZ800 page as a design-A transceiver of model WZ800.
 */
#include "wz800.h"

WZ800::WZ800(S_ChipsTable chip, QWidget* parent) : DesignATransceiver(DesignAModel::WZ800, std::move(chip), parent) {}

WZ800::~WZ800() = default;
