#pragma once

#include "chipwidget.h"
#include "designamodel.h"
#include "packetdiagramwidgets.h"

// The page of the design-A packet transceivers. The four models share their register map, diagram
// and hook; each model class only names its differences.
class DesignATransceiver : public ChipWidget
{
    Q_OBJECT
public:
    DesignATransceiver(DesignAModel model, S_ChipsTable chip, QWidget* parent = nullptr);
    ~DesignATransceiver() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;

    // The widgets of the latest diagram.
    const PacketDiagramWidgets& diagramWidgets() const { return widgets; }

private:
    DesignAModel model;
    PacketDiagramWidgets widgets;
};
