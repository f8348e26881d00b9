#pragma once

#include <QtGlobal>

#include <optional>

// The radio arithmetic shared by every transmitter model, bit-exact with the chip's reference
// calculator: values arrive as single-precision floats in their item units, every scaling step
// is rounded to float, conversions to integers truncate toward zero and a rounding step adds 0.5
// in double. Keep every intermediate in a float variable: a double literal or an fma contraction
// changes the last bit of the result.
//
// Every function returns nothing where the input would divide by zero or convert a float that does
// not fit the integer type (an emptied crystal or rate field reads 0 while it is being typed); the
// caller then leaves the dependent registers as the preset left them.
class TxRadio
{
public:
    // Frequency word of registers 18 to 21, band code in bits 31:30.
    static std::optional<quint32> rfWord(float rfMHz, float crystalMHz);
    // Band code from the RF frequency in whole megahertz.
    static quint32 bandCode(quint32 megahertz);

    // trunc(v * 1000 * 1000) as 32-bit hertz, each multiplication rounded to float.
    static std::optional<qint32> hertz(float megahertz);
    // trunc(v * 1000): kbps to bits per second, kHz to hertz.
    static std::optional<qint32> thousandths(float value);

    struct Divider
    {
        qint64 v = 0; // 10-bit prescaler: register 26 and register 27 bits 1:0
        qint64 u = 0; // 16-bit divider: registers 28 and 29
    };
    // Data-rate divider for the bit rate r (bit/s), the rate multiplier m and the crystal w (Hz),
    // with the fallback v = 1, u = w / B when v or u leaves its field.
    static std::optional<Divider> divider(qint32 r, int m, qint32 w);

    // Deviation word of registers 24 and 25.
    static std::optional<qint64> deviationWord(float kHz, float crystalMHz);
    // trunc(value / crystal * 16384), both in the same unit: registers 22 and 23.
    static std::optional<qint64> ratioWord(float value, float crystalMHz);

    struct Filter
    {
        quint8 r10 = 0;
        quint8 r12 = 0;
        quint8 r13 = 0;
    };
    // Rule A: by the filter index and the data rate in kbps. Rule B: by the filter index only.
    static Filter filterRuleA(int index, float kbps);
    static Filter filterRuleB(int index);

    // Float to integer truncation where the result is defined, nothing otherwise.
    static std::optional<qint32> truncToInt32(float value);
    static std::optional<qint64> truncToInt64(float value);
    static std::optional<qint64> truncToInt64(double value);
};
