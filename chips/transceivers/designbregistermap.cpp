/*
 * Converts one design-B item, named by its Eid, into register writes on a DesignBRegisterContext
 * and reports which export line goes with it. convert tries the radio items, then the pin items,
 * then the table of single-field items, then the packet items, and the first path that handles the
 * Eid wins. Each path reads item values from the context and writes bit fields read-modify-write,
 * so a register shared by several items ends with whatever the last converted item put there.
 * convertedEids reuses convert to list the handled Eids, and timers writes all four timers
 * together because they share one resolution.
 */
#include "designbregistermap.h"

#include "designaregistermap.h"
#include "designbradio.h"
#include "checkedtrunc.h"
#include "designbregistercontext.h"
#include "nullregistercontext.h"
#include "trxregisterfield.h"

#include <QPair>

#include <cmath>

namespace {

using Export = DesignBRegisterMap::Export;
using Kind = DesignBRegisterMap::Export::Kind;

using Field = TrxRegisterField;

// Each row names an Eid, its register, the bit mask, the shift of the mask's lowest bit, and an
// export label or null. Several Eids share the same bits, as the 0x30xx packet options and their
// 0x48xx copies do, so the one converted last decides them.
const Field kFields[] = {
    {0x0107, 188, 0x20, 5, nullptr},
    {0x010B, 133, 0x30, 4, nullptr},
    {0x2003, 79, 0x30, 4, nullptr},
    {0x2005, 79, 0x08, 3, nullptr},
    {0x3503, 87, 0x03, 0, nullptr},
    // Packet handler options and their copies.
    {0x3000, 34, 0x10, 4, nullptr},
    {0x4800, 34, 0x10, 4, nullptr},
    {0x3003, 20, 0x40, 6, nullptr},
    {0x4803, 20, 0x40, 6, nullptr},
    {0x3004, 86, 0x20, 5, nullptr},
    {0x4804, 86, 0x20, 5, nullptr},
    {0x3007, 88, 0x10, 4, nullptr},
    {0x4807, 88, 0x10, 4, nullptr},
    {0x3008, 88, 0x0F, 0, nullptr},
    {0x4808, 88, 0x0F, 0, nullptr},
    {0x3009, 86, 0x80, 7, nullptr},
    {0x4809, 86, 0x80, 7, nullptr},
    // Duty cycle and rate slots.
    {0x3100, 192, 0x80, 7, "Duty Cycle"},
    {0x3101, 196, 0x60, 5, "Duty Cycle CMD"},
    {0x3110, 196, 0x03, 0, nullptr},
    {0x3111, 196, 0x0C, 2, nullptr},
    {0x3112, 196, 0x10, 4, nullptr},
    {0x3119, 205, 0x10, 4, nullptr},
    {0x3130, 5, 0x40, 6, nullptr},
    {0x3131, 5, 0x30, 4, nullptr},
    // Preamble, sync word, CRC.
    {0x3200, 46, 0x01, 0, "Preamble"},
    {0x3204, 86, 0x02, 1, "Preamble IRQ"},
    {0x3300, 50, 0x01, 0, "SyncWord"},
    {0x3304, 50, 0x02, 1, "SyncWord Order"},
    {0x3305, 50, 0x08, 3, "SyncWord Manchester"},
    {0x3306, 86, 0x04, 2, "SyncWord IRQ"},
    {0x3400, 37, 0x80, 7, "CRC"},
    {0x3401, 37, 0x03, 0, "CRC Length"},
    {0x3404, 37, 0x10, 4, "CRC Order"},
    {0x3405, 37, 0x08, 3, "CRC Bit Invert"},
    {0x3406, 37, 0x04, 2, "CRC Endian"},
    {0x3407, 62, 0x10, 4, "CRC Range"},
    // Payload options of the format tabs 0x40, 0x41, 0x42 and the group 0x48.
    {0x4000, 33, 0x80, 7, "Payload Order"},
    {0x4101, 33, 0x80, 7, "Payload Order"},
    {0x4201, 33, 0x80, 7, nullptr},
    {0x4810, 33, 0x80, 7, "Payload Order"},
    {0x4002, 34, 0x03, 0, "Payload FEC"},
    {0x4103, 34, 0x03, 0, "Payload FEC"},
    {0x4203, 34, 0x03, 0, nullptr},
    {0x4812, 34, 0x03, 0, "Payload FEC"},
    {0x4003, 36, 0x80, 7, "Payload Scramble"},
    {0x4104, 36, 0x80, 7, "Payload Scramble"},
    {0x4204, 36, 0x80, 7, nullptr},
    {0x4813, 36, 0x80, 7, "Payload Scramble"},
    {0x4004, 36, 0x40, 6, "Payload Scramble Length"},
    {0x4105, 36, 0x40, 6, "Payload Scramble Length"},
    {0x4205, 36, 0x40, 6, nullptr},
    {0x4814, 36, 0x40, 6, "Payload Scramble Length"},
    {0x4006, 36, 0x20, 5, "Payload Scramble Order"},
    {0x4107, 36, 0x20, 5, "Payload Scramble Order"},
    {0x4207, 36, 0x20, 5, nullptr},
    {0x4816, 36, 0x20, 5, "Payload Scramble Order"},
    // Packet-format fields.
    {0x4200, 34, 0x80, 7, "Payload Length Field"},
    {0x4208, 34, 0x40, 6, nullptr},
    {0x4400, 62, 0x20, 5, "Length"},
    {0x4401, 34, 0x80, 7, "Length Field"},
    {0x4402, 34, 0x40, 6, "Length Endian"},
    {0x4500, 63, 0x01, 0, "Address"},
    {0x4501, 63, 0x02, 1, "Address-Length Position"},
    {0x4502, 63, 0x30, 4, "Address Length"},
    {0x4600, 72, 0x01, 0, "Seqnum"},
    {0x4601, 72, 0x04, 2, "Seqnum Length"},
    {0x4602, 72, 0x02, 1, "Seqnum Increase Source"},
    {0x4700, 72, 0x80, 7, "FCS2"},
};

// The payload encode option of each payload group.
bool isEncode(int eid)
{
    // convertPacket checks these Eids before its switch; each writes register 34 bits 5, 3 and 2.
    return eid == 0x4001 || eid == 0x4102 || eid == 0x4202 || eid == 0x4811;
}

// The seed Eids of the same four payload groups; convertPacket splits their value over register 35
// and bit 0 of register 36.
bool isScrambleInitial(int eid)
{
    return eid == 0x4005 || eid == 0x4106 || eid == 0x4206 || eid == 0x4815;
}

} // namespace

