/*
 * Computes the design-B radio register words from frequencies and rates and writes them through a
 * DesignBRegisterContext. synthesizerWord, deviationWord and band only return values; the set
 * functions write registers, often by read-modify-write. setPhaseStep and setSlotFilter take their
 * divider and decimation from registers 139 and 146, which setRxFilter writes, so their results
 * depend on it having run earlier. A float result that checkedTruncToInt64 or checkedTruncToInt32
 * rejects leaves its registers unchanged, and a zero divisor makes the function skip the rest with
 * a debug line.
 */
#include "designbradio.h"

#include "checkedtrunc.h"
#include "debugprint.h"
#include "designbregistercontext.h"
#include "utils.h"

#include <QPair>

namespace {

// Both tables ascend, and the searches take the first scaled entry that fits, so the order
// matters.
const float kTableA[8] = {11.15f, 13.6f, 19.5f, 21.3f, 29.3f, 36.4f, 44.33f, 48.5f};
const float kTableB[8] = {3.9f, 7.8f, 12.0f, 16.0f, 23.6f, 28.6f, 33.6f, 43.6f};

// Writes the low byte at first and the next byte at first + 1, dropping the higher bits: 0x12345
// writes 0x45, then 0x23.
void writeWord16(DesignBRegisterContext& ctx, quint8 first, qint64 value)
{
    ctx.regSet(first, static_cast<quint8>(value));
    ctx.regSet(static_cast<quint8>(first + 1), static_cast<quint8>(value >> 8));
}

// The first entry of table A whose scaled bandwidth fits the signal (deviation b, rate a,
// half-rate plus deviation e); 0 when none does.
int tableAIndex(double s, float b, float a, float e)
{
    // The deviation-to-rate ratio picks the window. Above 8 the scaled entry must lie between
    // 1.25e and 2.5e, above 4 between 1.1e and 2.5e, and otherwise between e and 1.5e. A result of
    // 0 cannot be told apart from a match of entry 0.
    const float r = b / a;
    const double ed = static_cast<double>(e);
    for (int j = 0; j < 8; ++j) {
        const float l = static_cast<float>(static_cast<double>(kTableA[j]) * s);
        const double ld = static_cast<double>(l);
        bool match = false;
        if (r > 8.0f)
            match = ld > 1.25 * ed && 2.5 * ed > ld;
        else if (r > 4.0f)
            match = ld > 1.1 * ed && 2.5 * ed > ld;
        else
            match = l > e && 1.5 * ed > ld;
        if (match)
            return j;
    }
    return 0;
}

struct TableBMatch
{
    int index = 0;
    bool found = false;
    float value = 0.0f; // the scaled entry that matched
};

// Returns the first scaled entry above the half rate; with s = 1 and h = 10, this is entry 2
// (12.0).
TableBMatch tableBIndex(double s, float h)
{
    for (int j = 0; j < 8; ++j) {
        const float n = static_cast<float>(static_cast<double>(kTableB[j]) * s);
        if (n > h)
            return {j, true, n};
    }
    return {};
}

// The sub-divider F - 1 whose divided clock fits the half rate h; nullopt when none of 2 to 16 does.
std::optional<int> subDivider(qint64 clock, float h)
{
    // Tries f from 2 to 16 and takes the first f whose p lies between h and 1.5h. With clock 2000
    // and h = 10, f = 2 gives 19.5, which is too large, and f = 3 gives about 12.99, so 2 is
    // returned.
    const double entry = static_cast<double>(kTableB[0]);
    const double hd = static_cast<double>(h);
    for (int f = 2; f <= 16; ++f) {
        const qint64 o = clock / f;
        const float p = static_cast<float>(static_cast<double>(static_cast<float>(o)) / 200.0 * entry);
        if (p > h && 1.5 * hd > static_cast<double>(p))
            return f - 1;
    }
    return std::nullopt;
}

void skipped(const char* what, double a, double b)
{
    debugPrintf("[DesignBRadio::%s] : inputs %g and %g give no value, registers kept\n", what, a, b);
}

} // namespace

