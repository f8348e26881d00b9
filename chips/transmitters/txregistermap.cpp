/*
 * Converts one transmitter edit item into register writes. convert checks the model's Eid set,
 * then dispatches to a writer that reads the items it needs through the context, computes with
 * TxRadio and writes whole bytes or masked fields of the image. A writer that cannot compute a
 * value returns without writing, so the image keeps what the preset or an earlier conversion left.
 * The returned Export tells the page which export line to append.
 */
#include "txregistermap.h"

#include "powersteptable.h"
#include "txradio.h"
#include "txregistercontext.h"

namespace {
constexpr int kRf = 0x0100;
constexpr int kCrystal = 0x0101;
constexpr int kMode = 0x0102;
constexpr int kRate = 0x0103;
constexpr int kDeviation = 0x0104;
constexpr int kFilter = 0x0105;
constexpr int kPaSwitch = 0x0106;
constexpr int kPowerTable = 0x0107;
constexpr int kPower = 0x0108;
constexpr int kDirectMode = 0x2001;
constexpr int kOutputField = 0x2002;
constexpr int kClockRouting = 0x2005;
constexpr int kSelector1 = 0x3701;
constexpr int kSelector2 = 0x3702;
constexpr int kStep1 = 0x3703;
constexpr int kStep2 = 0x3704;
constexpr int kStep3 = 0x3705;
constexpr int kRatio = 0x3706;
constexpr int kBit4 = 0x3707;
constexpr int kBit5 = 0x3708;
constexpr int kField15 = 0x3709;
} // namespace

TxRegisterMap::TxRegisterMap(const TxModel& model) : model(model) {}

// Only the masked bits change, and bits of value outside the mask are dropped: for example, old
// 0xFF, mask 0x20 and value 0x00 give 0xDF.
void TxRegisterMap::writeField(TxRegisterContext& ctx, quint8 addr, quint8 mask, quint8 value)
{
    const quint8 old = ctx.regGet(addr);
    ctx.regSet(addr, static_cast<quint8>((old & ~mask) | (value & mask)));
}

TxRegisterMap::Export TxRegisterMap::convert(int eid, TxRegisterContext& ctx) const
{
    if (!model.handles(eid))
        return Export::NotHandled;
    const int own = ctx.itemIndex(eid);
    switch (eid) {
    case kRf:
        rfWord(ctx);
        break;
    case kCrystal:
    // The crystal and the table switch write nothing themselves but still export under the item
    // name; other conversions read their values.
    case kPowerTable:
        break;
    case kMode:
        modeBits(ctx);
        break;
    case kRate:
        dataRate(ctx);
        break;
    case kDeviation:
        deviation(ctx);
        break;
    case kFilter:
        filter(ctx);
        break;
    case kPaSwitch:
        writeField(ctx, 11, 0x20, own != 0 ? 0x20 : 0x00);
        break;
    case kPower:
        powerPreset(ctx);
        break;
    case kDirectMode:
        // Direct Mode writes nothing and asks for the fixed-name export line.
        return Export::DirectMode;
    case kOutputField:
        // For example, option 5 writes 0xA0 into bits 7:5 of register 17.
        writeField(ctx, 17, 0xE0, static_cast<quint8>((own & 0x07) << 5));
        break;
    case kClockRouting:
        clockRouting(ctx);
        break;
    case kSelector1:
    case kSelector2:
        clockSelector(ctx, eid);
        break;
    case kStep1:
        powerStep(ctx, eid, 9);
        break;
    case kStep2:
        powerStep(ctx, eid, 10);
        break;
    case kStep3:
        powerStep(ctx, eid, 11);
        break;
    case kRatio:
        ratio(ctx);
        break;
    case kBit4:
        writeField(ctx, 15, 0x10, own != 0 ? 0x10 : 0x00);
        break;
    case kBit5:
        writeField(ctx, 15, 0x20, own != 0 ? 0x20 : 0x00);
        break;
    case kField15:
        writeField(ctx, 15, 0x03, static_cast<quint8>(own & 0x03));
        break;
    default:
        // A handled Eid without a conversion of its own would be a fault of the model table.
        return Export::NotHandled;
    }
    return Export::ItemName;
}

