#pragma once

#include <QSet>
#include <QVector>

class PowerStepTable;

// The rules in which the transmitter models differ. Every model keeps its own instance and
// tables in its own source file; the conversions and hook rules read only this.
struct TxModel
{
    // Rate multiplier of the divider while every mode item is off (any mode item on gives 1).
    enum class Multiplier
    {
        Rate12Or8,
        Always12
    };
    // Which filter rule item 0x0105 follows.
    enum class Filter
    {
        ByModeIndex,
        AlwaysA
    };
    // How the power preset group is chosen from the RF band and the power-table switch 0x0107.
    enum class PowerGroups
    {
        BandAndTable,
        TableOnly,
        BandOnly
    };

    const char* partNumber = "";
    Multiplier multiplier = Multiplier::Rate12Or8;
    QVector<int> modeEids;
    Filter filter = Filter::AlwaysA;
    PowerGroups powerGroups = PowerGroups::TableOnly;
    const PowerStepTable* steps19 = nullptr;
    const PowerStepTable* steps14 = nullptr;
    QSet<int> handledEids;

    bool handles(int eid) const { return handledEids.contains(eid); }
    // 12 up to 50 kbps and 8 above, or 12 at every rate.
    int rateMultiplier(qint32 bitRate) const;
    int powerGroup(float rfMHz, quint8 tableSwitch) const;
    // The 19-entry table while the switch is on, the 14-entry one while it is off; null without.
    const PowerStepTable* stepTable(quint8 tableSwitch) const;
};
