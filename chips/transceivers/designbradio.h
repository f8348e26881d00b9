#pragma once

#include "designbmodel.h"

#include <QPair>
#include <QtGlobal>

#include <optional>

class DesignBRegisterContext;

// The radio arithmetic of the design-B transceivers, bit-exact with the chip's float32 reference:
// every single-precision step is kept in a float variable, conversions to integers truncate toward
// zero, rounding steps add 0.5 in double. Where an input would divide by zero or convert an
// undefined float, the dependent registers keep what the preset gave them and a debug line says so.
class DesignBRadio
{
public:
    // trunc(2^22 * MHz / crystal MHz): synthesizer word of registers 0 to 3.
    static std::optional<qint64> synthesizerWord(float megahertz, float crystalMegahertz);
    // The band: register 10 bits 3:0 (first) and register 3 bits 7:6 (second).
    static QPair<quint8, quint8> band(float megahertz);
    // Deviation word of registers 128 and 129.
    static std::optional<qint64> deviationWord(float kilohertz, float crystalMegahertz);

    // Bit-rate divider, registers 130 to 133 bits 1:0 (rate in bit/s, crystal in Hz).
    static void setDataRateDivider(DesignBRegisterContext& ctx, int rate, int crystal);
    // Receive filter, clocks and demodulator constants (rate in kbps, deviation and offset in kHz,
    // crystal in kHz).
    static void setRxFilter(DesignBRegisterContext& ctx, DesignBModel model, float rate, float deviation,
                            float offset, float crystal, bool mode2);
    // Phase-step word from registers 139 and 146 (rate in kbps, crystal in kHz).
    static void setPhaseStep(DesignBRegisterContext& ctx, float step, float rate, float crystal);
    // Filter of rate slot 1, 2 or 3 (rate in kbps); other slots write nothing.
    static void setSlotFilter(DesignBRegisterContext& ctx, int slot, float rate);
};
