/*
 * Implements the float-exact radio arithmetic for the transmitter register map. Range-checked
 * truncations guard every float-to-integer step, and the word functions chain scaling, truncation
 * and masking into the register layout.
 */
#include "txradio.h"

#include "utils.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
// 2^31 and 2^63 are exact in float and double; the truncated value must lie strictly below them.
constexpr float kTwo31f = 2147483648.0f;
constexpr float kTwo63f = 9223372036854775808.0f;
constexpr double kTwo63d = 9223372036854775808.0;
} // namespace

std::optional<qint32> TxRadio::truncToInt32(float value)
{
    // NaN and infinity are rejected first. -2^31 itself fits and passes, and 2^31 is the first
    // value rejected.
    if (!std::isfinite(value) || value >= kTwo31f || value < -kTwo31f)
        return std::nullopt;
    return static_cast<qint32>(value);
}

std::optional<qint64> TxRadio::truncToInt64(float value)
{
    if (!std::isfinite(value) || value >= kTwo63f || value < -kTwo63f)
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<qint64> TxRadio::truncToInt64(double value)
{
    if (!std::isfinite(value) || value >= kTwo63d || value < -kTwo63d)
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<qint32> TxRadio::hertz(float megahertz)
{
    float hz = megahertz * 1000.0f;
    hz = hz * 1000.0f;
    return truncToInt32(hz);
}

std::optional<qint32> TxRadio::thousandths(float value)
{
    const float scaled = value * 1000.0f;
    return truncToInt32(scaled);
}

quint32 TxRadio::bandCode(quint32 megahertz)
{
    if (megahertz >= 800 && megahertz <= 1000)
        return 0;
    if (megahertz >= 267 && megahertz <= 350)
        return 2;
    if (megahertz >= 200 && megahertz <= 250)
        return 3;
    // For example, 868 gives 0, 315 gives 2 and 433 gives 1; anything outside the three ranges, 0
    // included, gives 1.
    return 1;
}

std::optional<quint32> TxRadio::rfWord(float rfMHz, float crystalMHz)
{
    float rfHz = rfMHz * 1000.0f;
    rfHz = rfHz * 1000.0f;
    const std::optional<qint64> f = truncToInt64(rfHz);
    const std::optional<qint32> x = hertz(crystalMHz);
    if (!f || !x || *x == 0)
        return std::nullopt;
    // Only the low 32 bits of the RF frequency take part, as an unsigned number of hertz.
    const quint32 F = static_cast<quint32>(*f);
    const float quotient = static_cast<float>(F) / static_cast<float>(*x);
    const float scaled = quotient * 4194304.0f;
    const std::optional<qint64> k = truncToInt64(scaled);
    if (!k)
        return std::nullopt;
    const quint32 word = static_cast<quint32>(*k);
    // For example, RF and crystal both at 26 MHz give a quotient of 1, k = 0x400000 and band code
    // 1, so the word is 0x40400000. The 30-bit mask keeps k clear of the band code bits.
    return (word & 0x3FFFFFFFu) | (bandCode(F / 1000000u) << 30);
}

std::optional<TxRadio::Divider> TxRadio::divider(qint32 r, int m, qint32 w)
{
    // B overflows 32 bits only for absurd typed rates; the divider is then left as preset.
    const qint64 wideB = static_cast<qint64>(r) * m * 16;
    if (wideB > std::numeric_limits<qint32>::max() || wideB < std::numeric_limits<qint32>::min())
        return std::nullopt;
    const qint32 B = static_cast<qint32>(wideB);
    const qint64 g = gcd(w, B);
    if (g == 0)
        return std::nullopt;
    // With r = 10000, m = 12 and w = 26,000,000, B is 1,920,000; with a gcd of 80,000 that gives v
    // = 24 and u = 325 − 24 = 301, both within their fields.
    Divider div;
    div.v = B / g;
    const qint64 d = w / g - div.v;
    div.u = std::llabs(static_cast<qint64>(std::trunc(static_cast<double>(d) + 0.5)));
    if (div.v > 1024 || div.u > 65535) {
        // A zero B would divide by zero in the fallback below.
        if (B == 0)
            return std::nullopt;
        // Rounds the integer quotient, not w / B itself: kept as the chip's calculator does it.
        div.v = 1;
        div.u = static_cast<qint64>(std::trunc(static_cast<double>(w / B) + 0.5));
    }
    return div;
}

std::optional<qint64> TxRadio::deviationWord(float kHz, float crystalMHz)
{
    const std::optional<qint32> a = thousandths(kHz);
    const std::optional<qint32> w = hertz(crystalMHz);
    if (!a || !w || *w == 0)
        return std::nullopt;
    const float quotient = static_cast<float>(*a) / static_cast<float>(*w);
    const float scaled = quotient * 1048576.0f;
    // For example, 35 kHz at 26 MHz: a = 35000, and the quotient times 1048576 is about 1411.55;
    // adding 0.5 and truncating gives 1412.
    return truncToInt64(static_cast<double>(scaled) + 0.5);
}

std::optional<qint64> TxRadio::ratioWord(float value, float crystalMHz)
{
    if (crystalMHz == 0.0f)
        return std::nullopt;
    const float quotient = value / crystalMHz;
    const float scaled = quotient * 16384.0f;
    // For example, a value of 1 at a crystal of 26 scales to about 630.15, which truncates to 630.
    return truncToInt64(scaled);
}

TxRadio::Filter TxRadio::filterRuleA(int index, float kbps)
{
    Filter filter;
    filter.r10 = 16;
    // Any index other than 1 ignores the rate. Index 1 picks r12 by rate band: for example, 4.8
    // kbps gives r12 = 49 and r13 = 17.
    if (index != 1) {
        filter.r12 = 49;
        filter.r13 = 255;
    } else if (kbps >= 40.0f) {
        filter.r12 = 17;
        filter.r13 = 51;
    } else {
        filter.r13 = 17;
        if (kbps >= 10.0f)
            filter.r12 = 17;
        else if (kbps >= 6.0f)
            filter.r12 = 33;
        else if (kbps >= 2.0f)
            filter.r12 = 49;
        else
            filter.r12 = 113;
    }
    return filter;
}

TxRadio::Filter TxRadio::filterRuleB(int index)
{
    Filter filter;
    filter.r10 = 112;
    filter.r12 = index != 0 ? 113 : 112;
    filter.r13 = 17;
    return filter;
}
