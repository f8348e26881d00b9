/*
 * Derives the numbers that differ between models and that the conversions need: the rate
 * multiplier, the power preset group and the step table.
 */
#include "txmodel.h"

int TxModel::rateMultiplier(qint32 bitRate) const
{
    if (multiplier == Multiplier::Always12)
        return 12;
    return bitRate <= 50000 ? 12 : 8;
}

int TxModel::powerGroup(float rfMHz, quint8 tableSwitch) const
{
    const int odd = tableSwitch != 0 ? 1 : 0;
    if (powerGroups == PowerGroups::TableOnly)
        return 80 + odd;
    int band = 3;
    if (rfMHz < 374.0f)
        band = 0;
    else if (rfMHz < 650.0f)
        band = 1;
    else if (rfMHz < 891.0f)
        band = 2;
    if (powerGroups == PowerGroups::BandOnly)
        return 80 + band;
    // For example, 433 MHz falls in band 1; with the table switch on, BandAndTable gives 80 + 2 +
    // 1 = 83, while BandOnly gives 81.
    return 80 + 2 * band + odd;
}

const PowerStepTable* TxModel::stepTable(quint8 tableSwitch) const
{
    return tableSwitch != 0 ? steps19 : steps14;
}
