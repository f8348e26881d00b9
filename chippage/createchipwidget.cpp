#include "createchipwidget.h"

#include "chipwidget.h"

ChipWidget* createChipWidget(S_ChipsTable chip)
{
    switch (chip.cid) {
    // Chip ids 1 to 15 are the model pages of the transmitter, receiver and transceiver chips;
    // each id gets its model class here as that class joins the build. Until then the plain page
    // serves it: it builds from the database and exports the default preset only.
    default:
        return new ChipWidget(chip, nullptr);
    }
}
