/*
 * Page of the WZ410 transmitter. Conversion tries the shared transmitter rules of the WZ410 model
 * first and falls back to the base page. Burning asks for confirmation before it hands over to the
 * base burn. The change hook applies the shared clock and step rules, then ties the maximum of
 * 0x0103 to the mode item 0x0102 and Direct Mode 0x2001.
 */
#include "wz410.h"

#include "arrow.h"
#include "edititem.h"
#include "line.h"
#include "otpburnconfirmation.h"
#include "taviprotocol.h"
#include "txblockdiagram.h"
#include "txhookrules.h"
#include "txpagecontext.h"
#include "wz410registers.h"

namespace {
const QVector<int> kStepEids = {0x3703, 0x3704, 0x3705};
}

WZ410::WZ410(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent) {}

WZ410::~WZ410() = default;

bool WZ410::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    // A true result means the model's rules took this Eid; any other Eid goes to the base
    // conversion.
    if (TxPageContext::convertItem(this, WZ410Registers::model(), item, row.eid))
        return true;
    return ChipWidget::editItem2RegData(item, row);
}

bool WZ410::burnChip(S_RegData data, QString& error, bool force)
{
    // The caller's force flag is not used; the flag the base burn gets comes from the
    // confirmation, through the lambda.
    Q_UNUSED(force)
    return OtpBurnConfirmation::burn(
        this, metaObject()->className(), QT_TR_NOOP("Cancel burning"),
        TaviPacket::resultText(TaviProtocol::Result::AlreadyBurned), error,
        [this, &data](QString& err, bool forced) { return ChipWidget::burnChip(data, err, forced); });
}

QGroupBox* WZ410::createDiagramBox(int packetIndex)
{
    Q_UNUSED(packetIndex)
    return TxBlockDiagram::build(this, clockArrow, clockLineV, clockLineH);
}

void WZ410::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    TxHookRules::applyClockAndStepRules(this, WZ410Registers::model(), kStepEids, item->eid(), index, clockArrow,
                                        clockLineV, clockLineH);
    // The rate limit follows Direct Mode, except in the mode that sets its own.
    switch (item->eid()) {
    case 0x0102: {
        const EditItem* direct = getEditItem(0x2001);
        // A missing Direct Mode item counts as off, so with the mode at 0 or 1 the maximum drops
        // back to 100.
        if (index != 2 && !(direct && direct->currentIndex() != 0))
            setItemMaximum(0x0103, QStringLiteral("100"), 10);
        break;
    }
    case 0x2001: {
        const EditItem* mode = getEditItem(0x0102);
        if (!(mode && mode->currentIndex() == 2))
            setItemMaximum(0x0103, index != 0 ? QStringLiteral("300") : QStringLiteral("100"), 10);
        break;
    }
    default:
        break;
    }
}
