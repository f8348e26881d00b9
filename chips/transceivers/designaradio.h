#pragma once

#include <QtGlobal>

#include <optional>

class TrxRegisterContext;

// The radio arithmetic of the design-A transceivers, bit-exact with the chip's float32 reference:
// every scaling step is rounded to float, conversions to integers truncate toward zero, rounding
// steps add 0.5 in double. Keep every intermediate in a float variable.
// Where an input would divide by zero or convert an undefined float, the dependent registers are
// left as the preset left them and a debug line says so.
class DesignARadio
{
public:
    // trunc(MHz * 2^20): synthesizer word of registers 0 to 3.
    static std::optional<qint64> rfWord(float megahertz);
    // Band code of register 32 bits 7:6.
    static quint8 rfBand(float megahertz);
    // trunc(MHz * 2^24): crystal word of registers 8 to 11.
    static std::optional<qint64> crystalWord(float megahertz);
    // trunc(kHz * 4096 / 1000 + 0.5): deviation of register 48 bits 3:0 and register 49.
    static std::optional<qint64> deviationWord(float kilohertz);

    // The receiver's bit-clock divider: register 48 bits 5:4, registers 50 to 52.
    static void setRxDataRate(TrxRegisterContext& ctx, float rateKbps, float crystalKhz);
    // Channel filter, decimation and data-rate band: registers 18, 20, 28, 40, 45, 46, 53, 54, 57,
    // 60 to 67, 88, 89, 92 and 114.
    static void setRxBandwidth(TrxRegisterContext& ctx, float rateKbps, float deviationKhz, float crystalKhz);
};
