#include "wz471.h"

#include "edititem.h"
#include "encoderdownload.h"
#include "encoderframerules.h"
#include "encoderhookrules.h"
#include "encoderpagecontext.h"
#include "otpburnconfirmation.h"
#include "taviprotocol.h"
#include "wz471registers.h"

WZ471::WZ471(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent)
{
    // The ID/ADDR value: the "NO ID CRC" of an export stays the same whatever ID a chip gets.
    for (quint8 addr = 33; addr <= 36; ++addr)
        setNoIdReg(addr, 0);
}

WZ471::~WZ471() = default;

bool WZ471::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    if (EncoderPageContext::convertItem(this, WZ471Registers::model(), row.eid, lastWrites))
        return true;
    return ChipWidget::editItem2RegData(item, row);
}

bool WZ471::burnChip(S_RegData data, QString& error, bool force)
{
    Q_UNUSED(force)
    return OtpBurnConfirmation::burn(
        this, metaObject()->className(), QT_TR_NOOP("Cancel burning"),
        TaviPacket::resultText(TaviProtocol::Result::AlreadyBurned), error,
        [this, &data](QString& err, bool forced) { return ChipWidget::burnChip(data, err, forced); });
}

bool WZ471::downloadConfig(S_RegData data, QString& error, bool custom)
{
    return EncoderDownload::run(this, data, error, custom);
}

QGroupBox* WZ471::createDiagramBox(int packetIndex)
{
    return diagram.build(this, packetIndex, false);
}

void WZ471::createExtraWidgets()
{
    EncoderFrameRules::createExtraWidgets(this);
}

void WZ471::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    EncoderHookRules::apply(this, WZ471Registers::model(), diagram, item->eid(), index);
}