DesignBRegisterMap::DesignBRegisterMap(DesignBModel model) : model(model) {}

// Radio and pin items always export under their item name, and a table row writes its one field
// and exports its own line; anything else goes to convertPacket, which also answers for Eids that
// no path knows.
DesignBRegisterMap::Export DesignBRegisterMap::convert(int eid, DesignBRegisterContext& ctx) const
{
    if (convertRadio(eid, ctx) || convertPins(eid, ctx))
        return Export::itemName();
    if (const Field* f = Field::find(std::begin(kFields), std::end(kFields), eid)) {
        f->write(ctx);
        return f->exportLine();
    }
    return convertPacket(eid, ctx);
}

// Every Eid from 0 to 0xFFFF is converted against a context that reads zeros and drops writes, and
// is kept when its export kind is not NotHandled, so a new case in convert shows up here with no
// separate list. That context enables no timer, so timers collects no values and never reaches
// values.first().
QVector<int> DesignBRegisterMap::convertedEids() const
{
    return NullRegisterContext::eidsWhere(
        [this](int eid, NullRegisterContext& ctx) { return convert(eid, ctx).kind != Kind::NotHandled; });
}

// Indexes 0 to 4 give their own code; higher ones go through a table chosen by model and pin, and
// past the table the code is the index plus an offset, masked to four bits. For example, index 5
// on 0x3500 of a model other than WZ810 gives 6, and index 13 on WZ810 gives (13 + 2) & 15 = 15.
int DesignBRegisterMap::pinFunctionCode(DesignBModel model, int eid, int index)
{
    if (index < 0)
        return -1;
    if (index <= 4)
        return index;
    if (model == DesignBModel::WZ810) {
        static const int kCodes[] = {5, 6, 0, 9, 10, 11, 12, 14}; // indexes 5 to 12
        return index <= 12 ? kCodes[index - 5] : (index + 2) & 15;
    }
    if (eid == 0x3502) {
        static const int kCodes[] = {6, 9, 10, 11, 12, 14, 15}; // indexes 5 to 11
        return index <= 11 ? kCodes[index - 5] : (index + 4) & 15;
    }
    static const int kCodes[] = {6, 0, 9, 10, 11, 12, 14, 15}; // indexes 5 to 12
    return index <= 12 ? kCodes[index - 5] : (index + 3) & 15;
}

