/*
 * Translates one item, by id, into writes on a register context and reports how the item is
 * exported. convert tries the radio ids, then the pin ids, then the packet ids. The packet ids
 * search the flag tables first (kFields, then kExtraFields on models with radio extras) and only
 * then the hand-written cases. convertedEids runs convert on a NullRegisterContext to list the ids
 * the model handles. Several conversions read other items or current register bits, and some share
 * registers, so the result depends on the order in which items are converted.
 */
#include "designaregistermap.h"

#include "designaradio.h"
#include "nullregistercontext.h"
#include "trxregistercontext.h"
#include "trxregisterfield.h"

namespace {

using Export = DesignARegisterMap::Export;
using Kind = DesignARegisterMap::Export::Kind;
using Field = TrxRegisterField;

// The fields that the packet items write with a flag or an index field of their own.
const Field kFields[] = {
    {0x3000, 13, 0x40, 6, nullptr},
    {0x3003, 14, 0x08, 3, nullptr},
    {0x3103, 16, 0x04, 2, "Preamble IRQ"},
    {0x3200, 13, 0x20, 5, "SyncWord"},
    {0x3201, 116, 0x07, 0, "SyncWord Length"},
    {0x3203, 116, 0x08, 3, "SyncWord Order"},
    {0x3204, 116, 0x10, 4, "SyncWord Manchester"},
    {0x3205, 16, 0x02, 1, "SyncWord IRQ"},
    {0x3300, 128, 0x20, 5, "Length"},
    {0x3301, 14, 0x40, 6, nullptr},
    {0x3303, 14, 0x80, 7, "Length Endian"},
    {0x3400, 129, 0x01, 0, "Address"},
    {0x3401, 129, 0x02, 1, nullptr},
    {0x3402, 129, 0x30, 4, "Address Length"},
    {0x3500, 138, 0x10, 4, "Seqnum"},
    {0x3501, 138, 0x08, 3, "Seqnum Length"},
    {0x3502, 138, 0x20, 5, "Seqnum Increase Source"},
    {0x3600, 141, 0x01, 0, "FCS2"},
    {0x3701, 13, 0x80, 7, "Payload Order"},
    {0x3902, 13, 0x80, 7, "Payload Order"},
    {0x3A01, 13, 0x80, 7, "Payload Order"},
    {0x3702, 13, 0x0C, 2, "Payload Encode"},
    {0x3903, 13, 0x0C, 2, "Payload Encode"},
    {0x3A02, 13, 0x0C, 2, "Payload Encode"},
    {0x3703, 13, 0x03, 0, "Payload FEC"},
    {0x3904, 13, 0x03, 0, "Payload FEC"},
    {0x3A03, 13, 0x03, 0, "Payload FEC"},
    {0x3704, 14, 0x10, 4, "Payload Scramble"},
    {0x3905, 14, 0x10, 4, "Payload Scramble"},
    {0x3A04, 14, 0x10, 4, "Payload Scramble"},
    {0x3D09, 14, 0x10, 4, "Payload Scramble"},
    {0x3705, 113, 0x40, 6, "Payload Scramble Length"},
    {0x3906, 113, 0x40, 6, "Payload Scramble Length"},
    {0x3A05, 113, 0x40, 6, "Payload Scramble Length"},
    {0x3D0A, 113, 0x40, 6, "Payload Scramble Length"},
    {0x3707, 113, 0x20, 5, "Payload Scramble Order"},
    {0x3908, 113, 0x20, 5, "Payload Scramble Order"},
    {0x3A07, 113, 0x20, 5, "Payload Scramble Order"},
    {0x3D0C, 113, 0x20, 5, "Payload Scramble Order"},
    {0x3800, 14, 0x20, 5, "CRC"},
    {0x3801, 148, 0x03, 0, "CRC Length"},
    {0x3804, 148, 0x10, 4, "CRC Order"},
    {0x3805, 148, 0x08, 3, "CRC Bit Invert"},
    {0x3806, 148, 0x04, 2, "CRC Manchester"},
    {0x3807, 128, 0x10, 4, "CRC Range"},
    {0x3A00, 14, 0x40, 6, nullptr},
    {0x3A08, 14, 0x80, 7, nullptr},
    {0x3D00, 13, 0x40, 6, nullptr},
    {0x3D03, 14, 0x08, 3, nullptr},
    {0x3D06, 13, 0x80, 7, nullptr},
    {0x3D07, 13, 0x0C, 2, nullptr},
    {0x3D08, 13, 0x03, 0, nullptr},
};

// The same for the items of WZ500 and WZ800 only.
const Field kExtraFields[] = {
    {0x3100, 13, 0x10, 4, "Preamble"},
    {0x3601, 142, 0x80, 7, nullptr},
    {0x3602, 116, 0x80, 7, nullptr},
    {0x3604, 116, 0x40, 6, nullptr},
    {0x3605, 128, 0x08, 3, nullptr},
    {0x3606, 128, 0x04, 2, nullptr},
    {0x3607, 128, 0x02, 1, nullptr},
    {0x3608, 128, 0x01, 0, nullptr},
    {0x3609, 16, 0xF0, 4, nullptr},
};

} // namespace

