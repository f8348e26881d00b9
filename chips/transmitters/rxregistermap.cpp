/*
 * Turns one converted receiver item into register writes through a context. convert first checks
 * the model's handled set. It then dispatches by Eid to a field write or a helper, and reports
 * which export name to use. Helpers read other items and the current register image, so the result
 * depends on the values already on the page. The slicer split, for example, reads back the rate
 * code that the rate conversion left in register 14.
 */
#include "rxregistermap.h"

#include "rxradio.h"
#include "rxregistercontext.h"
#include "txregistermap.h"

#include <array>
#include <cstdlib>

namespace {
constexpr int kRf = 0x0100;
constexpr int kCrystal = 0x0101;
constexpr int kMode = 0x0102;
constexpr int kRate = 0x0103;
constexpr int kDeviation = 0x0104;
constexpr int kGain = 0x0105;
constexpr int kChannelMode = 0x0106;
constexpr int kDataMode = 0x1000;
constexpr int kThreshold = 0x2001;
constexpr int kAutoGain = 0x2002;
constexpr int kSlicer = 0x2003;
constexpr int kFilter = 0x2007;
constexpr int kFskThreshold = 0x2101;
constexpr int kFskFilter = 0x2104;
constexpr int kWor = 0x2200;
constexpr int kWorMode = 0x2201;
constexpr int kRssiThreshold = 0x2202;
constexpr int kWorPreamble = 0x2203;
constexpr int kSyncWait = 0x2204;
constexpr int kAutoSleep = 0x2205;
constexpr int kCalibration = 0x2206;
constexpr int kPreamble = 0x2301;
constexpr int kSyncLength = 0x2401;
constexpr int kSyncOrder = 0x2402;
constexpr int kSyncValue = 0x2403;
constexpr int kManchester = 0x2501;
constexpr int kUart = 0x2502;
constexpr int kBaud = 0x2503;
constexpr int kUartPin = 0x2504;
constexpr int kPayloadLength = 0x2506;
constexpr int kDataPin = 0x2701;
constexpr int kPin1 = 0x2801;
constexpr int kPin2 = 0x2802;
constexpr int kPin3 = 0x2803;

// Register 6 of the fixed channels 0 to 3: integer part 24, 32, 33, 35 with a zero fraction.
constexpr std::array<quint8, 4> kFixedChannelReg6 = {96, 128, 132, 140};

// Low and high register of each timer item.
struct TimerRegs
{
    int eid;
    quint8 low;
    quint8 high;
};
// Gives each timer item the registers for the low and high bytes of its 16-bit word. A timer is
// written only if the model lists it in timerEids.
constexpr std::array<TimerRegs, 4> kTimerRegs = {
    {{0x2207, 10, 11}, {0x2208, 12, 13}, {0x2209, 87, 88}, {0x220A, 89, 90}}};

void writeField(RxRegisterContext& ctx, quint8 addr, quint8 mask, int value)
{
    // The cast to quint8 keeps only the low 8 bits of the shifted value.
    TxRegisterMap::writeField(ctx, addr, mask, static_cast<quint8>(value));
}

quint8 flag(bool on, quint8 bits)
{
    return on ? bits : 0;
}
} // namespace

RxRegisterMap::RxRegisterMap(const RxModel& model) : model(model) {}