// Returns false for an Eid it does not know, so convert can try the pin items next; every Eid it
// knows returns true, even those that write nothing.
bool DesignBRegisterMap::convertRadio(int eid, DesignBRegisterContext& ctx) const
{
    switch (eid) {
    // The band goes out first and always. When the synthesizer word exists it fills registers 0 to
    // 3, then register 3 is rewritten so bits 5:0 hold word bits 29:24 and bits 7:6 the band;
    // without a word, as with a zero crystal, only the band bits of register 3 change.
    case 0x0100: {
        const float f = ctx.itemFloat(0x0100);
        const float x = ctx.itemFloat(0x0101);
        const QPair<quint8, quint8> band = DesignBRadio::band(f);
        ctx.writeField(10, 0x0F, band.first);
        if (const std::optional<qint64> k = DesignBRadio::synthesizerWord(f, x)) {
            ctx.writeLittleEndian(0, 3, quint64(*k));
            ctx.regSet(3, static_cast<quint8>(((*k >> 24) & 0x3F) | (band.second << 6)));
        } else {
            ctx.writeField(3, 0xC0, static_cast<quint8>(band.second << 6));
        }
        return true;
    }
    // These write nothing here; the frequency, deviation, data-rate and power conversions read
    // them, so a change to them reaches the registers only when those items are converted.
    case 0x0101:
    case 0x0108:
    case 0x010A:
        return true;
    // Indexes 0 and 1 set register 46 bits 7:6 to 10 and clear register 133 bit 7, with bit 2 set
    // only for index 0; index 2 and above clear bits 7:6 of 46 and leave only bit 7 set among bits
    // 7, 6 and 2 of 133. A negative index writes nothing. Index 2 is the mode 2 that other
    // conversions test.
    case 0x0102: {
        const int i = ctx.itemIndex(eid);
        if (i == 0 || i == 1) {
            ctx.writeField(46, 0xC0, 0x80);
            ctx.writeField(133, 0x84, i == 0 ? 0x04 : 0x00);
        } else if (i >= 2) {
            ctx.writeField(46, 0xC0, 0x00);
            ctx.writeField(133, 0xC4, 0x80);
        }
        return true;
    }
    case 0x0103:
        dataRate(ctx);
        return true;
    case 0x0104:
        if (const std::optional<qint64> d = DesignBRadio::deviationWord(ctx.itemFloat(eid), ctx.itemFloat(0x0101)))
            ctx.writeLittleEndian(128, 2, quint64(*d));
        return true;
    // Index 0 clears register 219. Otherwise outside mode 2 it fills 219, and in mode 2 it fills
    // 220 to 222 and chooses by data rate: below 20 kbps register 218 gets 3 in its low nibble and
    // 219 gets 0xBF, else 0 and 0x3F.
    case 0x0105: {
        const int i = ctx.itemIndex(eid);
        if (i == 0) {
            ctx.regSet(219, 0);
        } else if (ctx.itemIndex(0x0102) != 2) {
            ctx.regSet(219, 255);
        } else {
            const bool slow = ctx.itemFloat(0x0103) < 20.0f;
            ctx.writeField(218, 0x0F, slow ? 3 : 0);
            ctx.regSet(220, 255);
            ctx.regSet(221, 255);
            ctx.regSet(222, 255);
            ctx.regSet(219, slow ? 0xBF : 0x3F);
        }
        return true;
    }
    case 0x0106: {
        // Register 148 is read before setPhaseStep runs and written back afterwards as that
        // earlier value with bit 0 set, so any write the call makes to 148 is replaced.
        const quint8 before = ctx.regGet(148);
        if (ctx.itemIndex(eid) == 0) {
            ctx.writeFlag(148, 0, false);
        } else {
            // The crystal item is in MHz and setPhaseStep takes kHz, e.g. 26 becomes 26000.
            const float crystal = ctx.itemFloat(0x0101) * 1000.0f;
            DesignBRadio::setPhaseStep(ctx, 20.0f, ctx.itemFloat(0x0103), crystal);
            ctx.regSet(148, static_cast<quint8>(before | 0x01));
        }
        return true;
    }
    case 0x0109:
        power(ctx);
        return true;
    // Index 0 puts 4 in register 33 bits 2:0 and, on WZ510, 114 in register 170; index i of 1 or
    // more puts (i - 1) & 3 there, so index 3 gives 2 and index 5 wraps to 0. dataRate also writes
    // register 170 in mode 2, so the later of the two conversions decides it.
    case 0x1000: {
        const int i = ctx.itemIndex(eid);
        if (i == 0) {
            ctx.writeField(33, 0x07, 0x04);
            if (model == DesignBModel::WZ510)
                ctx.regSet(170, 114);
        } else if (i >= 1) {
            ctx.writeField(33, 0x07, static_cast<quint8>((i - 1) & 3));
        }
        return true;
    }
    default:
        return false;
    }
}

