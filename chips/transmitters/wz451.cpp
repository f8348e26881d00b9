/*
 * Page of the WZ451 transmitter: conversion through the WZ451 model with fallback to the base
 * page, a confirmed burn, and a block diagram with no clock widgets.
 */
#include "wz451.h"

#include "otpburnconfirmation.h"
#include "taviprotocol.h"
#include "txblockdiagram.h"
#include "txpagecontext.h"
#include "wz451registers.h"

WZ451::WZ451(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent) {}

WZ451::~WZ451() = default;

bool WZ451::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    // When the model does not handle this Eid, the base conversion writes it.
    if (TxPageContext::convertItem(this, WZ451Registers::model(), item, row.eid))
        return true;
    return ChipWidget::editItem2RegData(item, row);
}

bool WZ451::burnChip(S_RegData data, QString& error, bool force)
{
    // The caller's force flag is not used; the confirmation supplies the flag given to the base
    // burn.
    Q_UNUSED(force)
    return OtpBurnConfirmation::burn(
        this, metaObject()->className(), QT_TR_NOOP("Cancel Burning"),
        TaviPacket::resultText(TaviProtocol::Result::AlreadyBurned), error,
        [this, &data](QString& err, bool forced) { return ChipWidget::burnChip(data, err, forced); });
}

// The diagram is built without clock arrow or lines, so the hook has nothing to redraw.
QGroupBox* WZ451::createDiagramBox(int packetIndex)
{
    Q_UNUSED(packetIndex)
    return TxBlockDiagram::build(this);
}

void WZ451::editItemChangedHook(EditItem* item, QString text, int index)
{
    // Nothing on this chip depends on another item.
    Q_UNUSED(item)
    Q_UNUSED(text)
    Q_UNUSED(index)
}