DesignARegisterMap::DesignARegisterMap(DesignAModel model) : model(model) {}

DesignARegisterMap::Export DesignARegisterMap::convert(int eid, TrxRegisterContext& ctx) const
{
    // Radio and pin ids always export under the item's name; for ids it does not know,
    // convertPacket returns a default Export.
    if (convertRadio(eid, ctx) || convertPins(eid, ctx))
        return Export::itemName();
    return convertPacket(eid, ctx);
}

QVector<int> DesignARegisterMap::convertedEids() const
{
    // The list holds every id whose conversion reports a kind other than NotHandled.
    return NullRegisterContext::eidsWhere(
        [this](int eid, NullRegisterContext& ctx) { return convert(eid, ctx).kind != Kind::NotHandled; });
}

int DesignARegisterMap::pinFunctionCode(DesignAModel model, int index)
{
    // Indexes 0–4 map to themselves. On models with extras, 5 gives 6, 8 gives 9, 9 gives 13, 11
    // gives 15 and 12 wraps to 0. On the others, 5 gives 6, 6 gives 13, 8 gives 15 and 9 wraps to
    // 0.
    if (index <= 4)
        return index;
    if (designAHasRadioExtras(model))
        return index <= 8 ? index + 1 : (index + 4) % 16;
    return index == 5 ? 6 : (index + 7) % 16;
}

quint32 DesignARegisterMap::crcPolynomial(int index)
{
    static const quint32 kPolynomials[] = {0x03,   0x07,   0x31,       0x1D,      0x80F,
                                           0x8005, 0x1021, 0x04C11DB7, 0x1EDC6F41};
    // An index outside the nine entries gives 0.
    return index >= 0 && index < 9 ? kPolynomials[index] : 0;
}

bool DesignARegisterMap::convertRadio(int eid, TrxRegisterContext& ctx) const
{
    const bool extras = designAHasRadioExtras(model);
    // A handled radio id returns true even when nothing could be written.
    switch (eid) {
    case 0x0100: {
        const float f = ctx.itemFloat(eid);
        if (const std::optional<qint64> word = DesignARadio::rfWord(f)) {
            ctx.regSet(0, static_cast<quint8>(*word >> 24));
            ctx.regSet(1, static_cast<quint8>(*word >> 16));
            ctx.regSet(2, static_cast<quint8>(*word >> 8));
            ctx.regSet(3, static_cast<quint8>(*word));
        }
        // The band bits are written even when the frequency gives no synthesizer word.
        ctx.writeField(32, 0xC0, static_cast<quint8>(DesignARadio::rfBand(f) << 6));
        return true;
    }
    case 0x0101:
        if (const std::optional<qint64> word = DesignARadio::crystalWord(ctx.itemFloat(eid))) {
            ctx.regSet(8, static_cast<quint8>(*word >> 24));
            ctx.regSet(9, static_cast<quint8>(*word >> 16));
            ctx.regSet(10, static_cast<quint8>(*word >> 8));
            ctx.regSet(11, static_cast<quint8>(*word));
        }
        return true;
    case 0x0102: {
        const int i = ctx.itemIndex(eid);
        // Index -1 writes nothing; index 0 sets register 48 bit 7, and indexes 2 and up set
        // register 45 bit 3.
        if (i >= 0) {
            ctx.writeFlag(45, 3, i >= 2);
            ctx.writeFlag(48, 7, i == 0);
        }
        return true;
    }
    case 0x0103: {
        const float rate = ctx.itemFloat(eid);
        const float deviation = ctx.itemFloat(0x0104);
        // The crystal item is in MHz and is converted to kHz for both calls.
        const float crystalKhz = 1000.0f * ctx.itemFloat(0x0101);
        DesignARadio::setRxDataRate(ctx, rate, crystalKhz);
        DesignARadio::setRxBandwidth(ctx, rate, deviation, crystalKhz);
        return true;
    }
    case 0x0104:
        if (const std::optional<qint64> t = DesignARadio::deviationWord(ctx.itemFloat(eid))) {
            // The word's bits 11:8 go to register 48 bits 3:0 and its low byte to 49; 20 kHz gives
            // 82, so those bits become 0.
            ctx.writeField(48, 0x0F, static_cast<quint8>((*t >> 8) & 0x0F));
            ctx.regSet(49, static_cast<quint8>(*t));
        }
        return true;
    case 0x0105:
        if (!extras)
            return false;
        ctx.writeFlag(33, 6, ctx.itemIndex(eid) != 0);
        return true;
    case 0x0106:
        ctx.regSet(55, 0x10);
        ctx.regSet(56, ctx.itemIndex(eid) != 0 ? 0xD1 : 0xC1);
        return true;
    case 0x0107:
        ctx.writeField(40, 0x1F, ctx.itemIndex(eid) != 0 ? 0x10 : 0x00);
        return true;
    case 0x0108:
        // 0x0108 is claimed on models with extras but writes nothing; power() reads it when 0x0109
        // converts.
        return extras;
    case 0x0109:
        if (!extras)
            return false;
        power(ctx);
        return true;
    case 0x2000:
        return true;
    default:
        return false;
    }
}

