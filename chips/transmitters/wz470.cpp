#include "wz470.h"

#include "edititem.h"
#include "encoderdownload.h"
#include "encoderframerules.h"
#include "encoderhookrules.h"
#include "encoderpagecontext.h"
#include "otpburnconfirmation.h"
#include "taviprotocol.h"
#include "wz470registers.h"

WZ470::WZ470(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent)
{
    // The ID/ADDR value: the "NO ID CRC" of an export stays the same whatever ID a chip gets.
    for (quint8 addr = 33; addr <= 36; ++addr)
        setNoIdReg(addr, 0);
}

WZ470::~WZ470() = default;

bool WZ470::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    if (EncoderPageContext::convertItem(this, WZ470Registers::model(), row.eid, lastWrites))
        return true;
    return ChipWidget::editItem2RegData(item, row);
}

bool WZ470::burnChip(S_RegData data, QString& error, bool force)
{
    Q_UNUSED(force)
    return OtpBurnConfirmation::burn(
        this, metaObject()->className(), QT_TR_NOOP("Cancel burning"),
        TaviPacket::resultText(TaviProtocol::Result::AlreadyBurned), error,
        [this, &data](QString& err, bool forced) { return ChipWidget::burnChip(data, err, forced); });
}

bool WZ470::downloadConfig(S_RegData data, QString& error, bool custom)
{
    return EncoderDownload::run(this, data, error, custom);
}

QGroupBox* WZ470::createDiagramBox(int packetIndex)
{
    return diagram.build(this, packetIndex, true);
}

void WZ470::createExtraWidgets()
{
    EncoderFrameRules::createExtraWidgets(this);
}

void WZ470::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    EncoderHookRules::apply(this, WZ470Registers::model(), diagram, item->eid(), index);
}
