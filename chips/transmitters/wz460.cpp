/*
 * Page of the WZ460 receiver, built on the base chip page. Each call to createDiagramBox makes a
 * fresh set of title boxes and a data arrow and parks them in a hidden holder. It then returns
 * either the receiver block diagram for packet index 0 or a frame row of preamble, sync word and
 * payload. The change hook keeps those titles, the demodulator tab, the wake-on-radio timers and
 * the UART pin in step with the items. It reaches the widgets through QPointers, which turn null
 * once the widget is deleted. Default registers come from one of two preset groups, chosen by the
 * mode item.
 */
#include "wz460.h"

#include "arrow.h"
#include "edititem.h"
#include "rxblockdiagram.h"
#include "rxhookrules.h"
#include "rxpagecontext.h"
#include "stylesheets.h"
#include "txhookrules.h"
#include "wz460registers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Eids of the items whose changes the hook reacts to.
constexpr int kMode = 0x0102;
constexpr int kChannelRf = 0x0100;
constexpr int kDataMode = 0x1000;
constexpr int kWor = 0x2200;
constexpr int kWorMode = 0x2201;
constexpr int kWorPreamble = 0x2203;
constexpr int kSyncWait = 0x2204;
constexpr int kRxTime = 0x2208;
constexpr int kRxExtendTime = 0x2209;
constexpr int kWaitTime = 0x220A;
constexpr int kPreamble = 0x2301;
constexpr int kSyncLength = 0x2401;
constexpr int kSyncValue = 0x2403;
constexpr int kManchester = 0x2501;
constexpr int kUart = 0x2502;
constexpr int kUartPin = 0x2504;
constexpr int kPayloadLength = 0x2506;
constexpr int kDataPin = 0x2701;
// Pins that can carry the UART output; UART pin index 0 selects the first, 1 the second, and any
// other index the third.
constexpr int kPins[] = {0x2801, 0x2802, 0x2803};

// Demodulator tabs: 0x20 while the mode is 0, 0x21 otherwise.
constexpr int kModeZeroTab = 0x20;
constexpr int kModeTab = 0x21;
constexpr int kChipTab = 0x27;

// One frame-row button: its label and the tab that its click asks the host to activate.
struct FrameField
{
    const char* text;
    int tab;
};
// The array order gives the button columns 0, 1 and 2; the matching bottom boxes sit under them.
constexpr FrameField kFrameFields[] = {{"Preamble", 0x23}, {"Syncword", 0x24}, {"Payload", 0x25}};
} // namespace

WZ460::WZ460(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent) {}

WZ460::~WZ460() = default;

void WZ460::loadDefaultRegisters()
{
    const EditItem* mode = getEditItem(kMode);
    // A missing mode item counts as mode 0, so the mode-0 default group is loaded.
    const bool modeOn = mode && mode->currentIndex() != 0;
    applyRegPreset(
        regPresetGroup(modeOn ? WZ460Registers::kModeDefaultGroup : WZ460Registers::kModeZeroDefaultGroup));
}

bool WZ460::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    // Eids outside the WZ460 model fall back to the base conversion.
    if (RxPageContext::convertItem(this, WZ460Registers::model(), item, row.eid))
        return true;
    return ChipWidget::editItem2RegData(item, row);
}

QGroupBox* WZ460::createDiagramBox(int packetIndex)
{
    // Every call makes the whole set; what this face does not place waits in a hidden holder, so it
    // never shows on its own and the hook can still address it.
    delete unplaced;
    unplaced = new QWidget(this);
    unplaced->hide();
    // Every widget starts as a child of the holder. A widget that a layout places ends up in the
    // returned diagram; the rest stay hidden with the holder until the next call deletes it.
    auto* arrow = new Arrow(4, unplaced);
    dataArrow = arrow;
    preambleBottomBox = new QGroupBox(unplaced);
    syncWordTopBox = new QGroupBox(unplaced);
    syncWordBottomBox = new QGroupBox(unplaced);
    payloadTopBox = new QGroupBox(unplaced);
    payloadBottomBox = new QGroupBox(unplaced);
    // On the direct-mode face only the data arrow is placed and the five boxes stay in the holder.
    // The frame row places the boxes and leaves the arrow there.
    if (packetIndex == 0)
        return RxBlockDiagram::build(this, kChipTab, arrow);
    return buildFrameRow();
}

