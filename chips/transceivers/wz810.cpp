/*
 * Builds the WZ810 page as a design-B transceiver of model WZ810.
 */
#include "wz810.h"

WZ810::WZ810(S_ChipsTable chip, QWidget* parent) : DesignBTransceiver(DesignBModel::WZ810, std::move(chip), parent) {}

WZ810::~WZ810() = default;
