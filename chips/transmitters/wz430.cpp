/*
 * Page of the WZ430 transmitter. Conversion goes through the WZ430 model with fallback to the base
 * page, and burning is confirmed before the base burn. The change hook applies only the shared
 * clock and step rules.
 */
#include "wz430.h"

#include "arrow.h"
#include "edititem.h"
#include "line.h"
#include "otpburnconfirmation.h"
#include "taviprotocol.h"
#include "txblockdiagram.h"
#include "txhookrules.h"
#include "txpagecontext.h"
#include "wz430registers.h"

namespace {
// These are the same Eids as the three step fields of TxSelectorRule::State.
const QVector<int> kStepEids = {0x3703, 0x3704, 0x3705};
}

WZ430::WZ430(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent) {}

WZ430::~WZ430() = default;

bool WZ430::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    // Eids that the model does not take are written by the base page's conversion.
    if (TxPageContext::convertItem(this, WZ430Registers::model(), item, row.eid))
        return true;
    return ChipWidget::editItem2RegData(item, row);
}

bool WZ430::burnChip(S_RegData data, QString& error, bool force)
{
    // The caller's force flag is ignored; the confirmation's own forced flag reaches the base burn
    // through the lambda.
    Q_UNUSED(force)
    return OtpBurnConfirmation::burn(
        this, metaObject()->className(), QT_TR_NOOP("Cancel burning"),
        TaviPacket::resultText(TaviProtocol::Result::AlreadyBurned), error,
        [this, &data](QString& err, bool forced) { return ChipWidget::burnChip(data, err, forced); });
}

QGroupBox* WZ430::createDiagramBox(int packetIndex)
{
    Q_UNUSED(packetIndex)
    return TxBlockDiagram::build(this, clockArrow, clockLineV, clockLineH);
}

void WZ430::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    TxHookRules::applyClockAndStepRules(this, WZ430Registers::model(), kStepEids, item->eid(), index, clockArrow,
                                        clockLineV, clockLineH);
}