QGroupBox* WZ460::buildFrameRow()
{
    preambleBottomBox->setStyleSheet(bottomTitleGroupStyle);
    syncWordTopBox->setStyleSheet(topTitleGroupStyle);
    syncWordBottomBox->setStyleSheet(bottomTitleGroupStyle);
    payloadTopBox->setStyleSheet(topTitleGroupStyle);
    payloadBottomBox->setStyleSheet(bottomTitleGroupStyle);

    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Row 0 holds the sync word and payload top boxes over columns 1 and 2. Row 1 holds the three
    // buttons and row 2 the three bottom boxes. The preamble has no top box.
    grid->addWidget(syncWordTopBox, 0, 1);
    grid->addWidget(payloadTopBox, 0, 2);
    int column = 0;
    for (const FrameField& field : kFrameFields) {
        auto* button = new QPushButton(QString::fromLatin1(field.text));
        button->setFixedSize(160, 40);
        button->setContentsMargins(0, 0, 0, 0);
        const int tab = field.tab;
        // The tab is copied into the lambda, so each button keeps its own tab number after the
        // loop ends.
        connect(button, &QPushButton::clicked, this, [this, tab] { emit tabIndexActived(tab); });
        grid->addWidget(button, 1, column++);
    }
    grid->addWidget(preambleBottomBox, 2, 0);
    grid->addWidget(syncWordBottomBox, 2, 1);
    grid->addWidget(payloadBottomBox, 2, 2);

    // Stretches on both sides, and above and below, keep the grid centred in the box.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addLayout(grid);
    row->addStretch();
    auto* rows = new QVBoxLayout;
    rows->addStretch();
    rows->addLayout(row);
    rows->addStretch();
    return RxBlockDiagram::box(rows);
}

// A missing item reads as index 0, the same as its first option.
int WZ460::indexOf(int eid) const
{
    const EditItem* item = getEditItem(eid);
    return item ? item->currentIndex() : 0;
}

// The chosen demodulator's tab goes first and the other tab second, so one signal swaps the two.
void WZ460::swapDemodulatorTab(bool modeOn)
{
    if (modeOn)
        emit tabIndexReplaced(kModeTab, kModeZeroTab);
    else
        emit tabIndexReplaced(kModeZeroTab, kModeTab);
}

void WZ460::applyWakeOnRadioRule()
{
    // Data mode 0 or wake-on-radio 0 turns off the sync wait and the Rx extend time and resets the
    // sync wait to 0. Otherwise only the sync wait is enabled again; the extend time is left as it
    // is.
    if (indexOf(kDataMode) == 0 || indexOf(kWor) == 0) {
        TxHookRules::setEnabled(this, kSyncWait, false);
        TxHookRules::setEnabled(this, kRxExtendTime, false);
        if (EditItem* syncWait = getEditItem(kSyncWait))
            syncWait->setValue(0);
    } else {
        TxHookRules::setEnabled(this, kSyncWait, true);
    }
}

void WZ460::applyTimerRule()
{
    // Only while wake-on-radio is on: a WOR mode other than 0 always listens for the Rx time;
    // otherwise waiting for the sync word trades the Rx time for the wait time.
    if (indexOf(kWor) != 1)
        return;
    // Example with wake-on-radio on: WOR mode 1 enables the Rx time and leaves the wait time
    // alone. WOR mode 0 with sync wait 1 gives Rx time off and wait time on. WOR mode 0 with sync
    // wait 0 gives Rx time on and wait time off.
    if (indexOf(kWorMode) != 0) {
        TxHookRules::setEnabled(this, kRxTime, true);
    } else if (indexOf(kSyncWait) == 1) {
        TxHookRules::setEnabled(this, kRxTime, false);
        TxHookRules::setEnabled(this, kWaitTime, true);
    } else {
        TxHookRules::setEnabled(this, kRxTime, true);
        TxHookRules::setEnabled(this, kWaitTime, false);
    }
}

void WZ460::applySyncWordTitles(EditItem* item, int index)
{
    // The value's width follows the length item: its own index while it changes, its current
    // index while the value changes. The length change rewrites the value at that width.
    const bool lengthChanged = item->eid() == kSyncLength;
    // Only a length change retitles the bottom box, with the length's text and unit.
    if (lengthChanged && syncWordBottomBox)
        syncWordBottomBox->setTitle(item->textWithUnit());
    EditItem* value = lengthChanged ? getEditItem(kSyncValue) : item;
    const EditItem* length = lengthChanged ? item : getEditItem(kSyncLength);
    if (!value || !length)
        return;
    // Example: a value of 0x12345678 gives 0x5678 with the length at index 0 and 0x12345678 at any
    // other index. Writing the short title back drops the upper 16 bits of the value.
    const bool wide = lengthChanged ? index != 0 : length->currentIndex() != 0;
    const uint word = value->toUInt(16);
    const QString title =
        wide ? QString::asprintf("0x%08X", word) : QString::asprintf("0x%04X", word & 0xFFFFu);
    if (lengthChanged)
        value->setText(title);
    if (syncWordTopBox)
        syncWordTopBox->setTitle(title);
}

