#pragma once

#include "arrow.h"
#include "chipwidget.h"

#include <QGroupBox>
#include <QPointer>

// Page of the receiver WZ460 (chip id 10): the block diagram in direct mode and the frame row
// (preamble, sync word, payload) in packet mode, the tab of the chosen demodulator, wake-on-radio
// timing, sync word and payload titles, and the UART's output pin.
class WZ460 : public ChipWidget
{
    Q_OBJECT
public:
    WZ460(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ460() override;

    QGroupBox* createDiagramBox(int packetIndex) override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;
    void loadDefaultRegisters() override;
    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;

    // The widgets of the latest diagram, placed or not (null before the first diagram).
    QGroupBox* preambleBottom() const { return preambleBottomBox; }
    QGroupBox* syncWordTop() const { return syncWordTopBox; }
    QGroupBox* syncWordBottom() const { return syncWordBottomBox; }
    QGroupBox* payloadTop() const { return payloadTopBox; }
    QGroupBox* payloadBottom() const { return payloadBottomBox; }
    Arrow* diagramDataArrow() const { return dataArrow; }

private:
    QGroupBox* buildFrameRow();
    void swapDemodulatorTab(bool modeOn);
    void applyWakeOnRadioRule();
    void applyTimerRule();
    void applySyncWordTitles(EditItem* item, int index);
    void applyPayloadCodingTitle(EditItem* item, int index);
    void applyUartPinRule(bool moveMarker);
    int indexOf(int eid) const;

    // Widgets of the latest diagram. Those the current face places belong to the host's diagram
    // box; the others wait, hidden, in the holder until the next diagram replaces them.
    QPointer<QGroupBox> preambleBottomBox;
    QPointer<QGroupBox> syncWordTopBox;
    QPointer<QGroupBox> syncWordBottomBox;
    QPointer<QGroupBox> payloadTopBox;
    QPointer<QGroupBox> payloadBottomBox;
    QPointer<Arrow> dataArrow;
    QPointer<QWidget> unplaced;
};
