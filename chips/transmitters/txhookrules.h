#pragma once

#include <QPointer>
#include <QString>
#include <QVector>

class Arrow;
class ChipWidget;
class Line;
struct TxModel;

// Edit-item rules that the transmitter pages with a clock output and power steps share: the
// power-step option lists, the clock routing between the two pin selectors, the selector table
// and the clock symbols of the block diagram. Setting an item runs its own change handling at
// once, so every rule here may re-enter the page's hook; each is safe to repeat.
class TxHookRules
{
public:
    // Clears the step items and lists the labels of the current row of the model's step table
    // (row = option of 0x0108, table by 0x0107). enabledOnly: leave disabled step items alone.
    static void refillPowerSteps(ChipWidget* page, const TxModel& model, const QVector<int>& stepEids,
                                 bool enabledOnly);
    // Enables the step and ratio items by the two selectors and refills the listed steps.
    static void applySelectorRule(ChipWidget* page, const TxModel& model);
    // Clock on pin 1 (index 0) or pin 2 (any other index): that selector shows clockText and is
    // locked, the other is freed at option "0".
    static void routeClock(ChipWidget* page, int routing, const QString& clockText);
    // Both selectors back at option "0" and enabled.
    static void freeSelectors(ChipWidget* page);
    // "<name of 0x2005>(<text of 0x2005>)" on the clock arrow.
    static void setClockArrowText(ChipWidget* page, Arrow* clockArrow);
    static void showClockPath(bool visible, Arrow* clockArrow, Line* clockLineV, Line* clockLineH);
    static void setEnabled(ChipWidget* page, int eid, bool enabled);

    // The hook of the pages with a clock output and power steps: power-step lists (0x0107, 0x0108),
    // Direct Mode's clock path and pin routing (0x2001, 0x2005) and the selector table (0x3701, 0x3702).
    static void applyClockAndStepRules(ChipWidget* page, const TxModel& model, const QVector<int>& stepEids,
                                       int eid, int index, Arrow* clockArrow, Line* clockLineV, Line* clockLineH);
};
