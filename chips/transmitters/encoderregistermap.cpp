/*
 * Turns one encoder item into register writes and the export lines that describe it. convert tries
 * a fixed order and stops at the first step that claims the Eid: the mode-number filter rule, the
 * basic transmitters' radio conversion, the data-mode, step ramp and key items, the key bytes,
 * then the frame items. Every read and write goes through the context, so a number that cannot be
 * read skips its register writes. Frame and key items end up in registers 4 to 62; SyncWord and
 * Stop Bit share the length field and the value word.
 */
#include "encoderregistermap.h"

#include "encoderregistercontext.h"
#include "txradio.h"
#include "txregistermap.h"

#include <QtGlobal>

namespace {
constexpr int kCrystal = 0x0101;
constexpr int kMode = 0x0102;
constexpr int kRate = 0x0103;
constexpr int kFilter = 0x0105;
constexpr int kDataMode = 0x1000;
constexpr int kKeyType = 0x3401;
constexpr int kKeySelector = 0x3404;

// An export label for one frame Eid. Entries with translated false are exported as their Latin-1
// text without translation.
struct FrameLabel
{
    int eid;
    const char* label;
    bool translated;
};

// Frame items exported under a label of their own instead of their database name.
const FrameLabel kFrameLabels[] = {
    {0x3101, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Preamble"), true},
    {0x3102, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Preamble Length"), true},
    {0x3103, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Preamble Value"), true},
    {0x3104, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Preamble Mode"), true},
    {0x3201, QT_TRANSLATE_NOOP("EncoderRegisterMap", "SyncWord"), true},
    {0x3202, QT_TRANSLATE_NOOP("EncoderRegisterMap", "SyncWord Length"), true},
    {0x3203, QT_TRANSLATE_NOOP("EncoderRegisterMap", "SyncWord Value"), true},
    {0x3204, QT_TRANSLATE_NOOP("EncoderRegisterMap", "SyncWord Order"), true},
    {0x3301, QT_TRANSLATE_NOOP("EncoderRegisterMap", "ID/ADDR Length"), true},
    {0x3302, QT_TRANSLATE_NOOP("EncoderRegisterMap", "ID/ADDR Value"), true},
    {0x3402, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Key Length"), true},
    {0x3501, QT_TRANSLATE_NOOP("EncoderRegisterMap", "LBD"), true},
    {0x3502, "LBD Length", false},
    {0x3503, "LBD Volt", false},
    {0x3601, "Stop", false},
    {0x3602, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Stop Length"), true},
    {0x3603, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Stop Order"), true},
    {0x3604, QT_TRANSLATE_NOOP("EncoderRegisterMap", "Stop Value"), true},
};

// Shared by the key type and key selector exports.
const char* const kKeyLabel = QT_TRANSLATE_NOOP("EncoderRegisterMap", "Key");

// The mask is written fully set when on and as 0x00 when off. For example, mask 0x10 with on gives
// 0x10.
void bit(EncoderRegisterContext& ctx, quint8 addr, quint8 mask, bool on)
{
    TxRegisterMap::writeField(ctx, addr, mask, on ? mask : 0x00);
}

// 31 - i is the complement of the index's low five bits.
quint8 lengthField(int index)
{
    // Example: index 0 gives 31 (0x1F), index 1 gives 30, and index 31 gives 0.
    return static_cast<quint8>((31 - index) & 0x1F);
}
} // namespace

EncoderRegisterMap::EncoderRegisterMap(const EncoderModel& model) : model(model) {}

std::optional<QVector<EncoderRegisterMap::ExportLine>> EncoderRegisterMap::convert(int eid,
                                                                                   EncoderRegisterContext& ctx) const
{
    // An Eid the model does not list goes to the page's base operation.
    if (!model.handles(eid))
        return std::nullopt;
    // The export line under the item's own database name.
    const ExportLine ownName{nullptr, eid, true};

    // This check comes before the radio rules, so for these models the filter always follows the
    // mode number.
    if (eid == kFilter && model.filterByModeNumber) {
        filterByModeNumber(ctx);
        return QVector<ExportLine>{ownName};
    }
    if (model.radio.handles(eid)) {
        // A radio Eid that TxRegisterMap reports as NotHandled still returns none, and the page's
        // base takes it.
        switch (TxRegisterMap(model.radio).convert(eid, ctx)) {
        case TxRegisterMap::Export::ItemName:
            return QVector<ExportLine>{ownName};
        case TxRegisterMap::Export::DirectMode:
            return QVector<ExportLine>{{QT_TRANSLATE_NOOP("EncoderRegisterMap", "Direct Mode"), eid, true}};
        case TxRegisterMap::Export::NotHandled:
            return std::nullopt;
        }
    }

    const int own = ctx.itemIndex(eid);
    switch (eid) {
    case kDataMode:
        // Data mode index 0 sets bit 0x10 of register 17; any other index clears it.
        bit(ctx, 17, 0x10, own == 0);
        return QVector<ExportLine>{{QT_TRANSLATE_NOOP("EncoderRegisterMap", "Data Mode"), eid, true}};
    // The short-key models carry the step ramp items in the data tab.
    case 0x2006:
        bit(ctx, 15, 0x10, own != 0);
        return QVector<ExportLine>{ownName};
    case 0x2007:
        bit(ctx, 15, 0x20, own != 0);
        return QVector<ExportLine>{ownName};
    case 0x2008:
        TxRegisterMap::writeField(ctx, 15, 0x03, static_cast<quint8>(own & 0x03));
        return QVector<ExportLine>{ownName};
    case kKeyType:
        keyType(ctx);
        // Two lines: the Key label showing the selector item, then the key type under its own
        // name.
        return QVector<ExportLine>{{kKeyLabel, kKeySelector, true}, ownName};
    case kKeySelector:
        bit(ctx, 30, 0x08, own != 0);
        // Selector option 0 exports the Key line; any other option exports no line at all.
        if (own == 0)
            return QVector<ExportLine>{{kKeyLabel, eid, true}};
        return QVector<ExportLine>{};
    default:
        break;
    }

    // Key bytes are tried before the frame items, so a key byte Eid never reaches
    // convertFrameItem.
    if (const std::optional<quint8> addr = model.keyByteRegister(eid)) {
        hexByte(ctx, eid, *addr);
        return QVector<ExportLine>{ownName};
    }
    if (!convertFrameItem(eid, ctx))
        return std::nullopt;
    // A frame item without an entry here is exported under its own name.
    for (const FrameLabel& label : kFrameLabels) {
        if (label.eid == eid)
            return QVector<ExportLine>{{label.label, eid, label.translated}};
    }
    return QVector<ExportLine>{ownName};
}

// Writes one frame or option item and returns false for an Eid it does not know. Options are read
// as the item's index and masked into their field. Example: index 5 of 0x3003 becomes (5 & 7) << 2
// = 0x14 under mask 0x1C of register 27.
bool EncoderRegisterMap::convertFrameItem(int eid, EncoderRegisterContext& ctx) const
{
    const int own = ctx.itemIndex(eid);
    switch (eid) {
    case 0x3001:
        bit(ctx, 27, 0x20, own != 0);
        break;
    case 0x3002:
        nMinusOne(ctx, eid, 32);
        break;
    case 0x3003:
        TxRegisterMap::writeField(ctx, 27, 0x1C, static_cast<quint8>((own & 0x07) << 2));
        break;
    case 0x3004:
        nMinusOne(ctx, eid, 40);
        break;
    case 0x3005:
        bit(ctx, 11, 0x40, own != 0);
        break;
    case 0x3007:
        TxRegisterMap::writeField(ctx, 47, 0x07, static_cast<quint8>(own & 0x07));
        break;
    case 0x3008:
        hexByte(ctx, eid, 45);
        break;
    case 0x3009:
        hexByte(ctx, eid, 46);
        break;
    case 0x300A:
        TxRegisterMap::writeField(ctx, 9, 0xC0, static_cast<quint8>((own & 0x03) << 6));
        break;
    case 0x300B:
        nMinusOne(ctx, eid, 38);
        break;
    case 0x300C:
        bit(ctx, 39, 0x40, own != 0);
        break;
    case 0x300D:
        TxRegisterMap::writeField(ctx, 37, 0xE0, static_cast<quint8>((own & 0x07) << 5));
        break;
    case 0x300E: {
        // Example: 16 with a crystal of 26 gives 16 / 26 * 16384 = 10082.46, and adding 0.5 and
        // truncating gives 10082 (0x2762). Register 22 gets 0x62 and 23 gets 0x27; bits above
        // sixteen are not written.
        const std::optional<qint64> word = roundedRatioWord(ctx.itemFloat(eid), ctx.itemFloat(kCrystal));
        if (word) {
            ctx.regSet(22, static_cast<quint8>(*word));
            ctx.regSet(23, static_cast<quint8>(*word >> 8));
        }
        break;
    }
    case 0x3101:
        bit(ctx, 47, 0x10, own == 1);
        break;
    case 0x3102: {
        const std::optional<qint32> n = ctx.itemInt(eid, 0);
        if (n)
            ctx.regSet(4, static_cast<quint8>(*n >= 1 ? *n - 1 : 0));
        break;
    }
    case 0x3103:
        // The index is shifted by one: index 0 writes 0x40, index 2 writes 0xC0, and index 3 wraps
        // to 0x00.
        TxRegisterMap::writeField(ctx, 47, 0xC0, static_cast<quint8>(((own + 1) & 0x03) << 6));
        break;
    case 0x3104:
        bit(ctx, 47, 0x20, own != 0);
        break;
    case 0x3201:
        bit(ctx, 39, 0x20, own != 0);
        break;
    case 0x3202:
    // Both length items write the same field of register 39, so whichever converts last sets it.
    case 0x3602:
        TxRegisterMap::writeField(ctx, 39, 0x1F, lengthField(own));
        break;
    case 0x3203:
        frameValueWord(ctx, eid, 0x3204, 0x3202);
        break;
    case 0x3204:
    // The order items write nothing themselves; their effect reaches the registers through the
    // value word.
    case 0x3603:
        break;
    case 0x3301:
        TxRegisterMap::writeField(ctx, 37, 0x1F, lengthField(own));
        break;
    case 0x3302: {
        const std::optional<quint32> h = ctx.itemUInt(eid, 16);
        if (h) {
            // Low byte first: 0x12345678 puts 0x78 in register 33 and 0x12 in register 36.
            for (int k = 0; k < 4; ++k)
                ctx.regSet(static_cast<quint8>(33 + k), static_cast<quint8>(*h >> (8 * k)));
        }
        break;
    }
    case 0x3402:
        TxRegisterMap::writeField(ctx, 30, 0x07, static_cast<quint8>(own & 0x07));
        break;
    case 0x3405:
        bit(ctx, 31, 0x80, own != 0);
        break;
    case 0x3406:
        TxRegisterMap::writeField(ctx, 30, 0x10, static_cast<quint8>((own & 0x01) << 4));
        break;
    case 0x3501:
        bit(ctx, 11, 0x80, own != 0);
        break;
    case 0x3502:
        bit(ctx, 11, 0x10, own != 0);
        break;
    case 0x3503:
        TxRegisterMap::writeField(ctx, 5, 0x0F, static_cast<quint8>(own & 0x0F));
        break;
    case 0x3601:
        bit(ctx, 47, 0x08, own != 0);
        break;
    case 0x3604:
        frameValueWord(ctx, eid, 0x3603, 0x3602);
        break;
    default:
        return false;
    }
    return true;
}

void EncoderRegisterMap::nMinusOne(EncoderRegisterContext& ctx, int eid, quint8 addr) const
{
    const std::optional<quint32> n = ctx.itemUInt(eid, 0);
    if (!n)
        return;
    // An n of 0, or one above 0x7FFFFFFF that turns negative in the signed cast, writes 0.
    const qint32 value = static_cast<qint32>(*n);
    ctx.regSet(addr, static_cast<quint8>(value >= 1 ? value - 1 : 0));
}

void EncoderRegisterMap::hexByte(EncoderRegisterContext& ctx, int eid, quint8 addr) const
{
    const std::optional<quint32> h = ctx.itemUInt(eid, 16);
    // Only the low byte is written, so 1A3 writes 0xA3.
    if (h)
        ctx.regSet(addr, static_cast<quint8>(*h));
}

quint32 EncoderRegisterMap::reverseLowBits(quint32 value, quint32 length)
{
    // Example: value 0b0011 with length 4 builds 1, 3, 6, 12, giving 0b1100. Length 0 gives 0.
    const quint32 bits = qMin<quint32>(length, 32);
    quint32 word = 0;
    for (quint32 j = 0; j < bits; ++j)
        word = (word << 1) | ((value >> j) & 1u);
    return word;
}

// The SyncWord and Stop values share the little-endian word in registers 41 to 44, so whichever
// converts last owns it.
void EncoderRegisterMap::frameValueWord(EncoderRegisterContext& ctx, int eid, int orderEid, int lengthEid) const
{
    const std::optional<quint32> v = ctx.itemUInt(eid, 16);
    if (!v)
        return;
    quint32 word = *v;
    // Only the low eight bits of the order index are compared with 1. The length is then read as
    // decimal text from the length item.
    if (static_cast<quint8>(ctx.itemIndex(orderEid)) == 1) {
        // The bit order needs the length: without a readable one the word stays as it was.
        const std::optional<quint32> length = ctx.itemUInt(lengthEid, 10);
        if (!length)
            return;
        word = reverseLowBits(*v, *length);
    }
    for (int k = 0; k < 4; ++k)
        ctx.regSet(static_cast<quint8>(41 + k), static_cast<quint8>(word >> (8 * k)));
}

void EncoderRegisterMap::keyType(EncoderRegisterContext& ctx) const
{
    const int own = ctx.itemIndex(kKeyType);
    // The special option (4 for the long key, 1 for the short) only sets bit 0x40 of register 30
    // and leaves the type field as it was.
    const int special = model.key == EncoderModel::Key::Long ? 4 : 1;
    if (static_cast<quint8>(own) == special) {
        bit(ctx, 30, 0x40, true);
        return;
    }
    bit(ctx, 30, 0x40, false);
    // The long key uses the index's low two bits, so index 2 writes 0x08 under mask 0x0C of
    // register 31. The short key always writes type 1.
    const quint8 type = model.key == EncoderModel::Key::Long ? static_cast<quint8>(own & 0x03) : quint8(1);
    TxRegisterMap::writeField(ctx, 31, 0x0C, static_cast<quint8>(type << 2));
}

void EncoderRegisterMap::filterByModeNumber(EncoderRegisterContext& ctx) const
{
    // A mode text that cannot be read counts as not 2 but also marks the read as failed. The page
    // context then does not store these writes as the filter's last good ones.
    const bool ruleA = ctx.itemUInt(kMode, 0).value_or(0) == 2;
    const int own = ctx.itemIndex(kFilter);
    const TxRadio::Filter regs =
        ruleA ? TxRadio::filterRuleA(own, ctx.itemFloat(kRate)) : TxRadio::filterRuleB(own);
    ctx.regSet(10, regs.r10);
    ctx.regSet(12, regs.r12);
    ctx.regSet(13, regs.r13);
}

std::optional<qint64> EncoderRegisterMap::roundedRatioWord(float value, float crystalMHz)
{
    // A crystal of 0 gives none, and the registers stay as they were.
    if (crystalMHz == 0.0f)
        return std::nullopt;
    const float quotient = value / crystalMHz;
    const float scaled = quotient * 16384.0f;
    return TxRadio::truncToInt64(static_cast<double>(scaled) + 0.5);
}