// Scales the ratio by 2^22 and truncates. For example, 433 over 26 gives about 16.654 * 4194304,
// which is roughly 69.85 million.
std::optional<qint64> DesignBRadio::synthesizerWord(float megahertz, float crystalMegahertz)
{
    const float ratio = megahertz / crystalMegahertz;
    const float scaled = 4194304.0f * ratio;
    return checkedTruncToInt64(scaled);
}

// The thresholds are inclusive upper bounds, and the second value falls from 3 to 0 as f rises.
// For example, 315 gives {8, 2}, and anything above 560 gives {8, 0}.
QPair<quint8, quint8> DesignBRadio::band(float f)
{
    if (f <= 230.0f)
        return {0, 3};
    if (f <= 250.0f)
        return {8, 3};
    if (f <= 270.0f)
        return {15, 3};
    if (f <= 300.0f)
        return {0, 2};
    if (f <= 330.0f)
        return {8, 2};
    if (f <= 380.0f)
        return {15, 2};
    if (f <= 450.0f)
        return {0, 1};
    if (f <= 500.0f)
        return {8, 1};
    if (f <= 560.0f)
        return {15, 1};
    return {8, 0};
}

std::optional<qint64> DesignBRadio::deviationWord(float kilohertz, float crystalMegahertz)
{
    // Hz over crystal Hz, times 2^20, rounded. For 50 kHz at 26 MHz this is about 2016.49, which
    // rounds to 2016.
    const float hertz = kilohertz * 1000.0f;
    const float crystalKhz = crystalMegahertz * 1000.0f;
    const float crystalHz = crystalKhz * 1000.0f;
    const float ratio = hertz / crystalHz;
    const float scaled = ratio * 1048576.0f;
    return checkedTruncToInt64(static_cast<double>(scaled) + 0.5);
}

void DesignBRadio::setDataRateDivider(DesignBRegisterContext& ctx, int rate, int crystal)
{
    // The divider pair is reduced by the gcd. For rate 9600 and crystal 26000000: b = 153600 and g
    // = 3200, so v = 48 and u = 8125 - 48 = 8077.
    const qint32 b = static_cast<qint32>(16u * static_cast<quint32>(rate));
    const int g = gcd(crystal, b);
    // A zero gcd would divide by zero, so the registers stay as they are.
    if (g == 0) {
        skipped("setDataRateDivider", rate, crystal);
        return;
    }
    // In 64 bits, so that INT_MIN / -1 cannot trap.
    qint64 v = qint64(b) / g;
    qint64 u = qint64(crystal) / g - v;
    // Values above 1024 for v or above 65535 for u, including negative values that convert to
    // large unsigned numbers, fall back to v = 1 and u = crystal / b.
    if (static_cast<quint32>(v) > 1024u || static_cast<quint32>(u) > 65535u) {
        v = 1;
        u = qint64(crystal) / b; // b is not 0 here: with b = 0 the divisor is the crystal, v = 0, u = 1
    }
    // u goes to 130 and 131, the low byte of v to 132, and bits 8 and 9 of v into the low two bits
    // of 133.
    writeWord16(ctx, 130, u);
    ctx.regSet(132, static_cast<quint8>(v));
    ctx.writeField(133, 0x03, static_cast<quint8>((v >> 8) & 0x03));
}