// The offset handed to setRxFilter is the 0x010A integer times the frequency over 1000, e.g. 20 ×
// 433 / 1000 = 8.66. The divider takes the rate in bit/s and the crystal in Hz, while the filter
// takes the crystal in kHz.
void DesignBRegisterMap::dataRate(DesignBRegisterContext& ctx) const
{
    const float n = ctx.itemFloat(0x0103);
    const float x = ctx.itemFloat(0x0101);
    const float d = ctx.itemFloat(0x0104);
    const float f = ctx.itemFloat(0x0100);
    const int k = ctx.itemInt(0x010A, 0);
    const bool mode2 = ctx.itemIndex(0x0102) == 2;

    const float product = static_cast<float>(k) * f;
    const float offset = product / 1000.0f;
    // Above 50 kbps registers 14 and 15 get fixed values; at 50 or below they keep what they held.
    if (n > 50.0f) {
        ctx.regSet(14, 120);
        ctx.regSet(15, 36);
    }
    const float bitsPerSecond = 1000.0f * n;
    const float crystalKhz = x * 1000.0f;
    const float crystalHz = crystalKhz * 1000.0f;
    // A 26 MHz crystal becomes 26000 kHz and 26000000 Hz. If either the rate or the crystal does
    // not convert to a 32-bit integer the divider registers stay as they were, but the receive
    // filter below still runs.
    const std::optional<qint32> rate = checkedTruncToInt32(bitsPerSecond);
    const std::optional<qint32> crystal = checkedTruncToInt32(crystalHz);
    if (rate && crystal)
        DesignBRadio::setDataRateDivider(ctx, *rate, *crystal);
    DesignBRadio::setRxFilter(ctx, model, n, d, offset, crystalKhz, mode2);
    // These mode-2 constants are written after setRxFilter, so they win over anything it puts in
    // the same registers.
    if (mode2) {
        ctx.regSet(164, 15);
        ctx.writeField(165, 0x3F, 0x00);
        ctx.regSet(166, 34);
        ctx.writeField(167, 0x3F, 0x00);
        ctx.regSet(168, 255);
        ctx.writeField(169, 0x1F, 0x1F);
        ctx.regSet(170, 50);
    }
}