void WZ460::applyPayloadCodingTitle(EditItem* item, int index)
{
    if (!payloadTopBox)
        return;
    // Index 0 hides the top box. Indices 1 and 2 title it with the item's name; higher indices use
    // the option text.
    if (index == 0) {
        payloadTopBox->hide();
        return;
    }
    payloadTopBox->show();
    payloadTopBox->setTitle(index == 1 || index == 2 ? item->name() : item->text());
}

void WZ460::applyUartPinRule(bool moveMarker)
{
    // A pin is known to carry the UART only by showing this label, so freeing a pin means finding
    // the one with this text.
    const QString uartTx = tr("Uart Tx");
    const EditItem* uartPin = getEditItem(kUartPin);
    // Example: pin index 1 puts the label on 0x2802 and disables it, while 0x2801 and 0x2803 are
    // enabled.
    if (uartPin && isItemEnabled(uartPin)) {
        const int index = uartPin->currentIndex();
        const int target = index == 0 ? kPins[0] : (index == 1 ? kPins[1] : kPins[2]);
        for (int eid : kPins) {
            EditItem* pin = getEditItem(eid);
            if (!pin)
                continue;
            if (eid == target) {
                pin->setText(uartTx);
                TxHookRules::setEnabled(this, eid, false);
            } else {
                // A pin that carried the UART before the pin choice changed is freed.
                if (moveMarker && pin->text() == uartTx)
                    pin->setValue(0);
                TxHookRules::setEnabled(this, eid, true);
            }
        }
        return;
    }
    // A pin-choice change with the pin item absent or disabled changes nothing. A UART change
    // resets any pin that shows the label to its first option and enables all three pins.
    if (moveMarker)
        return;
    for (int eid : kPins) {
        EditItem* pin = getEditItem(eid);
        if (pin && pin->text() == uartTx)
            pin->setValue(0);
    }
    for (int eid : kPins)
        TxHookRules::setEnabled(this, eid, true);
}

void WZ460::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    switch (item->eid()) {
    case kChannelRf:
        RxHookRules::fixedChannelCrystal(this, true);
        break;
    case kMode:
        swapDemodulatorTab(index != 0);
        break;
    case kDataMode:
        // A data mode change recomputes the tab from the mode item. With wake-on-radio off, it
        // also disables the sync wait.
        swapDemodulatorTab(indexOf(kMode) != 0);
        if (indexOf(kWor) == 0)
            TxHookRules::setEnabled(this, kSyncWait, false);
        break;
    case kWor:
        applyWakeOnRadioRule();
        break;
    case kWorMode:
    case kSyncWait:
        applyTimerRule();
        break;
    // The WOR preamble and the preamble copy each other's index; only a preamble change retitles
    // the preamble bottom box.
    case kWorPreamble:
        if (EditItem* preamble = getEditItem(kPreamble))
            preamble->setValue(index);
        break;
    case kPreamble:
        if (EditItem* worPreamble = getEditItem(kWorPreamble))
            worPreamble->setValue(index);
        if (preambleBottomBox)
            preambleBottomBox->setTitle(item->textWithUnit());
        break;
    case kSyncLength:
    case kSyncValue:
        applySyncWordTitles(item, index);
        break;
    case kManchester:
        applyPayloadCodingTitle(item, index);
        break;
    // A UART change passes false, so the label is cleared when the pin item is off. A pin choice
    // passes true, so the old pin is freed when the label moves.
    case kUart:
        applyUartPinRule(false);
        break;
    case kUartPin:
        applyUartPinRule(true);
        break;
    case kPayloadLength:
        if (payloadBottomBox)
            payloadBottomBox->setTitle(item->textWithUnit());
        break;
    case kDataPin:
        // The data pin's option text labels the data arrow. The arrow is null before the first
        // diagram and after the widget is deleted.
        if (dataArrow)
            dataArrow->setText(item->text());
        break;
    default:
        break;
    }
}
