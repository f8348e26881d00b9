#pragma once

#include "chipwidget.h"

// Page of the one-time-programmable transmitter WZ451 (chip id 8): radio settings only,
// no clock output and no power steps.
class WZ451 : public ChipWidget
{
    Q_OBJECT
public:
    WZ451(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ451() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;
    bool burnChip(S_RegData data, QString& error, bool force) override;
};
