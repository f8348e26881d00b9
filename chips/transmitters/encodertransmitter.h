#pragma once

#include "chipwidget.h"
#include "encoderdiagram.h"
#include "encoderpagecontext.h"

struct EncoderModel;

// The page of the one-time-programmable encoder transmitters: block diagram or frame row, frame
// titles that follow the field items, and every download through the burner dialog with address
// rules. The four models share it; each model class only names its register rules.
class EncoderTransmitter : public ChipWidget
{
    Q_OBJECT
public:
    EncoderTransmitter(const EncoderModel& model, S_ChipsTable chip, QWidget* parent = nullptr);
    ~EncoderTransmitter() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void createExtraWidgets() override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;
    bool burnChip(S_RegData data, QString& error, bool force) override;
    bool downloadConfig(S_RegData data, QString& error, bool custom) override;

private:
    const EncoderModel& model;
    // Widgets of the latest diagram, placed or kept hidden for the hook.
    EncoderDiagram diagram;
    EncoderPageContext::LastWrites lastWrites;
};