void DesignBRadio::setRxFilter(DesignBRegisterContext& ctx, DesignBModel model, float a, float b, float c,
                               float x, bool mode2)
{
    // Rates below 50 use prescale 8 and code 4, and others use prescale 4 and code 2. Only bits 3
    // to 6 of 139 are kept, so bit 7, which setSlotFilter tests, is left clear.
    const bool slow = a < 50.0f;
    const float p = slow ? 8.0f : 4.0f;
    const float w = x / p;
    ctx.regSet(139, static_cast<quint8>((ctx.regGet(139) & 0x78) | (slow ? 4 : 2)));

    const float v1 = 325.0f / x;
    const float v2 = v1 * 1048576.0f;
    // Each word below is written only when its value truncates to an integer; otherwise the pair
    // keeps its old bytes.
    if (const std::optional<qint64> v = checkedTruncToInt64(v2))
        writeWord16(ctx, 141, *v);
    if (const std::optional<qint64> cw =
            checkedTruncToInt64(2042.0352248333654 / static_cast<double>(w) * 4096.0 + 0.5))
        writeWord16(ctx, 143, *cw);

    const float h = 0.5f * a;
    const float e = h + b;
    // Mode2 uses 20 plus the half rate. Rates above 5 with c below 10 use the half rate plus the
    // deviation, and every other case also adds c.
    float bandwidth = 0.0f;
    if (mode2)
        bandwidth = 20.0f + h;
    else if (a > 5.0f && c < 10.0f)
        bandwidth = e;
    else
        bandwidth = c + e;
    const double xd = static_cast<double>(bandwidth);
    const double ad = static_cast<double>(a);
    int t = 4;
    quint8 decimation = 129;
    // The bandwidth and the rate must both fall under a threshold, and the first pair that fits
    // sets t. setPhaseStep decodes each code back to t; for example, 203 gives (3+1) * (1+1) * 2 *
    // 2 = 32.
    if (xd < 20.604 && ad < 20.604) {
        t = 32;
        decimation = 203;
    } else if (xd < 41.412 && ad < 41.412) {
        t = 16;
        decimation = 201;
    } else if (xd < 83.824 && ad < 83.824) {
        t = 8;
        decimation = 193;
    }
    ctx.regSet(146, decimation);

    const float hq = w / static_cast<float>(t);
    const std::optional<qint64> hOpt = checkedTruncToInt64(hq);
    // A clock that truncates to 0 would make later divisions by hClock fail, so the rest is
    // skipped. Registers 139, 141 to 144 and 146 are already written at this point.
    if (!hOpt || *hOpt == 0) {
        skipped("setRxFilter", double(a), double(x));
        return;
    }
    const qint64 hClock = *hOpt;
    const double s = static_cast<double>(static_cast<float>(hClock)) / 200.0;

    const int ia = tableAIndex(s, b, a, e);
    const TableBMatch ib = tableBIndex(s, h);
    // The WZ510 in mode2 fixes the low nibble to 0xC and leaves out the table A index. Otherwise
    // that index fills bits 0 to 2 above 0x88.
    if (model == DesignBModel::WZ510 && mode2)
        ctx.regSet(147, static_cast<quint8>(0x8C | (ib.index << 4)));
    else
        ctx.regSet(147, static_cast<quint8>(0x88 | (ib.index << 4) | ia));
    ctx.regSet(145, 32);

    qint64 o = hClock;
    // Only a table B match at entry 0, for rates below 2, whose entry exceeds twice the half rate,
    // divides the clock further. Without a fitting sub-divider, gv is 16 and the clock is divided
    // by 16.
    if (ib.found && ib.index == 0 && a < 2.0f && ib.value > 2.0f * h) {
        const std::optional<int> g = subDivider(hClock, h);
        const int gv = g ? *g : 16;
        o = hClock / (gv + 1 > 16 ? 16 : gv + 1);
        ctx.regSet(145, static_cast<quint8>((ctx.regGet(145) & 0xE0) | 0x10 | gv));
    }

    // A span above 360 writes 2 into the low two bits of 177, above 180 writes 1, and anything
    // else writes 0.
    const float span = mode2 ? 40.0f + a : (b + b) + a;
    ctx.writeField(177, 0x03, span > 360.0f ? 2 : (span > 180.0f ? 1 : 0));

    const float perBit = static_cast<float>(o) / a;
    if (const std::optional<qint64> r161 = checkedTruncToInt64(static_cast<double>(perBit) + 0.5))
        ctx.regSet(161, static_cast<quint8>(*r161));

    // k is the deviation times 4π times 1024 over the clock, rounded. Registers 164 and 165 get
    // k/2, and 168 and 169 get k. Registers 166 and 167 get -k with its high byte lowered by one
    // and cut to 5 bits, so k = 300 writes 0xD4 and 0x1D.
    if (const std::optional<qint64> kOpt = checkedTruncToInt64(
            static_cast<double>(b) * 12.566370614359172 * 1024.0 / static_cast<double>(hClock) + 0.5)) {
        const qint64 k = *kOpt;
        writeWord16(ctx, 164, k / 2);
        const qint64 minus = -k;
        ctx.regSet(166, static_cast<quint8>(minus));
        const qint8 high = static_cast<qint8>(static_cast<quint8>(minus >> 8));
        ctx.regSet(167, static_cast<quint8>((high - 1) & 0x1F));
        writeWord16(ctx, 168, k);
    }

    const float ratio = x / a;
    if (const std::optional<qint64> r = checkedTruncToInt64(ratio))
        writeWord16(ctx, 175, *r);

    // The prescaler search below runs only for the WZ510 in mode2.
    if (model != DesignBModel::WZ510 || !mode2)
        return;
    const float y = 32.0f / a;
    float best = 10000.0f;
    int nL = 0;
    int nK = 0;
    const int prescale[3] = {16, 32, 64};
    // Tries 16, 32 and 64, each shifted left by 3 to 10, and keeps the smallest quotient by w that
    // exceeds 32 / a; ties keep the first. If none exceeds it, nL and nK stay 0.
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 8; ++l) {
            const float r = static_cast<float>(prescale[k] << (l + 3)) / w;
            if (r > y && r - y < best) {
                best = r - y;
                nL = l;
                nK = k;
            }
        }
    }
    // Prescale index 0 maps to code 1, index 1 to 3 and index 2 to 4.
    const int code = nK != 0 ? nK + 2 : 1;
    // Rates of 30 and above ignore the search and write the fixed low bits 0x39 into 182 and 1
    // into 184.
    if (a >= 30.0f) {
        ctx.regSet(182, static_cast<quint8>((ctx.regGet(182) & 0xC0) | 0x39));
        ctx.regSet(184, static_cast<quint8>((ctx.regGet(184) & 0xF1) | 1));
    } else {
        ctx.regSet(182, static_cast<quint8>((ctx.regGet(182) & 0xC0) | 0x38 | code));
        ctx.regSet(184, static_cast<quint8>((ctx.regGet(184) & 0xF1) | nL));
    }
}

