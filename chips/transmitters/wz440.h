#pragma once

#include "chipwidget.h"

#include <QPointer>

class Arrow;

// Page of the receiver WZ440 (chip id 11): receiver block diagram, fixed channels with their
// crystals, and the single-IF register map. Items it does not convert are ignored silently.
class WZ440 : public ChipWidget
{
    Q_OBJECT
public:
    WZ440(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ440() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;

private:
    // The data arrow of the latest diagram; the page host owns and deletes the diagram.
    QPointer<Arrow> dataArrow;
};