void DesignBRegisterMap::power(DesignBRegisterContext& ctx) const
{
    const float f = ctx.itemFloat(0x0100);
    const bool pa = ctx.itemIndex(0x0108) != 0;
    // The preset key is the first option's value minus the selected index, e.g. 20 - 3 = 17.
    const int key = ctx.itemFirstOptionValue(0x0109) - ctx.itemIndex(0x0109);
    // The group is 80 below 650 MHz; from 650 MHz it is 82 on WZ810 at any higher frequency and on
    // other models below 892 MHz, and 84 from 892 MHz on other models, plus one when 0x0108 is not
    // at index 0. So 915 MHz gives 84 on WZ510 and 82 on WZ810.
    int group = 80;
    if (f >= 650.0f && (f < 892.0f || model == DesignBModel::WZ810))
        group = 82;
    else if (f >= 892.0f)
        group = 84;
    if (pa)
        group += 1;
    ctx.applyPowerPreset(group, key);
    // Cleared after the preset so the preset cannot set it again; it also overrides the 3 that
    // 0x0105 writes for slow rates in mode 2.
    if (model == DesignBModel::WZ510 && ctx.itemIndex(0x0102) == 2)
        ctx.writeField(218, 0x0F, 0x00);
}

// Returns false for Eids it does not know and, outside WZ510, for 0x2001, 0x2002, 0x3501 and
// 0x3502, which then fall through to the table and packet items.
bool DesignBRegisterMap::convertPins(int eid, DesignBRegisterContext& ctx) const
{
    const bool wz510 = model == DesignBModel::WZ510;
    switch (eid) {
    // On WZ510 only register 172 bit 1 changes, set by index 1 and cleared by index 3. Other
    // models always set that bit; index 0 then sets register 82 bit 0 and writes 01 into register
    // 33 bits 4:3, and any other index clears that bit and gives pin 0 code 6.
    case 0x2000: {
        const int i = ctx.itemIndex(eid);
        if (wz510) {
            if (i == 1)
                ctx.writeFlag(172, 1, true);
            else if (i == 3)
                ctx.writeFlag(172, 1, false);
            return true;
        }
        ctx.writeFlag(172, 1, true);
        if (i == 0) {
            ctx.writeFlag(82, 0, true);
            ctx.writeField(33, 0x18, 0x08);
        } else {
            ctx.writeFlag(82, 0, false);
            ctx.writeField(83, 0x0F, 0x06);
        }
        return true;
    }
    case 0x2001:
    case 0x2002: {
        if (!wz510)
            return false;
        // i picks a pin from 0 to 7 and m is the 0x2000 mode index. For 0x2001 in mode 0 or 2 the
        // pin's register 82 bit is set and register 33 bits 4:3 take (i + 1) & 3, e.g. pin 2 gives
        // 3. Otherwise the bit is cleared and the pin's nibble gets code 6 for 0x2001 or 5 for
        // 0x2002: pin 0 in register 83 low, pin 1 in 83 high, every higher pin in 84 low.
        const int i = ctx.itemIndex(eid);
        const int m = ctx.itemIndex(0x2000);
        // Register 82 has a bit per pin: an index beyond it writes nothing.
        if (i < 0 || i > 7)
            return true;
        const bool data = eid == 0x2001;
        if (data && (m == 0 || m == 2)) {
            ctx.writeFlag(82, i, true);
            ctx.writeField(33, 0x18, static_cast<quint8>(((i + 1) & 3) << 3));
            return true;
        }
        ctx.writeFlag(82, i, false);
        const quint8 code = data ? 6 : 5;
        if (i == 0)
            ctx.writeField(83, 0x0F, code);
        else if (i == 1)
            ctx.writeField(83, 0xF0, static_cast<quint8>(code << 4));
        else
            ctx.writeField(84, 0x0F, code);
        // 0x2002 also writes register 82 bits 6:4 as 101 in mode 2 and clears them in any other
        // mode.
        if (!data)
            ctx.writeField(82, 0x70, m == 2 ? 0x50 : 0x00);
        return true;
    }
    case 0x2004:
        // Only index 0 writes, clearing register 79 bits 2:0.
        if (ctx.itemIndex(eid) == 0)
            ctx.writeField(79, 0x07, 0x00);
        return true;
    case 0x2006:
        // Index i writes (i + 1) & 7, so index 7 wraps to 0.
        ctx.writeField(79, 0x07, static_cast<quint8>((ctx.itemIndex(eid) + 1) & 7));
        return true;
    case 0x3500:
        pinFunction(eid, ctx);
        return true;
    case 0x3501:
    case 0x3502:
        if (!wz510)
            return false;
        pinFunction(eid, ctx);
        return true;
    default:
        return false;
    }
}