void DesignARegisterMap::power(TrxRegisterContext& ctx) const
{
    const float f = ctx.itemFloat(0x0100);
    const int pa = ctx.itemIndex(0x0108);
    const int key = ctx.itemFirstOptionValue(0x0109) - ctx.itemIndex(0x0109);
    const quint8 r33 = ctx.regGet(33);
    // The preset group depends on the PA index and on whether the frequency is below 650 MHz: PA 0
    // at 433 MHz gives 80, another PA at 868 MHz gives 83. The key counts down from the first
    // option's value by the selected index.
    const int group = pa == 0 ? (f < 650.0f ? 80 : 82) : (f < 650.0f ? 81 : 83);
    ctx.applyPowerPreset(group, key);
    // Bit 6 of register 33, saved before the preset (set by 0x0105), is put back; bits 5:0 come
    // from the preset and bit 7 becomes 0.
    ctx.regSet(33, static_cast<quint8>((ctx.regGet(33) & 0x3F) | (r33 & 0x40)));
}

bool DesignARegisterMap::convertPins(int eid, TrxRegisterContext& ctx) const
{
    switch (eid) {
    case 0x2001:
        dataPin(ctx);
        return true;
    case 0x2002:
        clockPin(ctx);
        return true;
    case 0x3C00:
    case 0x3C01:
    case 0x3C02: {
        if (eid == 0x3C02 && !designAHasSecondPin(model))
            return false;
        const int i = ctx.itemIndex(eid);
        if (i < 0)
            return true;
        // The code is masked to 4 bits. The first pin's field in register 77 uses mask 0x8F, so
        // bit 7 is written as 0; the other pins clear their bit (6 or 5) in register 77 and take a
        // nibble of register 78.
        const quint8 code = static_cast<quint8>(pinFunctionCode(model, i) & 0x0F);
        if (eid == 0x3C00) {
            ctx.writeField(77, 0x8F, code);
        } else if (eid == 0x3C01) {
            ctx.writeFlag(77, 6, false);
            ctx.writeField(78, 0xF0, static_cast<quint8>(code << 4));
        } else {
            ctx.writeFlag(77, 5, false);
            ctx.writeField(78, 0x0F, code);
        }
        return true;
    }
    default:
        return false;
    }
}

void DesignARegisterMap::dataPin(TrxRegisterContext& ctx) const
{
    int i = ctx.itemIndex(0x2001);
    if (i < 0)
        return;
    // The data list of a model without a second pin offers only the first and third pins, so index
    // 1 means the third pin.
    if (i == 1 && !designAHasSecondPin(model))
        i = 2;
    // Only models with extras read the mode from 0x2000; the others behave as mode 1. Modes 0 and
    // 2 set the pin's bit in register 77 and select the pin in register 88 bits 4:3; other modes
    // write code 0xA into the pin's field.
    const int m = designAHasRadioExtras(model) ? ctx.itemIndex(0x2000) : 1;
    if (m == 0 || m == 2) {
        if (i == 0) {
            ctx.writeFlag(77, 6, true);
            ctx.writeField(88, 0x18, 0x08);
        } else if (i == 1) {
            ctx.writeFlag(77, 5, true);
            ctx.writeField(88, 0x18, 0x10);
        } else {
            ctx.writeFlag(77, 7, true);
            ctx.writeField(88, 0x18, 0x00);
        }
        return;
    }
    if (i == 0) {
        ctx.writeFlag(77, 6, false);
        ctx.writeField(78, 0xF0, 0xA0);
    } else if (i == 1) {
        ctx.writeFlag(77, 5, false);
        ctx.writeField(78, 0x0F, 0x0A);
    } else {
        ctx.writeField(77, 0x8F, 0x0A);
    }
}

