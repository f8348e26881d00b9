#pragma once

#include "chipwidget.h"
#include "designbmodel.h"
#include "packetdiagramwidgets.h"

// The page of the design-B packet transceivers. The two models share their register map, diagram
// and hook; each model class only names itself.
class DesignBTransceiver : public ChipWidget
{
    Q_OBJECT
public:
    DesignBTransceiver(DesignBModel model, S_ChipsTable chip, QWidget* parent = nullptr);
    ~DesignBTransceiver() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;

    // The widgets of the latest diagram.
    const PacketDiagramWidgets& diagramWidgets() const { return widgets; }

private:
    DesignBModel model;
    PacketDiagramWidgets widgets;
};