// The Eid's distance from 0x3500 picks the pin: its register 82 bit is cleared and its code goes
// into the same nibbles convertPins uses. Index 0 then sets register 86 bits 4:3 and stops.
// Otherwise WZ810 writes register 82 bits 6:4 for index 5 or register 87 bits 7:6 for index 7, and
// other models write 87 bits 7:6 as 01 or 10 for index 6 on pin 0 or 1 only.
void DesignBRegisterMap::pinFunction(int eid, DesignBRegisterContext& ctx) const
{
    const int i = ctx.itemIndex(eid);
    const int code = pinFunctionCode(model, eid, i);
    if (code < 0)
        return;
    const int pin = eid - 0x3500; // register 82 bit and nibble: 83 low, 83 high, 84 low
    ctx.writeFlag(82, pin, false);
    if (pin == 0)
        ctx.writeField(83, 0x0F, static_cast<quint8>(code));
    else if (pin == 1)
        ctx.writeField(83, 0xF0, static_cast<quint8>(code << 4));
    else
        ctx.writeField(84, 0x0F, static_cast<quint8>(code));
    if (i == 0) {
        ctx.writeField(86, 0x18, 0x18);
        return;
    }
    if (model == DesignBModel::WZ810) {
        if (i == 5)
            ctx.writeField(82, 0x70, 0x60);
        else if (i == 7)
            ctx.writeField(87, 0xC0, 0x40);
    } else if (i == 6 && pin < 2) {
        ctx.writeField(87, 0xC0, pin == 0 ? 0x40 : 0x80);
    }
}

