#include "buttonrow.h"

// The stretch comes first, so buttons added later sit to its right.
ButtonRow::ButtonRow()
{
    addStretch();
}
