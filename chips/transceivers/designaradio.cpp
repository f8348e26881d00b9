/*
 * Converts radio settings (frequency, crystal, deviation, data rate) into register words, and
 * writes the receiver's divider and channel-filter registers into a register context. The word
 * functions scale in float and return no value when checkedTrunc gives none. The two set functions
 * read current bits of registers 48 and 45 through the context, so those bits must already hold
 * their configured values. Where no divider can be formed, they log a line and leave the registers
 * alone. The anonymous-namespace helpers map the rate and the filter sum to table rows.
 */
#include "designaradio.h"

#include "checkedtrunc.h"
#include "debugprint.h"
#include "rationalapprox.h"
#include "trxregistercontext.h"
#include "utils.h"

#include <cmath>

std::optional<qint64> DesignARadio::rfWord(float megahertz)
{
    // Scaling by a power of two is exact: 868 MHz gives 910163968 (0x36400000).
    const float scaled = megahertz * 1048576.0f;
    return checkedTruncToInt64(scaled);
}

quint8 DesignARadio::rfBand(float megahertz)
{
    // Ranges are inclusive and tried in this order; anything outside them, such as 250–267,
    // 350–800 or below 200, gets code 1.
    if (megahertz >= 800.0f && megahertz <= 1000.0f)
        return 0x0;
    if (megahertz >= 267.0f && megahertz <= 350.0f)
        return 0x2;
    if (megahertz >= 200.0f && megahertz <= 250.0f)
        return 0x3;
    return 0x1;
}

std::optional<qint64> DesignARadio::crystalWord(float megahertz)
{
    // 26 MHz gives 436207616 (0x1A000000).
    const float scaled = megahertz * 16777216.0f;
    return checkedTruncToInt64(scaled);
}

std::optional<qint64> DesignARadio::deviationWord(float kilohertz)
{
    // 20 kHz gives 81.92, plus 0.5 is 82.42, truncated to 82.
    const float product = kilohertz * 4096.0f;
    const float quotient = product / 1000.0f;
    return checkedTruncToInt64(static_cast<double>(quotient) + 0.5);
}

void DesignARadio::setRxDataRate(TrxRegisterContext& ctx, float rateKbps, float crystalKhz)
{
    // Bit 6 of register 48 selects a multiplier of 20 instead of 16.
    const int k = (ctx.regGet(48) & 0x40) ? 20 : 16;
    const float kr = rateKbps * static_cast<float>(k);
    const std::optional<qint32> xi = checkedTruncToInt32(crystalKhz);
    const std::optional<qint32> ki = checkedTruncToInt32(kr);
    if (!xi || !ki) {
        debugPrintf("[DesignARadio::setRxDataRate] : rate %g kbps, crystal %g kHz give no divider\n",
                    double(rateKbps), double(crystalKhz));
        return;
    }
    // The divider pair comes from the gcd: v = kr/g and u = crystal/g − v. For 10 kbps, multiplier
    // 16 and 26000 kHz: kr = 160, g = 80, v = 2 and u = 325 − 2 = 323.
    const int g = gcd(*xi, *ki);
    if (g == 0) {
        debugPrintf("[DesignARadio::setRxDataRate] : rate %g kbps, crystal %g kHz give no divider\n",
                    double(rateKbps), double(crystalKhz));
        return;
    }
    const float gf = static_cast<float>(g);
    const float vf = kr / gf;
    std::optional<qint64> v = checkedTruncToInt64(vf);
    std::optional<qint64> u;
    if (v) {
        const float uf = crystalKhz / gf - static_cast<float>(*v);
        u = checkedTruncToInt64(uf);
    }
    quint8 high = 0;
    // The pair is kept only when v ≤ 1024 and u ≤ 65535; v's bits 9:8 then go to register 48 bits
    // 5:4, and in the fallback they are 0.
    if (v && u && *v <= 1024 && *u <= 65535) {
        high = static_cast<quint8>(((*v >> 8) & 0x3) << 4);
    } else {
        // The fallback rounds the whole ratio (not the ratio minus 1).
        const float ratio = static_cast<float>(*xi) / kr;
        v = 1;
        u = checkedTruncToInt64(static_cast<double>(ratio) + 0.5);
        if (!u) {
            debugPrintf("[DesignARadio::setRxDataRate] : rate %g kbps, crystal %g kHz give no divider\n",
                        double(rateKbps), double(crystalKhz));
            return;
        }
    }
    ctx.writeField(48, 0x30, high);
    // Register 50 holds only v's low byte; 51 and 52 hold u high byte then low byte.
    ctx.regSet(50, static_cast<quint8>(*v & 0xFF));
    ctx.regSet(51, static_cast<quint8>((*u >> 8) & 0xFF));
    ctx.regSet(52, static_cast<quint8>(*u & 0xFF));
}