// The encode and seed options of the four payload groups come first, then single items; an Eid
// known nowhere gets a default Export. The encode and seed items of the 0x42 group export under
// their item name, as that group's table rows do.
DesignBRegisterMap::Export DesignBRegisterMap::convertPacket(int eid, DesignBRegisterContext& ctx) const
{
    if (isEncode(eid)) {
        const int i = ctx.itemIndex(eid);
        // Index 2 sets only bit 5 of the masked bits; other indexes put i & 3 into bits 3:2, e.g.
        // 1 gives 0x04 and 3 gives 0x0C.
        if (i == 2)
            ctx.writeField(34, 0x2C, 0x20);
        else
            ctx.writeField(34, 0x2C, static_cast<quint8>((i & 3) << 2));
        return eid == 0x4202 ? Export::itemName() : Export::labelled("Payload Encode");
    }
    if (isScrambleInitial(eid)) {
        // The seed is read as hexadecimal: the low 8 bits fill register 35 and bit 8 goes to
        // register 36 bit 0, so 0x1A5 gives 0xA5 and 1.
        const int h = ctx.itemInt(eid, 16);
        ctx.regSet(35, static_cast<quint8>(h));
        ctx.writeFlag(36, 0, (h >> 8) & 1);
        return eid == 0x4206 ? Export::itemName() : Export::labelled("Payload Scramble Initial");
    }
    switch (eid) {
    case 0x3005:
    case 0x4805:
        ctx.writeField(20, 0x3F, static_cast<quint8>(ctx.itemInt(eid, 0)));
        return Export::itemName();
    case 0x3006:
    case 0x4806:
        // Stored as 63 minus the value in six bits, e.g. 10 gives 53.
        ctx.writeField(21, 0x3F, static_cast<quint8>((63 - ctx.itemInt(eid, 0)) & 63));
        return Export::itemName();
    case 0x3113: {
        const int i = ctx.itemIndex(eid);
        // Bits 5:0 of register 171 are kept and bits 7 and 6 start clear; index 0 adds bit 6,
        // index 1 bit 4, any other index bits 7 and 4.
        quint8 r = ctx.regGet(171) & 0x3F;
        if (i == 0)
            r |= 0x40;
        else if (i == 1)
            r |= 0x10;
        else
            r |= 0x90;
        ctx.regSet(171, r);
        return Export::itemName();
    }
    case 0x3116:
        // Bit 4 is always set and the value minus one fills bits 3:0, e.g. 4 gives 0x13 and 0
        // wraps to 0x1F.
        ctx.writeField(171, 0x1F, static_cast<quint8>(0x10 | ((ctx.itemInt(eid, 0) - 1) & 0x0F)));
        return Export::itemName();
    case 0x3118:
        // Minus twice the value as a byte, e.g. 3 gives 250.
        ctx.regSet(189, static_cast<quint8>((-2 * ctx.itemInt(eid, 0)) & 0xFF));
        return Export::itemName();
    case 0x3120:
    case 0x3121:
    case 0x3122:
    case 0x3123:
        // Any one of the four timers rewrites every enabled one, since their shared resolution may
        // change.
        timers(ctx);
        return Export::itemName();
    case 0x3132:
    case 0x3133:
    case 0x3134:
        // 0x3132 to 0x3134 land in registers 209 to 211.
        ctx.regSet(static_cast<quint8>(209 + eid - 0x3132), static_cast<quint8>(ctx.itemInt(eid, 0)));
        return Export::itemName();
    case 0x3135: {
        // The item over the crystal item, scaled by 65536 and truncated, fills register 4, and its
        // bits 9:8 go to register 5 bits 1:0. For example 1 over 26 gives 2520.6, so 2520 = 0x9D8
        // puts 0xD8 in register 4 and 1 in register 5. A result that does not convert writes
        // nothing.
        const float ratio = ctx.itemFloat(eid) / ctx.itemFloat(0x0101);
        const float scaled = ratio * 65536.0f;
        if (const std::optional<qint64> t = checkedTruncToInt64(scaled)) {
            ctx.regSet(4, static_cast<quint8>(*t));
            ctx.writeField(5, 0x03, static_cast<quint8>((*t >> 8) & 0x03));
        }
        return Export::itemName();
    }
    case 0x3136:
        ctx.writeFlag(5, 7, true);
        ctx.regSet(6, static_cast<quint8>(ctx.itemInt(eid, 0)));
        return Export::itemName();
    case 0x3137:
    case 0x3138:
    case 0x3139:
        DesignBRadio::setSlotFilter(ctx, eid - 0x3136, ctx.itemFloat(eid));
        return Export::itemName();
    case 0x3201: {
        // Lengths are stored minus one over two bytes from register 47, e.g. 8 gives 7.
        const int v = ctx.itemInt(eid, 0) - 1;
        ctx.writeLittleEndian(47, 2, quint64(quint32(v)));
        return Export::labelled("Preamble length");
    }
    case 0x3202:
        ctx.writeFlag(46, 1, ctx.itemIndex(eid) != 0);
        // This option exports no line of its own.
        return {Kind::NoLine, nullptr};
    case 0x3203:
        ctx.regSet(49, static_cast<quint8>(ctx.itemInt(eid, 16)));
        return Export::labelled("Preamble Value");
    case 0x3205: {
        const int v = ctx.itemInt(eid, 0);
        // A length whose low byte fits four bits goes into register 80 bits 3:0; a longer one,
        // e.g. 20, takes all of register 80 and sets register 79 bit 7.
        if ((v & 0xFF) <= 15) {
            ctx.writeField(80, 0x0F, static_cast<quint8>(v));
        } else {
            ctx.regSet(80, static_cast<quint8>(v));
            ctx.writeFlag(79, 7, true);
        }
        return Export::labelled("Rx Match Preamble Length");
    }
    case 0x3301:
        // Stored minus one in bits 5:0, e.g. a length of 32 gives 31.
        ctx.writeField(59, 0x3F, static_cast<quint8>(ctx.itemInt(eid, 0) - 1));
        return Export::labelled("SyncWord Length");
    case 0x3302:
        ctx.writeLittleEndian(51, 8, ctx.itemULongLong(eid, 16));
        return Export::labelled("SyncWord Value");
    case 0x3303:
        ctx.writeField(50, 0xF0, static_cast<quint8>(ctx.itemInt(eid, 0) << 4));
        return Export::labelled("SyncWord Tolerance");
    case 0x3402: {
        const int i = ctx.itemIndex(eid);
        // An index outside the table (an edited list) leaves the polynomial as it was.
        if (i >= 0 && i < 9)
            ctx.writeLittleEndian(38, 4, DesignARegisterMap::crcPolynomial(i));
        return Export::labelled("CRC Polynomial");
    }
    case 0x3403:
        ctx.writeLittleEndian(42, 4, ctx.itemUInt(eid, 16));
        return Export::labelled("CRC Initial Value");
    case 0x4100:
    case 0x4300: {
        // Both lengths are stored minus one over registers 60 and 61.
        const int v = ctx.itemInt(eid, 0) - 1;
        ctx.writeLittleEndian(60, 2, quint64(quint32(v)));
        return Export::labelled(eid == 0x4100 ? "Payload Length" : "Data Length");
    }
    case 0x4503:
    case 0x4504:
        // The value goes to registers 64 to 67 and the mask to 68 to 71, both read as hexadecimal.
        ctx.writeLittleEndian(eid == 0x4503 ? 64 : 68, 4, ctx.itemUInt(eid, 16));
        return Export::labelled(eid == 0x4503 ? "Address Value" : "Address Mask");
    case 0x4603:
        // Only the low 16 bits are kept, across registers 73 and 74.
        ctx.writeLittleEndian(73, 2, ctx.itemUInt(eid, 16) & 0xFFFF);
        return Export::labelled("Seqnum Value");
    default:
        return {};
    }
}

