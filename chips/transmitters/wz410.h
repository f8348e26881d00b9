#pragma once

#include "chipwidget.h"

#include <QPointer>

class Arrow;
class Line;

// Page of the one-time-programmable transmitter WZ410 (chip id 2): block diagram with a clock
// output, power steps on two pins, and a data-rate limit that follows Direct Mode.
class WZ410 : public ChipWidget
{
    Q_OBJECT
public:
    WZ410(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ410() override;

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
