#pragma once

#include "dbrecords.h"

class ChipWidget;

// The page object of a chip: its model page when the chip has one, else the plain page. The
// caller owns the result; it is created without a parent.
ChipWidget* createChipWidget(S_ChipsTable chip);