void DesignARegisterMap::clockPin(TrxRegisterContext& ctx) const
{
    // With no selection (-1) the pin writes are skipped, but register 17 is still written: 5 only
    // in mode 2 on models with extras, otherwise 0.
    const int i = ctx.itemIndex(0x2002);
    if (i == 0) {
        ctx.writeFlag(77, 6, false);
        ctx.writeField(78, 0xF0, 0x50);
    } else if (i == 1) {
        ctx.writeFlag(77, 5, false);
        ctx.writeField(78, 0x0F, 0x05);
    } else if (i >= 2) {
        ctx.writeFlag(77, 7, false);
        ctx.writeField(77, 0x0F, 0x05);
    }
    const bool clockOut = designAHasRadioExtras(model) && ctx.itemIndex(0x2000) == 2;
    ctx.writeField(17, 0x07, clockOut ? 0x05 : 0x00);
}

DesignARegisterMap::Export DesignARegisterMap::convertPacket(int eid, TrxRegisterContext& ctx) const
{
    if (const Field* f = Field::find(std::begin(kFields), std::end(kFields), eid)) {
        f->write(ctx);
        return f->exportLine();
    }
    const bool extras = designAHasRadioExtras(model);
    if (extras) {
        if (const Field* f = Field::find(std::begin(kExtraFields), std::end(kExtraFields), eid)) {
            f->write(ctx);
            return f->exportLine();
        }
    }
    switch (eid) {
    case 0x1000: {
        const int k = ctx.itemIndex(eid);
        // Index 0 writes 4 into register 14 bits 2:0, and index k ≥ 1 writes (k−1)&3, so 1 gives 0
        // and 5 wraps to 0; -1 writes nothing.
        if (k == 0)
            ctx.writeField(14, 0x07, 0x04);
        else if (k >= 1)
            ctx.writeField(14, 0x07, static_cast<quint8>((k - 1) & 3));
        return Export::itemName();
    }
    case 0x3006:
    case 0x3D05:
        // Register 160 bits 5:0 take the complement of the value: 5 becomes 0x3A.
        ctx.writeField(160, 0x3F, static_cast<quint8>(~ctx.itemInt(eid, 0) & 0x3F));
        return Export::itemName();
    case 0x3104: {
        const uint v = ctx.itemText(eid).toUInt(nullptr, 10);
        // The low seven bits are doubled: 10 gives 20, 200 gives 72·2 = 144. Filter item 0x0106
        // also sets register 55, so the item converted last wins.
        ctx.regSet(55, static_cast<quint8>((v & 0x7F) * 2));
        return Export::itemName();
    }
    case 0x3202:
        syncWord(ctx);
        return Export::labelled("SyncWord Value");
    case 0x3404:
    case 0x3405: {
        const uint v = ctx.itemUInt(eid, 16);
        // The address value goes to registers 130–133 and the mask to 134–137.
        ctx.writeLittleEndian(eid == 0x3404 ? 130 : 134, 4, v);
        return Export::labelled(eid == 0x3404 ? "Address Value" : "Address Mask");
    }
    case 0x3503: {
        const uint v = ctx.itemUInt(eid, 16);
        ctx.writeLittleEndian(139, 2, v);
        return Export::labelled("Seqnum Value");
    }
    case 0x3706:
    case 0x3907:
    case 0x3A06:
    case 0x3D0B: {
        const int v = ctx.itemInt(eid, 16);
        // The seed has nine bits: bit 8 goes to register 113 bit 0 and the low byte to register
        // 112.
        ctx.writeFlag(113, 0, (v >> 8) & 1);
        ctx.regSet(112, static_cast<quint8>(v));
        return Export::labelled("Payload Scramble Init");
    }
    case 0x3802: {
        const int index = ctx.itemIndex(eid);
        // An index outside the table (an edited list) leaves the polynomial as it was.
        if (index >= 0 && index < 9) {
            const quint32 p = crcPolynomial(index);
            // The most significant byte goes to register 152, down to 149: index 6 (0x1021) gives
            // 149 = 0x21, 150 = 0x10, and 0 in 151 and 152.
            ctx.regSet(152, static_cast<quint8>(p >> 24));
            ctx.regSet(151, static_cast<quint8>(p >> 16));
            ctx.regSet(150, static_cast<quint8>(p >> 8));
            ctx.regSet(149, static_cast<quint8>(p));
        }
        return Export::labelled("CRC Polynomial");
    }
    case 0x3803: {
        const uint v = ctx.itemText(eid).toUInt(nullptr, 16);
        ctx.regSet(156, static_cast<quint8>(v >> 24));
        ctx.regSet(155, static_cast<quint8>(v >> 16));
        ctx.regSet(154, static_cast<quint8>(v >> 8));
        ctx.regSet(153, static_cast<quint8>(v));
        return Export::labelled("CRC Initial Value");
    }
    case 0x3901: {
        // The length is stored minus one; empty or unparsable text (0) wraps to 0xFFFFFFFF before
        // the two bytes are written.
        const quint32 m = ctx.itemText(eid).toUInt(nullptr, 10) - 1u;
        ctx.writeLittleEndian(125, 2, m);
        return Export::labelled("Payload Length");
    }
    case 0x3B00:
        dataLength(ctx);
        return Export::labelled("Data Length");
    default:
        break;
    }
    // The ids below exist only on models with radio extras; on the others the result is a default
    // Export.
    if (!extras)
        return {};
    switch (eid) {
    case 0x3005:
    case 0x3D04:
        ctx.writeField(159, 0x3F, static_cast<quint8>(ctx.itemInt(eid, 0) & 0x3F));
        return Export::itemName();
    case 0x3101:
        ctx.regSet(12, static_cast<quint8>(ctx.itemUInt(eid, 0)));
        return Export::labelled("Preamble Length");
    case 0x3102:
        ctx.regSet(115, static_cast<quint8>(ctx.itemText(eid).toUInt(nullptr, 16)));
        return Export::labelled("Preamble Value");
    case 0x3603:
        ctx.writeField(163, 0x3F, static_cast<quint8>(ctx.itemInt(eid, 0) & 0x3F));
        return Export::itemName();
    default:
        return {};
    }
}