// The four timers share one resolution: whichever is applied, all enabled ones are written.
void DesignBRegisterMap::timers(DesignBRegisterContext& ctx)
{
    // Only enabled timers are collected, as pairs of Eid and value.
    QVector<QPair<int, float>> values;
    for (int eid = 0x3120; eid <= 0x3123; ++eid) {
        if (ctx.itemEnabled(eid))
            values.append({eid, ctx.itemFloat(eid)});
    }
    // c is the smallest k from 0 to 15 whose step 2^k / 32 and top of 65535 steps bound every
    // value. For values 10 and 3000, k = 0 tops out near 2048, so k = 1 with a top near 4096 is
    // chosen. With no enabled timers k = 0 fits at once.
    int c = -1;
    for (int k = 0; k < 16 && c < 0; ++k) {
        const float s = static_cast<float>(1 << k) * 0.03125f;
        const float top = s * 65535.0f;
        bool fits = true;
        for (const auto& v : values)
            fits = fits && s <= v.second && v.second <= top;
        if (fits)
            c = k;
    }
    // When no k bounds them all, the smallest value m decides: the first k whose step leaves more
    // than 10 percent of m uncovered gives c = k - 1, or 1 when that k is 0, and 15 if none does.
    // For m = 1 steps up to 1 divide it exactly and step 2 covers none of it, so c = 5.
    if (c < 0) {
        float m = values.first().second;
        for (const auto& v : values)
            m = qMin(m, v.second);
        c = 15;
        for (int k = 0; k < 16; ++k) {
            const float s = static_cast<float>(1 << k) * 0.03125f;
            const float steps = std::trunc(m / s);
            const float covered = steps * s;
            const float rest = m - covered;
            const float share = rest / m;
            const float e = share * 100.0f;
            if (e > 10.0f) {
                c = k == 0 ? 1 : k - 1;
                break;
            }
        }
    }
    ctx.writeField(195, 0x0F, static_cast<quint8>(c));
    quint8 base = ctx.regGet(193);
    // A zero base is replaced by 180 and stored, which keeps the integer division below from
    // dividing by zero.
    if (base == 0) {
        base = 180;
        ctx.regSet(193, base);
    }
    // Integer division comes first, so base 180 gives q = 35. Each word is trunc(value × q / 2^c),
    // capped at 0xFFFF, e.g. 100 with c = 1 gives 1750.
    const float q = static_cast<float>(6464 / base);
    const float scale = static_cast<float>(1 << c);
    for (const auto& v : values) {
        const float product = v.second * q;
        const float quotient = product / scale;
        const std::optional<qint64> w = checkedTruncToInt64(quotient);
        // A value that does not convert skips only its own timer.
        if (!w)
            continue;
        const quint16 word = static_cast<quint32>(*w) > 0xFFFFu ? 0xFFFF : static_cast<quint16>(*w);
        // Timer 0x3120 starts at register 197 and each next timer two registers later.
        const quint8 first = static_cast<quint8>(197 + 2 * (v.first - 0x3120));
        ctx.writeLittleEndian(first, 2, word);
    }
}