namespace {

struct FilterStep
{
    int n;
    quint8 r53;
};

// Tried in order on s = 2·deviation + rate, the two narrowest steps also need a slow rate. For
// example, s = 20 at 8 kbps skips the first and takes {24, 0xCA}.
FilterStep filterStep(float s, float rate)
{
    if (s < 23.0f && rate < 5.0f)
        return {60, 0xD4};
    if (s < 56.0f && rate < 10.0f)
        return {24, 0xCA};
    if (s < 112.0f)
        return {12, 0xC2};
    if (s < 168.0f)
        return {8, 0xC1};
    if (s < 330.0f)
        return {4, 0xC0};
    return {2, 0x80};
}

struct Band
{
    quint8 r114, r18, r20;
};

// Exactly 2 kbps still takes the second row, while 10, 20 and 150 each start the next row.
Band rateBand(float rate)
{
    if (rate < 1.0f)
        return {0x21, 0x0B, 0xB8};
    if (rate <= 2.0f)
        return {0x21, 0x01, 0x18};
    if (rate < 10.0f)
        return {0x41, 0x01, 0x18};
    if (rate < 20.0f)
        return {0x61, 0x01, 0x18};
    if (rate < 150.0f)
        return {0x81, 0x00, 0x08};
    return {0xC1, 0x00, 0x08};
}

} // namespace

void DesignARadio::setRxBandwidth(TrxRegisterContext& ctx, float rateKbps, float deviationKhz, float crystalKhz)
{
    ctx.writeField(88, 0x01, 0x00);
    ctx.writeField(28, 0x0F, 0x05);

    const float x10 = crystalKhz / 10.0f;
    // Bit 4 of register 45 divides a tenth of the crystal by 8 instead of 4. For example, 26000
    // kHz gives 650 (0x28A): bits 9:8 = 2 go to register 45 and 0x8A to register 46.
    const float decimated = (ctx.regGet(45) & 0x10) ? x10 / 8.0f : x10 / 4.0f;
    const std::optional<qint64> d = checkedTruncToInt64(decimated);
    if (d) {
        ctx.writeField(45, 0x03, static_cast<quint8>((*d >> 8) & 0x3));
        ctx.regSet(46, static_cast<quint8>(*d & 0xFF));
    } else {
        debugPrintf("[DesignARadio::setRxBandwidth] : crystal %g kHz gives no decimation\n", double(crystalKhz));
    }

    const float s = (deviationKhz + deviationKhz) + rateKbps;
    const FilterStep step = filterStep(s, rateKbps);
    ctx.regSet(53, step.r53);

    static const struct
    {
        int ratio;
        quint8 code;
    } kRatios[] = {{24, 0x08}, {20, 0x2C}, {16, 0x50}, {12, 0x74}, {10, 0x98}, {8, 0xBC}};
    // q is (s / 0.22) / rate, computed in double and stored as float. The closest ratio wins and
    // ties keep the earlier row: s = 60 at 10 kbps gives q ≈ 27.27, so 24 (code 0x08) is chosen.
    const float q = static_cast<float>((static_cast<double>(s) / 0.22) / static_cast<double>(rateKbps));
    int best = 0;
    float bestError = std::fabs(static_cast<float>(kRatios[0].ratio) - q);
    for (int i = 1; i < 6; ++i) {
        const float e = std::fabs(static_cast<float>(kRatios[i].ratio) - q);
        if (e < bestError) {
            bestError = e;
            best = i;
        }
    }
    ctx.writeField(57, 0xFC, kRatios[best].code);

    const float t = static_cast<float>(kRatios[best].ratio) * rateKbps;
    const float c = x10 / static_cast<float>(step.n);
    unsigned int p1 = 0, p2 = 0;
    int r1 = 0, r2 = 0;
    long long n = 1024;
    int flag = 0;
    // The larger of t and c decides which quotients rationalApproxChecked splits into p and r, and
    // a larger t sets flag bit 3 of register 62. n stays 1024 unless both t and c are positive.
    if (t > c) {
        rationalApproxChecked(crystalKhz, t, &p1, &r1);
        rationalApproxChecked(t, c, &p2, &r2);
        if (t > 0.0f && c > 0.0f)
            n = static_cast<long long>(std::trunc(1024.0 / (static_cast<double>(p2) + static_cast<double>(r2))));
        flag = 1;
    } else {
        rationalApproxChecked(crystalKhz, c, &p1, &r1);
        rationalApproxChecked(c, t, &p2, &r2);
        if (t > 0.0f && c > 0.0f)
            n = static_cast<long long>(std::trunc(1024.0 / static_cast<double>(p2)));
    }
    ctx.regSet(60, static_cast<quint8>((r2 >> 8) & 0xFF));
    ctx.regSet(61, static_cast<quint8>(r2 & 0xFF));
    // Register 62 packs p1 bits 9:6 into bits 7:4, the flag into bit 3 and n bits 10:8 into bits
    // 2:0; register 64 packs p2 bits 9:8 above p1 bits 5:0.
    ctx.regSet(62, static_cast<quint8>((((p1 >> 6) & 0xF) << 4) | (flag << 3) | ((n >> 8) & 0x7)));
    ctx.regSet(63, static_cast<quint8>(n & 0xFF));
    ctx.regSet(64, static_cast<quint8>((((p2 >> 8) & 0x3) << 6) | (p1 & 0x3F)));
    ctx.regSet(65, static_cast<quint8>(p2 & 0xFF));
    ctx.regSet(66, static_cast<quint8>((r1 >> 8) & 0xFF));
    ctx.regSet(67, static_cast<quint8>(r1 & 0xFF));

    const Band band = rateBand(rateKbps);
    ctx.regSet(114, band.r114);
    ctx.regSet(18, band.r18);
    ctx.regSet(20, band.r20);

    ctx.regSet(40, 0x50);
    ctx.regSet(89, 0x00);
    ctx.regSet(92, 0xFF);
    ctx.regSet(54, 0x74);
}