RxRegisterMap::Export RxRegisterMap::convert(int eid, RxRegisterContext& ctx) const
{
    // An unhandled Eid returns before any item or register is read.
    if (!model.handles(eid))
        return Export::NotHandled;
    // own is the item's option index. It is read once and used by most cases.
    const int own = ctx.itemIndex(eid);
    switch (eid) {
    case kRf:
        synthesizer(ctx);
        break;
    // These three items write nothing themselves. Crystal and sync order are read by other
    // conversions: RF, rate, slicer, baud and sync value.
    case kCrystal:
    case kDeviation:
    case kSyncOrder:
        break;
    case kMode:
        writeField(ctx, 3, 0x02, flag(own != 0, 0x02));
        break;
    case kRate:
        dataRate(ctx);
        break;
    case kGain:
        // Gain index 0 writes 63 to register 35, and any other index writes 31.
        ctx.regSet(35, own == 0 ? 63 : 31);
        break;
    case kChannelMode:
        // Only fixed-channel mode (index 0) rewrites the synthesizer registers here. Other modes
        // leave them to the RF conversion.
        if (own == 0)
            fixedChannel(ctx);
        break;
    case kDataMode:
        writeField(ctx, 23, 0x80, flag(own != 0, 0x80));
        break;
    case kThreshold:
    case kFskThreshold:
        writeField(ctx, 41, 0x03, own & 0x03);
        break;
    case kAutoGain:
        writeField(ctx, 29, 0x20, flag(own == 0, 0x20));
        break;
    case kSlicer:
        nibbleSplit(ctx);
        break;
    case kFilter:
        // Filter index 1 also writes 0xC0 to register 85, which the RSSI threshold writes too.
        // Whichever of the two converts last decides the value.
        writeField(ctx, 9, 0x18, (own & 0x03) << 3);
        if (own == 1)
            ctx.regSet(85, 0xC0);
        break;
    case kFskFilter:
        writeField(ctx, 9, 0x18, (own & 0x03) << 3);
        break;
    case kWor:
        wakeOnRadio(ctx);
        break;
    case kWorMode:
        writeField(ctx, 86, 0x03, own & 0x03);
        break;
    case kRssiThreshold:
        // The value is the absolute item value doubled, with bit 0 cleared. Example: -60 gives
        // 120.
        ctx.regSet(85, static_cast<quint8>((std::llabs(static_cast<qint64>(ctx.itemValue(eid))) * 2) & 0xFE));
        break;
    case kWorPreamble:
    case kPreamble:
        // Index n gives 2n + 2, clamped to 7, in bits 7:5. So index 0 gives 2, index 1 gives 4,
        // index 2 gives 6, and index 3 and up gives 7.
        writeField(ctx, 19, 0xE0, qBound(0, 2 * own + 2, 7) << 5);
        break;
    case kSyncWait:
        writeField(ctx, 86, 0x04, flag(own != 0, 0x04));
        break;
    case kAutoSleep:
        writeField(ctx, 86, 0x08, flag(own != 0, 0x08));
        break;
    case kCalibration:
        writeField(ctx, 39, 0x01, flag(own != 0, 0x01));
        break;
    case 0x2207:
    case 0x2208:
    case 0x2209:
    case 0x220A:
        // Any of the four timer items recomputes the shared step and every enabled timer word.
        timers(ctx);
        break;
    case kSyncLength:
        writeField(ctx, 23, 0x40, flag(own != 0, 0x40));
        break;
    case kSyncValue:
        syncWord(ctx);
        break;
    case kManchester:
        writeField(ctx, 40, 0x0C, (own & 0x03) << 2);
        break;
    case kUart:
        writeField(ctx, 3, 0x01, flag(own != 0, 0x01));
        break;
    case kBaud:
        uartDivider(ctx);
        break;
    case kUartPin:
    case kDataPin:
    case kPin1:
    case kPin2:
    case kPin3:
        outputSelector(ctx, eid);
        break;
    case kPayloadLength:
        ctx.regSet(38, static_cast<quint8>(ctx.itemValue(eid)));
        break;
    default:
        // A handled Eid without a conversion of its own would be a fault of the model table.
        return Export::NotHandled;
    }
    return model.exportNames.contains(eid) ? Export::FixedName : Export::ItemName;
}

bool RxRegisterMap::narrowIf(RxRegisterContext& ctx) const
{
    // The narrow IF applies only when all three hold: the model has the mode item, the mode item
    // is at a non-zero index, and the rate is at most 120 kbps.
    return model.hasMode && ctx.itemIndex(kMode) != 0 && ctx.itemFloat(kRate) <= 120.0f;
}

void RxRegisterMap::synthesizer(RxRegisterContext& ctx) const
{
    const bool narrow = narrowIf(ctx);
    // Register 41 bit 3 marks the wide IF and register 3 bit 3 marks RF above 600 MHz. Both are
    // written before the synthesizer is computed, so they change even if the computation fails.
    writeField(ctx, 41, 0x08, flag(!narrow, 0x08));
    const float rf = ctx.itemFloat(kRf);
    writeField(ctx, 3, 0x08, flag(rf > 600.0f, 0x08));
    const std::optional<RxRadio::Synthesizer> synth =
        RxRadio::synthesizer(rf, ctx.itemFloat(kCrystal), narrow ? RxRadio::kNarrowIf : RxRadio::kWideIf);
    if (!synth)
        return;
    // Register 6 carries fraction bit 16 in bit 0 and k in bits 7:2. Example: l = 396 500 000 with
    // a reference of 13 000 000 gives k = 30 and n = 65536. Registers 4 and 5 become 0 and
    // register 6 becomes 121.
    ctx.regSet(4, static_cast<quint8>(synth->n));
    ctx.regSet(5, static_cast<quint8>(synth->n >> 8));
    ctx.regSet(6, static_cast<quint8>((synth->n >> 16) | (synth->k << 2)));
}

