/*
 * Builds the WZ510 page as a design-B transceiver of model WZ510.
 */
#include "wz510.h"

WZ510::WZ510(S_ChipsTable chip, QWidget* parent) : DesignBTransceiver(DesignBModel::WZ510, std::move(chip), parent) {}

WZ510::~WZ510() = default;