void DesignBRadio::setPhaseStep(DesignBRegisterContext& ctx, float step, float b, float c)
{
    const quint8 q = ctx.regGet(146);
    // These are the divider that setRxFilter puts in the low three bits of 139 and the decimation
    // code it writes to 146.
    const int divider = ctx.regGet(139) & 0x07;
    if (divider == 0) {
        skipped("setPhaseStep", double(b), double(c));
        return;
    }
    const float clock = c / static_cast<float>(divider);
    // e multiplies the two 3-bit fields of 146, each plus one, and d doubles e for each of bits 6
    // and 7 that is set. For example, 201 gives e = 4 and d = 16.
    const int e = ((q & 7) + 1) * (((q >> 3) & 7) + 1);
    const int d = e * (((q >> 6) & 1) + 1) * (((q >> 7) & 1) + 1);
    const float dq = clock / static_cast<float>(d);
    const std::optional<qint64> dOpt = checkedTruncToInt64(dq);
    if (!dOpt || *dOpt == 0) {
        skipped("setPhaseStep", double(b), double(c));
        return;
    }
    // Registers 151 and 152 get 2 * step * π * 4096 / d rounded. Register 153 and the low two bits
    // of 154 get the clock per bit rounded, and the low six bits of 149 get 64 / e.
    const float twice = step + step;
    if (const std::optional<qint64> f = checkedTruncToInt64(static_cast<double>(twice) * 3.1415926535897931 *
                                                                4096.0 / static_cast<double>(*dOpt) +
                                                            0.5))
        writeWord16(ctx, 151, *f);
    const float perBit = static_cast<float>(*dOpt) / b;
    if (const std::optional<qint64> g = checkedTruncToInt64(static_cast<double>(perBit) + 0.5)) {
        ctx.regSet(153, static_cast<quint8>(*g));
        ctx.writeField(154, 0x03, static_cast<quint8>((*g >> 8) & 0x03));
    }
    ctx.writeField(149, 0x3F, static_cast<quint8>(64 / e));
}