void RxRegisterMap::dataRate(RxRegisterContext& ctx) const
{
    // A non-zero mode index selects the wide-band table. Otherwise the single table writes
    // register 14 bits 6:4 and register 28.
    if (model.hasMode && ctx.itemIndex(kMode) != 0) {
        bandTable(ctx);
        return;
    }
    const float rate = ctx.itemFloat(kRate);
    const RxRadio::RateRow row = RxRadio::rateRow(rate);
    writeField(ctx, 14, 0x70, row.code << 4);
    const std::optional<qint64> word = RxRadio::rateWord(ctx.itemFloat(kCrystal), row.divider, rate);
    // Register 28 takes the low 8 bits of the word. A failed word leaves the register as it was.
    if (word)
        ctx.regSet(28, static_cast<quint8>(*word));
}

void RxRegisterMap::bandTable(RxRegisterContext& ctx) const
{
    const float rate = ctx.itemFloat(kRate);
    const RxRadio::Band band = RxRadio::band(rate);
    writeField(ctx, 23, 0x30, band.reg23 << 4);
    writeField(ctx, 15, 0xE0, band.reg15 << 5);
    writeField(ctx, 9, 0xC0, band.reg9 << 6);
    writeField(ctx, 19, 0x1C, band.reg19 << 2);
    // Register 19 bits 1:0 are cleared in every band, while registers 16 to 18 take whole bytes
    // from the table.
    writeField(ctx, 19, 0x03, 0);
    ctx.regSet(18, band.reg18);
    ctx.regSet(17, band.reg17);
    ctx.regSet(16, band.reg16);
    const std::optional<qint64> word =
        RxRadio::rateWord(ctx.itemFloat(kCrystal), band.divider, rate, band.eighth);
    if (word)
        ctx.regSet(28, static_cast<quint8>(*word));
}

void RxRegisterMap::fixedChannel(RxRegisterContext& ctx) const
{
    // These two writes come before the range check, so an out-of-range index still writes register
    // 3 bits 3:2 (masked to two bits).
    writeField(ctx, 1, 0x20, 0);
    const int channel = ctx.itemIndex(kRf);
    writeField(ctx, 3, 0x0C, (channel * 4) & 0x0C);
    if (channel < 0 || channel >= static_cast<int>(kFixedChannelReg6.size()))
        return;
    // Fixed channels have a zero fraction. Example: channel 1 writes 0, 0 and 128 (32 << 2) to
    // registers 4, 5 and 6.
    ctx.regSet(4, 0);
    ctx.regSet(5, 0);
    ctx.regSet(6, kFixedChannelReg6[static_cast<size_t>(channel)]);
}

void RxRegisterMap::nibbleSplit(RxRegisterContext& ctx) const
{
    // The rate code is read back from register 14. In the mode table, bits 6:4 hold whatever was
    // last written there, because bandTable does not write them.
    const int rateCode = (ctx.regGet(14) >> 4) & 0x07;
    const std::optional<RxRadio::NibbleSplit> split =
        RxRadio::nibbleSplit(ctx.itemValue(kSlicer), rateCode, ctx.itemFloat(kRate), ctx.itemFloat(kCrystal));
    if (!split)
        return;
    writeField(ctx, 23, 0x0F, split->e);
    // A u above 15 is capped at 15 instead of wrapping to its low nibble.
    writeField(ctx, 37, 0x0F, static_cast<int>(split->u > 15 ? 15 : split->u & 0x0F));
}

void RxRegisterMap::timers(RxRegisterContext& ctx) const
{
    // Only enabled timers count toward the shared step. If none is enabled, the step is 0 and no
    // word is written.
    QVector<float> values;
    for (int eid : model.timerEids) {
        if (ctx.itemEnabled(eid))
            values << ctx.itemFloat(eid);
    }
    const int step = RxRadio::timerStep(values, model.timerFallbackStart);
    writeField(ctx, 14, 0x0F, step);
    for (const TimerRegs& regs : kTimerRegs) {
        // A timer missing from the model, or disabled, is skipped and its registers stay
        // untouched.
        if (!model.timerEids.contains(regs.eid) || !ctx.itemEnabled(regs.eid))
            continue;
        const std::optional<quint16> word = RxRadio::timerWord(ctx.itemFloat(regs.eid), step);
        if (!word)
            continue;
        ctx.regSet(regs.low, static_cast<quint8>(*word));
        ctx.regSet(regs.high, static_cast<quint8>(*word >> 8));
    }
}

void RxRegisterMap::syncWord(RxRegisterContext& ctx) const
{
    // Byte i, counting from the lowest, goes to register 24 + i. Example: 0x12345678 sent MSB
    // first writes 0x78, 0x56, 0x34 and 0x12 to registers 24 to 27.
    const quint32 word = RxRadio::syncWord(ctx.itemHex(kSyncValue), ctx.itemIndex(kSyncOrder) != 0);
    for (int i = 0; i < 4; ++i)
        ctx.regSet(static_cast<quint8>(24 + i), static_cast<quint8>(word >> (8 * i)));
}

