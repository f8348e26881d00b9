#pragma once

#include "chipwidget.h"

#include <QPointer>

class Arrow;
class Line;

// Page of the one-time-programmable transmitter WZ430 (chip id 3): block diagram with a clock
// output and power steps on two pins.
class WZ430 : public ChipWidget
{
    Q_OBJECT
public:
    WZ430(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ430() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;
    bool burnChip(S_RegData data, QString& error, bool force) override;

private:
    // Widgets of the latest diagram; the page host owns and deletes the diagram.
    QPointer<Arrow> clockArrow;
    QPointer<Line> clockLineV;
    QPointer<Line> clockLineH;
};