void DesignBRadio::setSlotFilter(DesignBRegisterContext& ctx, int slot, float x)
{
    // Slots outside 1 to 3 write nothing.
    if (slot < 1 || slot > 3)
        return;
    // The radio values come from the items themselves; the item rate is multiplied by 1000 before
    // use.
    const float a = ctx.itemFloat(0x0101) * 1000.0f;
    const float b = ctx.itemFloat(0x0104);
    const int m = ctx.itemIndex(0x0102);
    const int k = ctx.itemInt(0x010A, 0);

    // The slot word is the scaled item rate over the slot rate, truncated to 32 bits.
    const float ratio = a / x;
    const std::optional<qint32> sOpt = checkedTruncToInt32(ratio);

    const float h = 0.5f * x;
    const float e = h + b;
    float bandwidth = 0.0f;
    if (m == 2) {
        bandwidth = 20.0f + h;
    } else {
        const float product = static_cast<float>(k) * a;
        const float d = product / 1000.0f;
        bandwidth = (x > 5.0f && d < 10.0f) ? e : d + e;
    }
    const double xd = static_cast<double>(bandwidth);
    const double rd = static_cast<double>(x);
    int code = 2;
    int n = 1;
    // Any of the three lower threshold pairs, or the next wider pair, gives code 3 and n = 2; only
    // wider signals keep code 2 and n = 1.
    if ((xd < 20.604 && rd < 20.604) || (xd < 41.412 && rd < 41.412) || (xd < 83.824 && rd < 83.824)) {
        code = 3;
        n = 2;
    } else if (xd < 167.648 && rd < 165.648) {
        code = 3;
        n = 2;
    }

    const quint8 r139 = ctx.regGet(139);
    const int divider = r139 & 0x07;
    const quint8 q = ctx.regGet(146);
    // Uses the same field decoding of 146 as setPhaseStep, times 2n.
    const int div = ((q & 7) + 1) * (((q >> 3) & 7) + 1) * n * 2;
    std::optional<qint64> tOpt;
    if (divider != 0) {
        // While bit 7 of 139 is clear, as setRxFilter's write leaves it, the clock is halved.
        float clock = a / static_cast<float>(divider);
        if (!(r139 & 0x80))
            clock = clock * 0.5f;
        const float tq = clock / static_cast<float>(div);
        tOpt = checkedTruncToInt64(tq);
    }
    // If either word is missing, nothing is written, since no register has been touched yet.
    if (!sOpt || !tOpt) {
        skipped("setSlotFilter", double(slot), double(x));
        return;
    }
    const qint64 tClock = *tOpt;
    const double s = static_cast<double>(static_cast<float>(tClock)) / 200.0;

    // Table A: a match of entry 0 leaves the code as it is, so the index is ORed unconditionally.
    code |= tableAIndex(s, b, x, e) << 2;
    int sub = 0;
    const TableBMatch ib = tableBIndex(s, h);
    // Table B entries from 1 go into bits 5 to 7 of the code. A match of entry 0 for slot rates
    // below 2, whose entry exceeds twice the half rate, picks a sub-divider instead, or 0 when
    // none fits.
    if (ib.found && ib.index >= 1) {
        code |= ib.index << 5;
    } else if (ib.found && x < 2.0f && ib.value > 2.0f * h) {
        sub = subDivider(tClock, h).value_or(0);
    }

    // Only the low 16 bits of the ratio are kept.
    const quint16 sv = static_cast<quint16>(*sOpt);
    // Each slot has its own word pair at 155, 157 or 159 and its own code register from 212 to
    // 214. Slots 1 and 2 set bit 4 or 5 of 216 and put the sub-divider in the low or high nibble
    // of 215. Slot 3 writes 0x40 and its sub-divider into 216 itself.
    switch (slot) {
    case 1:
        writeWord16(ctx, 155, sv);
        ctx.regSet(212, static_cast<quint8>(code));
        ctx.writeFlag(216, 4, true);
        ctx.writeField(215, 0x0F, static_cast<quint8>(sub));
        break;
    case 2:
        writeWord16(ctx, 157, sv);
        ctx.regSet(213, static_cast<quint8>(code));
        ctx.writeFlag(216, 5, true);
        ctx.writeField(215, 0xF0, static_cast<quint8>(sub << 4));
        break;
    default:
        writeWord16(ctx, 159, sv);
        ctx.regSet(214, static_cast<quint8>(code));
        ctx.writeField(216, 0x4F, static_cast<quint8>(0x40 | sub));
        break;
    }
}
