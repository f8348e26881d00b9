#include "createchipwidget.h"

#include "chipwidget.h"
#include "wz410.h"
#include "wz430.h"
#include "wz440.h"
#include "wz451.h"
#include "wz460.h"
// Encoder transmitters.
#include "wz450.h"
#include "wz452.h"
#include "wz470.h"
#include "wz471.h"

// Packet transceivers, design A.
#include "wz420.h"
#include "wz421.h"
#include "wz500.h"
#include "wz800.h"

// Packet transceivers, design B.
#include "wz510.h"
#include "wz810.h"

ChipWidget* createChipWidget(S_ChipsTable chip)
{
    switch (chip.cid) {
    case 2:
        return new WZ410(chip, nullptr);
    case 3:
        return new WZ430(chip, nullptr);
    case 8:
        return new WZ451(chip, nullptr);
    case 10:
        return new WZ460(chip, nullptr);
    case 11:
        return new WZ440(chip, nullptr);
    // Encoder transmitters.
    case 4:
        return new WZ452(chip, nullptr);
    case 5:
        return new WZ471(chip, nullptr);
    case 6:
        return new WZ450(chip, nullptr);
    case 7:
        return new WZ470(chip, nullptr);
    // Packet transceivers, design A.
    case 1:
        return new WZ500(chip, nullptr);
    case 9:
        return new WZ800(chip, nullptr);
    case 12:
        return new WZ421(chip, nullptr);
    case 13:
        return new WZ420(chip, nullptr);
    // Packet transceivers, design B.
    case 14:
        return new WZ510(chip, nullptr);
    case 15:
        return new WZ810(chip, nullptr);
    // The other chip ids of 1 to 15 are model pages still to join the build; until a model class
    // exists the plain page serves its id: it builds from the database and exports the default
    // preset only.
    default:
        return new ChipWidget(chip, nullptr);
    }
}
