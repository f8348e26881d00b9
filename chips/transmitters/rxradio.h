#pragma once

#include <QVector>
#include <QtGlobal>

#include <optional>

// The receiver arithmetic, bit-exact with the chip's reference calculator in the same way as the
// transmitters' (TxRadio): item values arrive as single-precision floats, every scaling step is
// rounded to float, conversions to integers truncate toward zero. Functions return nothing where the
// input would divide by zero or convert a float that does not fit (a rate or crystal field being
// retyped reads 0); the caller then leaves the registers as the preset left them.
class RxRadio
{
public:
    // Intermediate frequency of the synthesizer in hertz.
    static constexpr quint32 kWideIf = 340000;
    static constexpr quint32 kNarrowIf = 200000;

    struct Synthesizer
    {
        bool highBand = false; // RF above 600 MHz: the crystal itself is the reference
        quint32 k = 0;         // integer part, register 6 bits 7:2
        quint32 n = 0;         // 17-bit fraction: registers 4, 5 and register 6 bit 0
    };
    static std::optional<Synthesizer> synthesizer(float rfMHz, float crystalMHz, quint32 ifHz);

    // The rate table of the single-IF receiver: divider J and the code of register 14 bits 6:4.
    struct RateRow
    {
        int divider = 16;
        int code = 1;
    };
    static RateRow rateRow(float kbps);
    // trunc((crystal kHz / divider) / R), and in the lowest band of the wide-band table times 0.125.
    static std::optional<qint64> rateWord(float crystalMHz, int divider, float kbps, bool eighth = false);

    // One band of the wide-band (mode) table.
    struct Band
    {
        int reg23 = 0; // bits 5:4
        int reg15 = 0; // bits 7:5
        int reg9 = 0;  // bits 7:6
        int reg19 = 0; // bits 4:2
        quint8 reg18 = 0;
        quint8 reg17 = 0;
        quint8 reg16 = 0;
        int divider = 8;
        bool eighth = false;
    };
    static Band band(float kbps);

    // Register 23 bits 3:0 (e) and register 37 bits 3:0 (u) from the item value v and the rate code c
    // of register 14 bits 6:4.
    struct NibbleSplit
    {
        int e = 15;
        qint64 u = 0;
    };
    static std::optional<NibbleSplit> nibbleSplit(int v, int c, float kbps, float crystalMHz);

    // Timer step d shared by the enabled timer items; fallbackStart is the d the fallback scan keeps
    // when even the finest step leaves more than 10 % of the smallest value over.
    static int timerStep(const QVector<float>& values, int fallbackStart);
    // value * 32 / 2^d - 1, capped at 0xFFFF (a value of 0 and negative results give 0xFFFF).
    static std::optional<quint16> timerWord(float value, int step);

    // Register 28 of the wake-on-radio setting below 10 kbps.
    static std::optional<qint64> worRateWord(float crystalMHz, float kbps);
    // Register 83: the UART divider for the baud rate.
    static std::optional<qint64> uartDivider(float crystalMHz, int baud);
    // Registers 24 to 27: the sync word, each byte bit-reversed when sent LSB first.
    static quint32 syncWord(quint32 value, bool lsbFirst);

    // 4-bit output selector codes by option index; nothing for an index without a code.
    static std::optional<int> firstPinCode(int index);
    static std::optional<int> otherPinCode(int index);
    // The code that puts the UART's transmit line on a pin.
    static constexpr int kUartTxCode = 8;
};
