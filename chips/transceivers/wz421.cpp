/*
 * Builds the WZ421 page as a design-A transceiver of model WZ421.
 */
#include "wz421.h"

WZ421::WZ421(S_ChipsTable chip, QWidget* parent) : DesignATransceiver(DesignAModel::WZ421, std::move(chip), parent) {}

WZ421::~WZ421() = default;