void TxRegisterMap::rfWord(TxRegisterContext& ctx) const
{
    const std::optional<quint32> word = TxRadio::rfWord(ctx.itemFloat(kRf), ctx.itemFloat(kCrystal));
    if (!word)
        return;
    // The bytes are little-endian: register 18 takes the low byte, and register 21 takes the top
    // byte, which holds the band code in bits 7:6.
    ctx.regSet(18, static_cast<quint8>(*word));
    ctx.regSet(19, static_cast<quint8>(*word >> 8));
    ctx.regSet(20, static_cast<quint8>(*word >> 16));
    ctx.regSet(21, static_cast<quint8>(*word >> 24));
}

void TxRegisterMap::dataRate(TxRegisterContext& ctx) const
{
    const std::optional<qint32> r = TxRadio::thousandths(ctx.itemFloat(kRate));
    if (!r)
        return;
    // These writes come before the crystal check, so a rate above 100 kbps sets registers 1 and 3
    // even when the divider is then skipped.
    if (*r > 100000) {
        ctx.regSet(1, 15);
        ctx.regSet(3, 80);
    }
    // A rate or crystal field being retyped reads 0: leave the divider as preset rather than
    // writing a meaningless one (or dividing by gcd(0, 0)).
    const std::optional<qint32> w = TxRadio::hertz(ctx.itemFloat(kCrystal));
    if (!w || *w == 0 || *r == 0)
        return;
    bool modeOn = false;
    // Any mode item at a nonzero index forces m = 1; otherwise the model's rate multiplier
    // applies.
    for (int eid : model.modeEids)
        modeOn = modeOn || ctx.itemIndex(eid) != 0;
    const int m = modeOn ? 1 : model.rateMultiplier(*r);
    const std::optional<TxRadio::Divider> div = TxRadio::divider(*r, m, *w);
    if (!div)
        return;
    ctx.regSet(28, static_cast<quint8>(div->u));
    ctx.regSet(29, static_cast<quint8>(div->u >> 8));
    ctx.regSet(26, static_cast<quint8>(div->v));
    // The low byte of v goes to register 26, and its bits 9:8 go to bits 1:0 of register 27; the
    // rest of register 27 is kept.
    writeField(ctx, 27, 0x03, static_cast<quint8>((div->v >> 8) & 0x03));
}

void TxRegisterMap::deviation(TxRegisterContext& ctx) const
{
    const std::optional<qint64> word =
        TxRadio::deviationWord(ctx.itemFloat(kDeviation), ctx.itemFloat(kCrystal));
    if (!word)
        return;
    ctx.regSet(24, static_cast<quint8>(*word));
    ctx.regSet(25, static_cast<quint8>(*word >> 8));
}

void TxRegisterMap::filter(TxRegisterContext& ctx) const
{
    const int own = ctx.itemIndex(kFilter);
    // Rule A applies to every AlwaysA model, and to the other models only while the mode item is
    // at index 2. Rule A reads the rate in kbps directly from its item.
    const bool ruleA = model.filter == TxModel::Filter::AlwaysA || ctx.itemIndex(kMode) == 2;
    const TxRadio::Filter regs =
        ruleA ? TxRadio::filterRuleA(own, ctx.itemFloat(kRate)) : TxRadio::filterRuleB(own);
    ctx.regSet(10, regs.r10);
    ctx.regSet(12, regs.r12);
    ctx.regSet(13, regs.r13);
}

