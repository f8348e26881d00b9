/*
 * Builds the WZ420 page as a design-A transceiver of model WZ420.
 */
#include "wz420.h"

WZ420::WZ420(S_ChipsTable chip, QWidget* parent) : DesignATransceiver(DesignAModel::WZ420, std::move(chip), parent) {}

WZ420::~WZ420() = default;