void RxRegisterMap::wakeOnRadio(RxRegisterContext& ctx) const
{
    // Turning wake-on-radio off clears only register 3 bits 7:6. The other registers that are set
    // when it is on stay as they are.
    if (ctx.itemIndex(kWor) == 0) {
        writeField(ctx, 3, 0xC0, 0);
        return;
    }
    writeField(ctx, 3, 0xC0, 0xC0);
    writeField(ctx, 29, 0x80, 0x80);
    const float rate = ctx.itemFloat(kRate);
    // At 10 kbps and above, the rate conversion's registers stay in place. The negated comparison
    // also sends a NaN rate here.
    if (!(rate < 10.0f))
        return;
    // Below 10 kbps these writes override registers the rate conversion also sets. Whichever of
    // rate and wake-on-radio converts last decides them.
    ctx.regSet(16, 246);
    ctx.regSet(17, 105);
    ctx.regSet(18, 0);
    writeField(ctx, 19, 0x1F, 0x0C);
    writeField(ctx, 23, 0x30, 0x20);
    writeField(ctx, 9, 0xC0, 0x80);
    const std::optional<qint64> word = RxRadio::worRateWord(ctx.itemFloat(kCrystal), rate);
    if (word)
        ctx.regSet(28, static_cast<quint8>(*word));
}

void RxRegisterMap::uartDivider(RxRegisterContext& ctx) const
{
    const std::optional<qint64> divider = RxRadio::uartDivider(ctx.itemFloat(kCrystal), ctx.itemValue(kBaud));
    if (divider)
        ctx.regSet(83, static_cast<quint8>(*divider));
}

void RxRegisterMap::firstPin(RxRegisterContext& ctx, int code) const
{
    // Pin 1's code goes in register 36 bits 7:4.
    writeField(ctx, 36, 0xF0, (code & 0x0F) << 4);
}

void RxRegisterMap::otherPin(RxRegisterContext& ctx, bool high, int code, bool enabled) const
{
    // Register 46 bits 6 and 4 go with pin 2 (register 48 bits 3:0), bits 7 and 5 with pin 3.
    const quint8 enableBits = high ? 0xA0 : 0x50;
    if (high)
        writeField(ctx, 48, 0xF0, (code & 0x0F) << 4);
    else
        writeField(ctx, 48, 0x0F, code & 0x0F);
    // For pins 2 and 3 the enable bits are set only when the index is non-zero, while the UART and
    // data pins always set them.
    writeField(ctx, 46, enableBits, flag(enabled, enableBits));
}

void RxRegisterMap::outputSelector(RxRegisterContext& ctx, int eid) const
{
    const int own = ctx.itemIndex(eid);
    switch (eid) {
    case kPin1:
        if (const std::optional<int> code = RxRadio::firstPinCode(own))
            firstPin(ctx, *code);
        break;
    case kPin2:
    case kPin3:
        if (const std::optional<int> code = RxRadio::otherPinCode(own))
            otherPin(ctx, eid == kPin3, *code, own != 0);
        // The interrupt bit is updated even when the index has no pin code.
        interruptBit(ctx, eid);
        break;
    case kUartPin:
        // UART pin index 0 selects pin 1, index 1 selects pin 2, and any other index selects pin
        // 3.
        if (own == 0)
            firstPin(ctx, RxRadio::kUartTxCode);
        else
            otherPin(ctx, own != 1, RxRadio::kUartTxCode, true);
        break;
    case kDataPin:
        // Index 0 puts code 0 on pin 1. Index 1 writes register 48 as a whole, with code 3 on pin
        // 3 and code 0 on pin 2, and sets pin 2's enable bits. Any other index puts code 0 on pin
        // 3.
        if (own == 0) {
            firstPin(ctx, 0);
        } else if (own == 1) {
            ctx.regSet(48, 0x30);
            writeField(ctx, 46, 0x50, 0x50);
        } else {
            otherPin(ctx, true, 0, true);
        }
        break;
    default:
        break;
    }
}

void RxRegisterMap::interruptBit(RxRegisterContext& ctx, int eid) const
{
    // Index 7 of pin 2 or pin 3 needs register 9 bit 5; it stays set while either pin asks for it.
    const int partner = eid == kPin2 ? kPin3 : kPin2;
    // Example: pin 2 at index 7 sets the bit. Moving pin 2 off 7 clears it only if pin 3 is not at
    // 7.
    if (ctx.itemIndex(eid) == 7)
        writeField(ctx, 9, 0x20, 0x20);
    else if (ctx.itemIndex(partner) != 7)
        writeField(ctx, 9, 0x20, 0);
}
