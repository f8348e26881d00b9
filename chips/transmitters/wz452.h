#pragma once

#include "chipwidget.h"
#include "encoderdiagram.h"
#include "encoderpagecontext.h"

// Page of the one-time-programmable encoder transmitter WZ452 (chip id 4), short key, no clock output: block
// diagram or frame row, frame titles that follow the field items, and every download through the
// burner dialog with address rules.
class WZ452 : public ChipWidget
{
    Q_OBJECT
public:
    WZ452(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ452() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void createExtraWidgets() override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;
    bool burnChip(S_RegData data, QString& error, bool force) override;
    bool downloadConfig(S_RegData data, QString& error, bool custom) override;

private:
    // Widgets of the latest diagram, placed or kept hidden for the hook.
    EncoderDiagram diagram;
    EncoderPageContext::LastWrites lastWrites;
};
