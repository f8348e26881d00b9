/*
 * Computes receiver register values from item floats: synthesizer words, rate tables and words,
 * slicer nibbles, timer steps and words, the wake-on-radio and UART words, the sync word and the
 * pin codes. Each function depends only on its arguments and uses TxRadio's conversions. A failed
 * conversion or a zero divisor yields nothing instead of a value.
 */
#include "rxradio.h"

#include "txradio.h"
#include "utils.h"

#include <cmath>

std::optional<RxRadio::Synthesizer> RxRadio::synthesizer(float rfMHz, float crystalMHz, quint32 ifHz)
{
    const std::optional<qint32> crystalHz = TxRadio::hertz(crystalMHz);
    // The two multiplications by 1000 stay separate float steps, and each result is rounded to
    // float.
    float rfHz = rfMHz * 1000.0f;
    rfHz = rfHz * 1000.0f;
    const std::optional<qint64> rf = TxRadio::truncToInt64(rfHz);
    if (!crystalHz || !rf)
        return std::nullopt;
    Synthesizer synth;
    synth.highBand = rfMHz > 600.0f;
    // Above 600 MHz the reference is the crystal itself, below that it is half the crystal. A
    // reference of 0 becomes 1 so that the division stays defined.
    qint32 reference = synth.highBand ? *crystalHz : *crystalHz / 2;
    if (reference == 0)
        reference = 1;
    // Only the low 32 bits of the frequency take part, as an unsigned number of hertz.
    const quint32 l = static_cast<quint32>(*rf) + ifHz;
    synth.k = l / static_cast<quint32>(reference);
    const float quotient = static_cast<float>(l) / static_cast<float>(reference);
    const float fraction = quotient - static_cast<float>(synth.k);
    const float scaled = fraction * 131072.0f;
    // The fraction is scaled to 17 bits and rounded to the nearest value by adding 0.5 in double
    // before truncating.
    const std::optional<qint64> n = TxRadio::truncToInt64(static_cast<double>(scaled) + 0.5);
    if (!n)
        return std::nullopt;
    synth.n = static_cast<quint32>(*n);
    return synth;
}

// Each bound is exclusive: 3 kbps already falls in the {128, 4} row, and 20 kbps falls in {16, 1}.
RxRadio::RateRow RxRadio::rateRow(float kbps)
{
    if (kbps < 3.0f)
        return {256, 5};
    if (kbps < 5.0f)
        return {128, 4};
    if (kbps < 10.0f)
        return {64, 3};
    if (kbps < 20.0f)
        return {32, 2};
    return {16, 1};
}

std::optional<qint64> RxRadio::rateWord(float crystalMHz, int divider, float kbps, bool eighth)
{
    const std::optional<qint32> kHz = TxRadio::thousandths(crystalMHz);
    if (!kHz || divider == 0)
        return std::nullopt;
    // The integer division drops the remainder before the float division by the rate. Example:
    // 26000 / 16 = 1625, and 1625 over 20 kbps is 81.25, which becomes 81.
    float word = static_cast<float>(*kHz / divider) / kbps;
    if (eighth)
        word = word * 0.125f;
    return TxRadio::truncToInt64(word);
}

RxRadio::Band RxRadio::band(float kbps)
{
    // reg23, reg15, reg9, reg19, reg18, reg17, reg16, divider, eighth
    if (kbps < 2.0f)
        return {2, 0, 3, 6, 3, 82, 200, 64, true};
    if (kbps < 10.0f)
        return {1, 3, 3, 6, 3, 82, 200, 64, false};
    if (kbps < 30.0f)
        return {1, 3, 2, 3, 0, 105, 246, 32, false};
    if (kbps < 60.0f)
        return {1, 3, 1, 1, 0, 13, 59, 16, false};
    if (kbps < 120.0f)
        return {1, 3, 0, 0, 0, 1, 153, 8, false};
    if (kbps < 200.0f)
        return {1, 1, 0, 0, 0, 2, 203, 8, false};
    return {1, 0, 0, 0, 0, 2, 203, 8, false};
}

