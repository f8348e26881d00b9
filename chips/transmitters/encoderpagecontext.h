#pragma once

#include "encoderregistercontext.h"
#include "txpagecontext.h"

#include <QMap>

class ChipWidget;
class EditItem;
struct EncoderModel;

// The encoder register rules' view of a page: the basic transmitters' page context plus the
// numbers written in the frame items.
class EncoderPageContext : public EncoderRegisterContext
{
public:
    // The registers each item wrote the last time its text could be converted, by Eid.
    using LastWrites = QMap<int, QMap<quint8, quint8>>;

    explicit EncoderPageContext(ChipWidget* page);

    // Converts one item by the model's rules and appends its export lines; false when the model
    // has no rule for the Eid, so the page hands it to the base. An item whose text cannot be
    // converted (no number, outside its range) writes again what it wrote when it last could, so
    // a half-typed value never puts other bytes into the image than the last good ones.
    static bool convertItem(ChipWidget* page, const EncoderModel& model, int eid, LastWrites& lastWrites);

    float itemFloat(int eid) override { return radio.itemFloat(eid); }
    int itemIndex(int eid) override { return radio.itemIndex(eid); }
    int itemFirstOptionValue(int eid) override { return radio.itemFirstOptionValue(eid); }
    quint8 regGet(quint8 addr) override { return radio.regGet(addr); }
    void regSet(quint8 addr, quint8 value) override;
    void applyPowerPreset(int group, int key) override { radio.applyPowerPreset(group, key); }
    std::optional<quint32> itemUInt(int eid, int base) override;
    std::optional<qint32> itemInt(int eid, int base) override;

private:
    // The item when its text may be converted: present and inside its range.
    const EditItem* readableItem(int eid) const;

    ChipWidget* page;
    TxPageContext radio;
    QMap<quint8, quint8> writes;
    bool readFailed = false;
};
