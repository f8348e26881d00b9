#pragma once

#include <QPointer>

class Arrow;
class ChipWidget;
class Line;
class QGroupBox;

// The block diagram of the basic transmitters: antenna, chip button (opens the tab of group
// 0x20), data arrow and, on chips with a clock output, the clock path. Every call builds a new
// parentless box for the page host; every widget of it is placed, so none can show on its own.
class TxBlockDiagram
{
public:
    // The full form; the three clock widgets are handed back for the page's hook.
    static QGroupBox* build(ChipWidget* page, QPointer<Arrow>& clockArrow, QPointer<Line>& clockLineV,
                            QPointer<Line>& clockLineH);
    // The short form without the clock path.
    static QGroupBox* build(ChipWidget* page);

private:
    static QGroupBox* build(ChipWidget* page, bool withClock, QPointer<Arrow>* clockArrow,
                            QPointer<Line>* clockLineV, QPointer<Line>* clockLineH);
};