void DesignARegisterMap::syncWord(TrxRegisterContext& ctx)
{
    // Registers 117 to 124 hold eight bytes: a longer length index is taken as 7.
    const int n = qBound(0, ctx.itemIndex(0x3201), 7);
    const quint64 v = ctx.itemULongLong(0x3202, 16);
    // The low byte goes to register 117 + n and each higher byte one register lower: index 1 with
    // 0x1234 writes 0x12 to 117 and 0x34 to 118.
    for (int i = 0; i <= n; ++i)
        ctx.regSet(static_cast<quint8>(117 + n - i), static_cast<quint8>(v >> (8 * i)));
}

void DesignARegisterMap::dataLength(TrxRegisterContext& ctx)
{
    // The count is the data bytes minus one, plus the header fields that are on. For example, 10
    // data bytes with a 1-byte length, a 2-byte address at 0x3401 index 0 and a 2-byte sequence
    // number give 9 + 1 + 2 + 2 = 14.
    quint32 length = ctx.itemUInt(0x3B00, 0) - 1u;
    const bool addressOn = ctx.itemIndex(0x3400) == 1;
    const quint32 addressBytes = static_cast<quint32>(ctx.itemIndex(0x3402) + 1);
    if (ctx.itemIndex(0x3300) != 0) {
        length += static_cast<quint32>(ctx.itemIndex(0x3301) + 1);
        // With length on, the address counts only while 0x3401 is at index 0.
        if (ctx.itemIndex(0x3401) == 0 && addressOn)
            length += addressBytes;
    } else if (addressOn) {
        length += addressBytes;
    }
    if (ctx.itemIndex(0x3500) == 1)
        length += static_cast<quint32>(ctx.itemIndex(0x3501) + 1);
    if (ctx.itemIndex(0x3600) == 1)
        length += 1;
    // 0x3901 writes the same two registers, so whichever converts last wins.
    ctx.writeLittleEndian(125, 2, length);
}
