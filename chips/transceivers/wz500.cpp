/*
 * Builds the WZ500 page as a design-A transceiver of model WZ500.
 */
#include "wz500.h"

WZ500::WZ500(S_ChipsTable chip, QWidget* parent) : DesignATransceiver(DesignAModel::WZ500, std::move(chip), parent) {}

WZ500::~WZ500() = default;
