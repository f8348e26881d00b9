/*
 * Hooks the encoder rules into the generic chip page. Each item conversion is offered to the
 * encoder page context first and falls back to ChipWidget's own only when the model has no rule
 * for it. Item changes go to the hook rules, and the frame rules add their extra widgets. The page
 * holds the diagram that the hooks update and the map of last good writes that every conversion
 * reads and updates.
 */
#include "encodertransmitter.h"

#include "edititem.h"
#include "encoderdownload.h"
#include "encoderframerules.h"
#include "encoderhookrules.h"
#include "encodermodel.h"
#include "otpburnconfirmation.h"
#include "taviprotocol.h"

EncoderTransmitter::EncoderTransmitter(const EncoderModel& model, S_ChipsTable chip, QWidget* parent)
    : ChipWidget(std::move(chip), parent), model(model)
{
    // The ID/ADDR value: the "NO ID CRC" of an export stays the same whatever ID a chip gets.
    for (quint8 addr = 33; addr <= 36; ++addr)
        setNoIdReg(addr, 0);
}

EncoderTransmitter::~EncoderTransmitter() = default;

bool EncoderTransmitter::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    // lastWrites lives in the page, so an item's last good registers survive from one conversion
    // to the next.
    if (EncoderPageContext::convertItem(this, model, row.eid, lastWrites))
        return true;
    return ChipWidget::editItem2RegData(item, row);
}

bool EncoderTransmitter::burnChip(S_RegData data, QString& error, bool force)
{
    // The caller's force flag is ignored. The forced flag given to the base burn comes from
    // OtpBurnConfirmation::burn through the lambda.
    Q_UNUSED(force)
    return OtpBurnConfirmation::burn(
        this, metaObject()->className(), QT_TR_NOOP("Cancel burning"),
        TaviPacket::resultText(TaviProtocol::Result::AlreadyBurned), error,
        [this, &data](QString& err, bool forced) { return ChipWidget::burnChip(data, err, forced); });
}

bool EncoderTransmitter::downloadConfig(S_RegData data, QString& error, bool custom)
{
    return EncoderDownload::run(this, data, error, custom);
}

QGroupBox* EncoderTransmitter::createDiagramBox(int packetIndex)
{
    // The models with a clock output show its path in the block diagram.
    return diagram.build(this, packetIndex, model.clockAndSteps);
}

void EncoderTransmitter::createExtraWidgets()
{
    EncoderFrameRules::createExtraWidgets(this);
}

void EncoderTransmitter::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    EncoderHookRules::apply(this, model, diagram, item->eid(), index);
}
