#pragma once

class Arrow;
class ChipWidget;
class QGroupBox;
class QVBoxLayout;

// The block diagram of the receivers: antenna, chip button (opens the given tab) and the data
// arrow that the page made, in a new parentless box for the page host.
class RxBlockDiagram
{
public:
    static QGroupBox* build(ChipWidget* page, int chipTab, Arrow* dataArrow);
    // The receivers' diagram box around a column layout: no border, fixed height.
    static QGroupBox* box(QVBoxLayout* column);
};
