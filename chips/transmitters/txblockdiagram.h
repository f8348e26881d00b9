#pragma once

#include <QPointer>

class Arrow;
class ChipWidget;
class Line;
class QGroupBox;

// The block diagram of the transmitters: antenna, chip button (opens the tab of group 0x20 on the
// basic transmitters), data arrow and, on chips with a clock output, the clock path. Every call
// builds a new parentless box for the page host; every widget of it is placed, so none can show
// on its own.
class TxBlockDiagram
{
public:
    // The arrows and lines of one diagram, for the page's hook.
    struct Parts
    {
        QPointer<Arrow> dataArrow;
        QPointer<Arrow> clockArrow;
        QPointer<Line> clockLineV;
        QPointer<Line> clockLineH;
    };
    // Any form with the chip button opening chipTab; parts names the new widgets (the clock ones
    // null without the clock path).
    static QGroupBox* build(ChipWidget* page, int chipTab, bool withClock, Parts& parts);

    // The full form; the three clock widgets are handed back for the page's hook.
    static QGroupBox* build(ChipWidget* page, QPointer<Arrow>& clockArrow, QPointer<Line>& clockLineV,
                            QPointer<Line>& clockLineH);
    // The short form without the clock path.
    static QGroupBox* build(ChipWidget* page);
};