void TxRegisterMap::modeBits(TxRegisterContext& ctx) const
{
    const int own = ctx.itemIndex(kMode);
    // Only bits 2 and 0 of register 16 change. Index 0 sets bit 2, index 1 clears both, and index
    // 2 or higher sets bit 0; no selection (-1) writes nothing.
    if (own == 0)
        writeField(ctx, 16, 0x05, 0x04);
    else if (own == 1)
        writeField(ctx, 16, 0x05, 0x00);
    else if (own >= 2)
        writeField(ctx, 16, 0x05, 0x01);
}

void TxRegisterMap::powerPreset(TxRegisterContext& ctx) const
{
    // For example, a first option of 20 at index 3 gives key 17. An item without options reads -1,
    // which makes the key negative.
    const int key = ctx.itemFirstOptionValue(kPower) - ctx.itemIndex(kPower);
    // 255 selects every key of the group in the preset query, and no key lies outside a byte.
    if (key < 0 || key >= 255)
        return;
    // Models that pick the group by band alone have no table switch to read.
    const quint8 table = model.powerGroups == TxModel::PowerGroups::BandOnly
                             ? 0
                             : static_cast<quint8>(ctx.itemIndex(kPowerTable));
    ctx.applyPowerPreset(model.powerGroup(ctx.itemFloat(kRf), table), key);
}

void TxRegisterMap::powerStep(TxRegisterContext& ctx, int eid, quint8 addr) const
{
    const quint8 table = static_cast<quint8>(ctx.itemIndex(kPowerTable));
    const quint8 row = static_cast<quint8>(ctx.itemIndex(kPower));
    const quint8 n = static_cast<quint8>(ctx.itemIndex(eid));
    // The nibble is cleared first, so without a table, or without a code for this row and n, the
    // step reads 0.
    writeField(ctx, addr, 0x0F, 0x00);
    const PowerStepTable* steps = model.stepTable(table);
    if (!steps)
        return;
    const std::optional<int> code = steps->code(row, n);
    if (code)
        writeField(ctx, addr, 0x0F, static_cast<quint8>(*code & 0x0F));
}

void TxRegisterMap::clockRouting(TxRegisterContext& ctx) const
{
    // Index 0 clears selector 1's pin field (bits 5:4 of register 16) and sets the low nibble of
    // register 14 to 0xA. Any other index clears selector 2's field (bits 7:6) and sets the high
    // nibble instead.
    if (ctx.itemIndex(kClockRouting) == 0) {
        writeField(ctx, 16, 0x30, 0x00);
        writeField(ctx, 14, 0x0F, 0x0A);
    } else {
        writeField(ctx, 16, 0xC0, 0x00);
        writeField(ctx, 14, 0xF0, 0xA0);
    }
}

void TxRegisterMap::clockSelector(TxRegisterContext& ctx, int eid) const
{
    const int own = ctx.itemIndex(eid);
    const bool first = eid == kSelector1;
    const quint8 pinMask = first ? 0x30 : 0xC0;
    const int shift = first ? 4 : 6;
    const quint8 clockBit = first ? 0x80 : 0x08;
    // Option 0 clears the pin field. Option 1 writes 1 into it and any higher option writes 2,
    // after first clearing the selector's bit in register 14 (0x80 for selector 1, 0x08 for
    // selector 2).
    if (own == 0) {
        writeField(ctx, 16, pinMask, 0x00);
    } else if (own >= 1) {
        writeField(ctx, 14, clockBit, 0x00);
        writeField(ctx, 16, pinMask, static_cast<quint8>((own == 1 ? 1 : 2) << shift));
    }
}

void TxRegisterMap::ratio(TxRegisterContext& ctx) const
{
    const std::optional<qint64> word = TxRadio::ratioWord(ctx.itemFloat(kRatio), ctx.itemFloat(kCrystal));
    if (!word)
        return;
    // Register 22 takes the low byte and register 23 the next; higher bits of the word are
    // dropped.
    ctx.regSet(22, static_cast<quint8>(*word));
    ctx.regSet(23, static_cast<quint8>(*word >> 8));
}