std::optional<RxRadio::NibbleSplit> RxRadio::nibbleSplit(int v, int c, float kbps, float crystalMHz)
{
    const std::optional<qint32> kHz = TxRadio::thousandths(crystalMHz);
    if (!kHz || c < 0 || c > 7)
        return std::nullopt;
    // The value v becomes bits at the given rate. Those bits are multiplied by the crystal kHz
    // over 8·2^c and divided by 256. Example: v = 4, 10 kbps, 26000 kHz and c = 1 give 3.2 · 1625
    // / 256 = 20.3125. At k = 8 that truncates to 2, so e = 7 and u = 2.
    const float bits = static_cast<float>(static_cast<qint64>(v) * 8) / kbps;
    const float clock = static_cast<float>(*kHz / (8 << c));
    float total = bits * clock;
    total = total * 0.00390625f;
    if (!std::isfinite(total))
        return std::nullopt;
    for (int k = 8; k <= 16; ++k) {
        const std::optional<qint64> u = TxRadio::truncToInt64(total / static_cast<float>(k));
        if (!u)
            return std::nullopt;
        if (*u >= 2 && *u <= 15)
            return NibbleSplit{k - 1, *u};
    }
    // When no k from 8 to 16 fits, e is 15 and u is total / 16, which can exceed 15.
    const std::optional<qint64> u = TxRadio::truncToInt64(total / 16.0f);
    if (!u)
        return std::nullopt;
    return NibbleSplit{15, *u};
}

namespace {
float timerUnit(int step)
{
    // Step d has a unit of 2^d / 32: step 0 is 0.03125 and step 5 is 1.
    return 0.03125f * static_cast<float>(1 << step);
}
} // namespace

int RxRadio::timerStep(const QVector<float>& values, int fallbackStart)
{
    // The finest step wins if its unit and 65535-unit ceiling hold every value. An empty list fits
    // at step 0, so values.first() below is reached only when there are values.
    for (int j = 0; j < 16; ++j) {
        const float unit = timerUnit(j);
        const float longest = unit * 65535.0f;
        bool fits = true;
        for (float x : values)
            fits = fits && unit <= x && x <= longest;
        if (fits)
            return j;
    }
    // No step holds every value: take the coarsest step that still leaves at most 10 % of the
    // smallest value over.
    float w = values.first();
    for (float x : values)
        w = qMin(w, x);
    // Scans upward and keeps the last step whose remainder of w is at most 10 %. It stops at the
    // first step that leaves more. Example: w = 0.05 leaves 37.5 % at step 0, so fallbackStart is
    // returned.
    int d = fallbackStart;
    for (int i = 0; i < 16; ++i) {
        const float unit = timerUnit(i);
        const std::optional<qint64> whole = TxRadio::truncToInt64(w / unit);
        if (!whole)
            break;
        const float covered = static_cast<float>(*whole) * unit;
        const float rest = (w - covered) / w * 100.0f;
        if (rest > 10.0f)
            break;
        d = i;
    }
    return d;
}

std::optional<quint16> RxRadio::timerWord(float value, int step)
{
    // Example: a value of 10 at step 2 gives 10 · 32 / 4 − 1 = 79.
    float n = value * 32.0f;
    n = n / static_cast<float>(1 << step);
    n = n - 1.0f;
    const std::optional<qint64> word = TxRadio::truncToInt64(n);
    if (!word)
        return std::nullopt;
    if (*word < 0 || *word > 0xFFFF)
        return quint16(0xFFFF);
    return static_cast<quint16>(*word);
}

std::optional<qint64> RxRadio::worRateWord(float crystalMHz, float kbps)
{
    // Each step is a float step. Example: 26 MHz at 5 kbps gives 812.5, then 162.5, then 81.25,
    // which becomes 81.
    float word = crystalMHz * 1000.0f;
    word = word * 0.03125f;
    word = word / kbps;
    word = word * 0.5f;
    return TxRadio::truncToInt64(word);
}

std::optional<qint64> RxRadio::uartDivider(float crystalMHz, int baud)
{
    const std::optional<qint32> hz = TxRadio::hertz(crystalMHz);
    if (!hz || baud == 0)
        return std::nullopt;
    // Adding half a million hertz before the division rounds the divider. Example: 26 000 000 Hz
    // at 9600 baud gives 26 500 000 / 9600 − 1 ≈ 2759.4, which becomes 2759.
    return TxRadio::truncToInt64((static_cast<double>(*hz) + 500000.0) / static_cast<double>(baud) - 1.0);
}

quint32 RxRadio::syncWord(quint32 value, bool lsbFirst)
{
    return lsbFirst ? reverseBitsPerByte(value) : value;
}

std::optional<int> RxRadio::firstPinCode(int index)
{
    // The mapping is: 0→0, 1→3, 2–4→4–6, 5→9, and 6 and up → index + 8. A negative index yields
    // nothing.
    if (index < 0)
        return std::nullopt;
    if (index == 0)
        return 0;
    if (index == 1)
        return 3;
    if (index <= 4)
        return index + 2;
    if (index == 5)
        return 9;
    return index + 8;
}

std::optional<int> RxRadio::otherPinCode(int index)
{
    // The mapping is: 0 and 1→0, 2–5→3–6, 6–7→9–10, and 8 and up → index + 6.
    if (index < 0)
        return std::nullopt;
    if (index <= 1)
        return 0;
    if (index <= 5)
        return index + 1;
    if (index <= 7)
        return index + 3;
    return index + 6;
}
