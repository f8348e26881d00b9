// Register conversion of the receivers, item settings in, register image out. The expected words
// are worked out from the chip's formulas in single precision, step by step, not taken from the code.
#include "rxregistercontext.h"
#include "rxregistermap.h"
#include "wz440registers.h"
#include "wz460registers.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

namespace {

// Items and registers of a page without widgets. Settings: "0100=433.92" (the text of a number item:
// its float and its integer value), "0102#1" (option index), "2403$D391A5C3" (hexadecimal text) and
// "2208!" (item disabled). Items not named read 0 and are enabled.
class FakeContext : public RxRegisterContext
{
public:
    // Float value of each number item, filled from the "=" tokens and read back by itemFloat.
    QMap<int, float> floats;
    // Integer value of each number item. It is filled from the same "=" token as floats through
    // QString::toInt, which gives 0 for a text with a fraction such as "433.92". Whole texts such
    // as "300" or "-5" set both maps.
    QMap<int, int> values;
    QMap<int, int> indexes;
    // Hexadecimal items, filled from "$" tokens parsed in base 16 and read back by itemHex.
    QMap<int, quint32> hexes;
    QSet<int> disabled;
    // Register image. It starts from a test row's "before" text, every regSet writes into it, and
    // it is compared as a whole afterwards. A register that was never written stays absent.
    QMap<quint8, quint8> regs;

    // Parses the space-separated tokens. The first four characters are the Eid in hexadecimal, the
    // fifth is the kind and the rest is the text. For example, "2208!" gives Eid 0x2208 and an
    // empty text, and "0100#2" sets only the option index of 0x0100, so that item's float stays 0.
    void setItems(const QString& settings)
    {
        for (const QString& token : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Four Eid digits and a kind character make up the shortest token. A failure here
            // records the test as failed and returns from setItems only.
            QVERIFY2(token.size() >= 5, qPrintable(token));
            const int eid = token.left(4).toInt(nullptr, 16);
            const QChar kind = token[4];
            const QString text = token.mid(5);
            if (kind == QLatin1Char('=')) {
                floats[eid] = text.toFloat();
                values[eid] = text.toInt();
            } else if (kind == QLatin1Char('#')) {
                indexes[eid] = text.toInt();
            } else if (kind == QLatin1Char('$')) {
                hexes[eid] = text.toUInt(nullptr, 16);
            } else if (kind == QLatin1Char('!')) {
                disabled.insert(eid);
            } else {
                // Any other kind character fails the row, so a mistyped settings string cannot
                // silently leave an item at 0.
                QFAIL(qPrintable(token));
            }
        }
    }

    // Unnamed items read 0 here and in the getters below, which is what the handledEids loop
    // relies on when it converts every Eid on an empty context.
    float itemFloat(int eid) override { return floats.value(eid, 0.0f); }
    int itemIndex(int eid) override { return indexes.value(eid, 0); }
    // Returns -1 for every Eid, whatever the settings say.
    int itemFirstOptionValue(int eid) override
    {
        Q_UNUSED(eid)
        return -1;
    }
    int itemValue(int eid) override { return values.value(eid, 0); }
    quint32 itemHex(int eid) override { return hexes.value(eid, 0); }
    // Items are enabled unless a "!" token named them. The timer rows use this to leave a timer's
    // registers out of the conversion.
    bool itemEnabled(int eid) override { return !disabled.contains(eid); }
    // Unset registers read 0, so an empty "before" text means an all-zero image.
    quint8 regGet(quint8 addr) override { return regs.value(addr, 0); }
    // Inserts the key even when the value is 0, so an expected image must list every register the
    // conversion writes, zeros included.
    void regSet(quint8 addr, quint8 value) override { regs[addr] = value; }
    // Any call fails the current test, so a receiver conversion that reaches a power preset is
    // reported.
    void applyPowerPreset(int group, int key) override
    {
        Q_UNUSED(group)
        Q_UNUSED(key)
        QFAIL("receivers have no power presets");
    }
};

// "4=0x2A 6=132" -> register map.
QMap<quint8, quint8> parseRegs(const QString& text)
{
    QMap<quint8, quint8> regs;
    // Each token is "address=value". The address is read in base 10 and the value with base 0, so
    // "4=0x2A" gives 42 and "6=132" gives 132. An empty text gives an empty map.
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char('='));
        // Values above 255 keep only their low byte through the cast.
        regs[static_cast<quint8>(parts[0].toUInt())] = static_cast<quint8>(parts[1].toUInt(nullptr, 0));
    }
    return regs;
}

// Writes the map in ascending address order with two-digit hexadecimal values. For example, {4:
// 42} becomes "4=0x2A". toUpper also raises the "0x" prefix, so the replace on the joined text
// turns "=0X" back into "=0x".
QString formatRegs(const QMap<quint8, quint8>& regs)
{
    QStringList parts;
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        parts << QStringLiteral("%1=0x%2").arg(it.key()).arg(it.value(), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' ')).replace(QLatin1String("=0X"), QLatin1String("=0x"));
}

// Every part name other than "WZ440" selects the WZ460 model.
const RxModel& modelOf(const QString& part)
{
    return part == QLatin1String("WZ440") ? WZ440Registers::model() : WZ460Registers::model();
}

} // namespace

// convert_data feeds convert one row at a time. handledEids and exportNames check the two models'
// tables directly.
class TstRxRegisterMap : public QObject
{
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void handledEids();
    void exportNames();
};

void TstRxRegisterMap::convert_data()
{
    // Columns in the order the row lambda and the stream operators fill them. part comes from the
    // lambda, and the rest follow in each row.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("before");   // image the default preset left
    QTest::addColumn<QString>("after");    // whole image after the conversion
    QTest::addColumn<QString>("exported"); // "name", "fixed" or "none"

    // Names the row "part name" and streams part as the first column. The caller appends settings,
    // eid, before, after and exported.
    auto row = [](const char* part, const char* name) -> QTestData& {
        return QTest::newRow(
                   qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(part), QLatin1String(name))))
               << QString::fromLatin1(part);
    };
    // clang-format off
    // Synthesizer. 433.92 MHz: L = 433920000 + IF, reference 13 MHz, K = 33; fraction 0.40461540 x 2^17
    // rounds to 53034 (wide IF) and 0.39384615 x 2^17 to 51622 (narrow IF).
    row("WZ440", "RF 433.92 wide IF") << "0100=433.92 0101=26" << 0x0100 << "3=0xFF 41=0x00" << "3=0xF7 4=0x2A 5=0xCF 6=0x84 41=0x08" << "name";
    // 868.3 reads as 868300032 Hz; above 600 MHz the crystal itself is the reference: K = 33, N = 53639.
    row("WZ440", "RF 868.3 high band") << "0100=868.3 0101=26" << 0x0100 << "3=0x00 41=0x00" << "3=0x08 4=0x87 5=0xD1 6=0x84 41=0x08" << "name";
    // 600 MHz is still the low band: reference 13 MHz, K = 46, N = 23593.
    row("WZ440", "RF 600 low band") << "0100=600 0101=26" << 0x0100 << "" << "3=0x00 4=0x29 5=0x5C 6=0xB8 41=0x08" << "name";
    // 600.01 MHz: reference 26 MHz, K = 23, N = 11847.
    row("WZ440", "RF 600.01 high band") << "0100=600.01 0101=26" << 0x0100 << "" << "3=0x08 4=0x47 5=0x2E 6=0x5C 41=0x08" << "name";
    // 315 MHz on the channel crystal 26.2774 MHz: K = 24, N = 112.
    row("WZ440", "RF 315 on 26.2774") << "0100=315 0101=26.2774" << 0x0100 << "" << "3=0x00 4=0x70 5=0x00 6=0x60 41=0x08" << "name";
    // Words 4 to 6 and register 41 come out as in the wide-IF row, so on WZ440 the mode and rate
    // items leave the synthesizer alone. Across these rows register 6 holds K x 4 and registers 4
    // and 5 hold the low and high byte of N. For example, K = 33 gives 0x84 and N = 53034 gives
    // 0x2A and 0xCF. With crystal 0 only K mod 64 survives: 434260000 mod 64 = 32, and 32 x 4 =
    // 0x80.
    row("WZ440", "mode item has no say") << "0100=433.92 0101=26 0102#1 0103=9.6" << 0x0100 << "41=0x00" << "3=0x00 4=0x2A 5=0xCF 6=0x84 41=0x08" << "name";
    // Crystal 0: the reference 0 becomes 1, K = L = 434260000, no fraction.
    row("WZ440", "RF with crystal 0") << "0100=433.92" << 0x0100 << "4=9" << "3=0x00 4=0x00 5=0x00 6=0x80 41=0x08" << "name";
    // Narrow IF clears bit 3 of register 41 (0xFF becomes 0xF7). N = 51622 is 0xC9A6, split as 4 =
    // 0xA6 and 5 = 0xC9.
    row("WZ460", "RF narrow IF") << "0100=433.92 0101=26 0102#1 0103=9.6" << 0x0100 << "41=0xFF" << "3=0x00 4=0xA6 5=0xC9 6=0x84 41=0xF7" << "name";
    row("WZ460", "RF narrow IF at 120 kbps") << "0100=433.92 0101=26 0102#1 0103=120" << 0x0100 << "41=0xFF" << "3=0x00 4=0xA6 5=0xC9 6=0x84 41=0xF7" << "name";
    // At 120.5 kbps the conversion returns to the wide-IF words, so 120 kbps is the highest rate
    // that still takes the narrow IF.
    row("WZ460", "RF wide IF above 120 kbps") << "0100=433.92 0101=26 0102#1 0103=120.5" << 0x0100 << "41=0x00" << "3=0x00 4=0x2A 5=0xCF 6=0x84 41=0x08" << "name";
    row("WZ460", "RF wide IF in mode 0") << "0100=433.92 0101=26 0102#0 0103=9.6" << 0x0100 << "41=0x00" << "3=0x00 4=0x2A 5=0xCF 6=0x84 41=0x08" << "name";

    // Rate table of mode 0: J by the rate, register 28 = (26000 / J) / R.
    row("WZ440", "rate 9.6") << "0101=26 0103=9.6" << 0x0103 << "14=0x8F 28=0x00" << "14=0xBF 28=0x2A" << "name";
    // Only the high nibble of register 14 changes: 0x8F becomes 0xCF. Register 28 holds the
    // truncated quotient of the formula.
    row("WZ440", "rate 3.0 second row") << "0101=26 0103=3" << 0x0103 << "14=0x8F" << "14=0xCF 28=0x43" << "name";
    row("WZ440", "rate 2.999 first row") << "0101=26 0103=2.999" << 0x0103 << "14=0x0F" << "14=0x5F 28=0x21" << "name";
    row("WZ440", "rate 20 last row") << "0101=26 0103=20" << 0x0103 << "14=0xFF" << "14=0x9F 28=0x51" << "name";
    row("WZ440", "rate 19.99 fourth row") << "0101=26 0103=19.99" << 0x0103 << "14=0x00" << "14=0x20 28=0x28" << "name";
    row("WZ440", "rate 0.3 stores low byte") << "0101=26 0103=0.3" << 0x0103 << "" << "14=0x50 28=0x50" << "name";
    // Register 14 still gets the first-row nibble 5, as at 0.3 kbps, while register 28 keeps its
    // old value.
    row("WZ440", "rate 0 keeps register 28") << "0101=26 0103=0" << 0x0103 << "14=0x00 28=0x77" << "14=0x50 28=0x77" << "name";
    row("WZ460", "rate table in mode 0") << "0101=26 0102#0 0103=9.6" << 0x0103 << "14=0x8F" << "14=0xBF 28=0x2A" << "name";

    // Wide-band table of a non-zero mode; register 14 stays.
    const char* bands = "9=0x3F 14=0x11 15=0x1F 19=0xFF 23=0xCF";
    // Register 14 keeps 0x11 in every band row, and only the listed band registers and 28 are
    // written.
    row("WZ460", "band 50 kbps") << "0101=26 0102#1 0103=50" << 0x0103 << bands << "9=0x7F 14=0x11 15=0x7F 16=0x3B 17=0x0D 18=0x00 19=0xE4 23=0xDF 28=0x20" << "name";
    row("WZ460", "band 1.2 kbps eighth") << "0101=26 0102#1 0103=1.2" << 0x0103 << bands << "9=0xFF 14=0x11 15=0x1F 16=0xC8 17=0x52 18=0x03 19=0xF8 23=0xEF 28=0x2A" << "name";
    row("WZ460", "band 1.99 kbps") << "0101=26 0102#1 0103=1.99" << 0x0103 << bands << "9=0xFF 14=0x11 15=0x1F 16=0xC8 17=0x52 18=0x03 19=0xF8 23=0xEF 28=0x19" << "name";
    row("WZ460", "band 2 kbps") << "0101=26 0102#1 0103=2" << 0x0103 << bands << "9=0xFF 14=0x11 15=0x7F 16=0xC8 17=0x52 18=0x03 19=0xF8 23=0xDF 28=0xCB" << "name";
    row("WZ460", "band 10 kbps") << "0101=26 0102#1 0103=10" << 0x0103 << bands << "9=0xBF 14=0x11 15=0x7F 16=0xF6 17=0x69 18=0x00 19=0xEC 23=0xDF 28=0x51" << "name";
    row("WZ460", "band 120 kbps") << "0101=26 0102#1 0103=120" << 0x0103 << bands << "9=0x3F 14=0x11 15=0x3F 16=0xCB 17=0x02 18=0x00 19=0xE0 23=0xDF 28=0x1B" << "name";
    row("WZ460", "band 119.9 kbps") << "0101=26 0102#1 0103=119.9" << 0x0103 << bands << "9=0x3F 14=0x11 15=0x7F 16=0x99 17=0x01 18=0x00 19=0xE0 23=0xDF 28=0x1B" << "name";
    row("WZ460", "band 200 kbps") << "0101=26 0102#1 0103=200" << 0x0103 << bands << "9=0x3F 14=0x11 15=0x1F 16=0xCB 17=0x02 18=0x00 19=0xE0 23=0xDF 28=0x10" << "name";
    // With rate 0 the band registers are still written from the before image's zeros, and only
    // register 28 is kept.
    row("WZ460", "band rate 0 keeps register 28") << "0101=26 0102#1 0103=0" << 0x0103 << "28=0x77" << "9=0xC0 15=0x00 16=0xC8 17=0x52 18=0x03 19=0x18 23=0x20 28=0x77" << "name";

    // Fixed channels: the synthesizer's words are replaced.
    const char* synth = "1=0xFF 3=0xFF 4=0x11 5=0x22 6=0x33";
    // The "#" tokens set option indexes only. Channel 2 clears bit 5 of register 1 and bit 2 of
    // register 3, zeroes words 4 and 5, and writes 0x84 to register 6.
    row("WZ440", "channel 2") << "0106#0 0100#2" << 0x0106 << synth << "1=0xDF 3=0xFB 4=0x00 5=0x00 6=0x84" << "name";
    row("WZ440", "channel 0") << "0106#0 0100#0" << 0x0106 << synth << "1=0xDF 3=0xF3 4=0x00 5=0x00 6=0x60" << "name";
    row("WZ460", "channel 3") << "0106#0 0100#3" << 0x0106 << synth << "1=0xDF 3=0xFF 4=0x00 5=0x00 6=0x8C" << "name";
    // Registers 1 and 3 still change for channel 4, but words 4 to 6 keep their before values.
    row("WZ440", "channel 4 keeps the words") << "0106#0 0100#4" << 0x0106 << synth << "1=0xDF 3=0xF3 4=0x11 5=0x22 6=0x33" << "name";
    // Index 1 of 0x0106 leaves the whole image untouched and only reports the item name.
    row("WZ440", "free RF only exports") << "0106#1 0100#2" << 0x0106 << synth << synth << "name";

    // Two-nibble split: V = (8v / R) x (26000 / (8 << c)) / 256.
    const char* nibbles = "23=0xF0 37=0xF0";
    row("WZ440", "split 64: k 8") << "0101=26 0103=9.6 2003=64" << 0x2003 << "14=0x30 23=0xF0 37=0xF0" << "14=0x30 23=0xF7 37=0xFA" << "name";
    row("WZ440", "split 4: no k") << "0101=26 0103=9.6 2003=4" << 0x2003 << "14=0x30 23=0xF0 37=0xF0" << "14=0x30 23=0xFF 37=0xF0" << "name";
    row("WZ440", "split 200: u capped") << "0101=26 0103=9.6 2003=200" << 0x2003 << "14=0x30 23=0x00 37=0x00" << "14=0x30 23=0x0F 37=0x0F" << "name";
    row("WZ460", "split 20: u 3") << "0101=26 0103=9.6 2003=20" << 0x2003 << "14=0x30 23=0xF0 37=0xF0" << "14=0x30 23=0xF7 37=0xF3" << "name";
    row("WZ440", "split code 1") << "0101=26 0103=25 2003=32" << 0x2003 << "14=0x10 23=0xF0 37=0xF0" << "14=0x10 23=0xF7 37=0xF8" << "name";
    // With rate 0 the split writes nothing, and the image stays as it was.
    row("WZ440", "split rate 0 skipped") << "0101=26 0103=0 2003=64" << 0x2003 << nibbles << nibbles << "name";

    // Timers share one step of 2^d x 31.25 us.
    row("WZ440", "timer 1000 alone") << "2207=1000 2208! 220A!" << 0x2207 << "14=0xF5" << "10=0xFF 11=0x7C 14=0xF0" << "name";
    // Each timer word is T / (2^d x 0.03125 ms) - 1, stored low byte first. At d = 0, 3000 ms
    // would need 95999, which is over 65535, so the common step is d = 1. That gives 1000 -> 15999
    // = 0x3E7F and 3000 -> 47999 = 0xBB7F. The low nibble of register 14 holds d.
    row("WZ440", "timers 1000 and 3000") << "2207=1000 2208=3000 220A!" << 0x2208 << "14=0x00" << "10=0x7F 11=0x3E 12=0x7F 13=0xBB 14=0x01" << "name";
    row("WZ440", "timers without common step") << "2207=0.5 2208=3000000 220A!" << 0x2207 << "" << "10=0x00 11=0x00 12=0xFF 13=0xFF 14=0x04" << "name";
    row("WZ440", "fallback keeps 0") << "2207=0.04 2208=3000000 220A!" << 0x2207 << "" << "10=0x00 11=0x00 12=0xFF 13=0xFF 14=0x00" << "name";
    row("WZ460", "fallback keeps 1") << "2207=0.04 2208=3000000 2209! 220A!" << 0x2207 << "" << "10=0x00 11=0x00 12=0xFF 13=0xFF 14=0x01" << "name";
    row("WZ440", "timer 0 writes 0xFFFF") << "2207=0 2208! 220A!" << 0x2207 << "" << "10=0xFF 11=0xFF 14=0x0F" << "name";
    // 70000 ms needs 2^d >= 35 to fit 16 bits, so d = 6. The step is 2 ms, and 35000 - 1 = 34999 =
    // 0x88B7.
    row("WZ440", "timer 70000 step 6") << "2207=70000 2208! 220A!" << 0x2207 << "" << "10=0xB7 11=0x88 14=0x06" << "name";
    // On WZ440, 0x220A writes registers 89 and 90 (20 ms -> 639 = 0x027F at d = 0). The disabled
    // 0x2208 leaves registers 12 and 13 as they were.
    row("WZ440", "disabled timer keeps its registers") << "2207=1000 2208! 220A=20" << 0x220A << "12=0x12 13=0x34" << "10=0xFF 11=0x7C 12=0x12 13=0x34 14=0x00 89=0x7F 90=0x02" << "name";
    // Converting 0x2209 writes every enabled timer, not just its own. 10 ms gives 319 = 0x013F in
    // registers 12 and 13, 20 ms gives 0x027F in registers 87 and 88, and the disabled 0x220A
    // leaves register 89.
    row("WZ460", "four timers") << "2207=1000 2208=10 2209=20 220A!" << 0x2209 << "89=0x55" << "10=0xFF 11=0x7C 12=0x3F 13=0x01 14=0x00 87=0x7F 88=0x02 89=0x55" << "name";
    // WZ440 leaves out 0x2209 both when choosing the step (d stays 0 despite 3000000) and when
    // writing register 87.
    row("WZ440", "no extend timer") << "2207=1000 2208! 2209=3000000 220A!" << 0x2207 << "87=0x55" << "10=0xFF 11=0x7C 14=0x00 87=0x55" << "name";
    row("WZ440", "0x2209 not converted") << "2209=20" << 0x2209 << "87=0x55" << "87=0x55" << "none";

    // Sync word, MSB or LSB first in each byte.
    row("WZ460", "sync word") << "2403$D391A5C3 2402#0" << 0x2403 << "" << "24=0xC3 25=0xA5 26=0x91 27=0xD3" << "fixed";
    // Each byte is bit-reversed before it is stored: 0x91 becomes 0x89 and 0xD3 becomes 0xCB. 0xC3
    // and 0xA5 read the same reversed, so registers 24 and 25 match the MSB-first row.
    row("WZ460", "sync word LSB first") << "2403$D391A5C3 2402#1" << 0x2403 << "" << "24=0xC3 25=0xA5 26=0x89 27=0xCB" << "fixed";
    row("WZ460", "sync order exports only") << "2402#1" << 0x2402 << "24=0x01" << "24=0x01" << "fixed";

    // Wake-on-radio: register 28 = 26 x 1000 x 0.03125 / R x 0.5.
    row("WZ460", "WOR at 9.6 kbps") << "2200#1 0101=26 0103=9.6" << 0x2200 << "3=0x00 9=0x3F 19=0xE0 23=0xCF 29=0x00" << "3=0xC0 9=0xBF 16=0xF6 17=0x69 18=0x00 19=0xEC 23=0xEF 28=0x2A 29=0x80" << "fixed";
    // 26 x 1000 x 0.03125 / 1.2 x 0.5 = 338.5, truncated to 338 = 0x152. Only 0x52 is stored.
    row("WZ460", "WOR at 1.2 kbps low byte") << "2200#1 0101=26 0103=1.2" << 0x2200 << "" << "3=0xC0 9=0x80 16=0xF6 17=0x69 18=0x00 19=0x0C 23=0x20 28=0x52 29=0x80" << "fixed";
    // At 10 kbps only registers 3 and 29 change, and register 28 keeps 0x11.
    row("WZ460", "WOR at 10 kbps") << "2200#1 0101=26 0103=10" << 0x2200 << "28=0x11" << "3=0xC0 28=0x11 29=0x80" << "fixed";
    // WOR off clears bits 6 and 7 of register 3 (0xFF becomes 0x3F) and leaves register 29.
    row("WZ460", "WOR off") << "2200#0" << 0x2200 << "3=0xFF 29=0x80" << "3=0x3F 29=0x80" << "fixed";
    row("WZ460", "WOR at rate 0 keeps register 28") << "2200#1 0101=26 0103=0" << 0x2200 << "28=0x11" << "3=0xC0 9=0x80 16=0xF6 17=0x69 18=0x00 19=0x0C 23=0x20 28=0x11 29=0x80" << "fixed";

    // UART divider: (26000000 + 500000) / baud - 1 in double.
    row("WZ460", "UART 115200") << "0101=26 2503=115200" << 0x2503 << "" << "83=0xE5" << "name";
    // 26500000 / 921600 - 1 = 27.75, truncated to 27 = 0x1B.
    row("WZ460", "UART 921600") << "0101=26 2503=921600" << 0x2503 << "" << "83=0x1B" << "name";
    // The crystal 27.1412 gives 27641200 / 115200 - 1 = 238.94, truncated to 238 = 0xEE.
    row("WZ460", "UART 115200 on 27.1412") << "0101=27.1412 2503=115200" << 0x2503 << "" << "83=0xEE" << "name";
    row("WZ460", "UART 0 keeps register 83") << "0101=26 2503=0" << 0x2503 << "83=0x11" << "83=0x11" << "name";

    // Output selectors.
    const char* pins = "9=0x00 36=0x0F 46=0x0F 48=0x00";
    // GPIO1 lives in the high nibble of register 36. Index 1 puts 3 there and leaves the low
    // nibble 0xF.
    row("WZ460", "GPIO1 index 1") << "2801#1" << 0x2801 << pins << "9=0x00 36=0x3F 46=0x0F 48=0x00" << "name";
    row("WZ460", "GPIO1 index 4") << "2801#4" << 0x2801 << pins << "9=0x00 36=0x6F 46=0x0F 48=0x00" << "name";
    row("WZ460", "GPIO1 index 5") << "2801#5" << 0x2801 << pins << "9=0x00 36=0x9F 46=0x0F 48=0x00" << "name";
    row("WZ460", "GPIO1 index 7") << "2801#7" << 0x2801 << pins << "9=0x00 36=0xFF 46=0x0F 48=0x00" << "name";
    // Index 8 leaves a 0 in the high nibble, so an out-of-table index writes 0 rather than
    // spilling into the low nibble.
    row("WZ460", "GPIO1 index 8 masked") << "2801#8" << 0x2801 << "36=0xFF" << "36=0x0F" << "name";
    row("WZ460", "GPIO2 off") << "2802#0" << 0x2802 << "9=0x20 46=0xFF 48=0xFF" << "9=0x00 46=0xAF 48=0xF0" << "name";
    row("WZ460", "GPIO2 data") << "2802#1" << 0x2802 << "46=0x00 48=0xFF" << "9=0x00 46=0x50 48=0xF0" << "name";
    row("WZ460", "GPIO2 index 5") << "2802#5" << 0x2802 << pins << "9=0x00 36=0x0F 46=0x5F 48=0x06" << "name";
    row("WZ460", "GPIO2 index 6") << "2802#6" << 0x2802 << pins << "9=0x00 36=0x0F 46=0x5F 48=0x09" << "name";
    row("WZ460", "GPIO2 index 7 sets bit 5") << "2802#7" << 0x2802 << pins << "9=0x20 36=0x0F 46=0x5F 48=0x0A" << "name";
    row("WZ460", "GPIO2 index 9") << "2802#9" << 0x2802 << pins << "9=0x00 36=0x0F 46=0x5F 48=0x0F" << "name";
    // GPIO2 leaves bit 5 of register 9 set here because the partner GPIO3 item holds index 7.
    row("WZ460", "GPIO2 partner keeps bit 5") << "2802#2 2803#7" << 0x2802 << "9=0x20 48=0x00" << "9=0x20 46=0x50 48=0x03" << "name";
    row("WZ460", "GPIO3 index 6") << "2803#6" << 0x2803 << "9=0x20 46=0x00 48=0x0F" << "9=0x00 46=0xA0 48=0x9F" << "name";
    row("WZ460", "GPIO3 off") << "2803#0" << 0x2803 << "46=0xFF 48=0xFF" << "9=0x00 46=0x5F 48=0x0F" << "name";
    row("WZ460", "GPIO3 index 8") << "2803#8" << 0x2803 << "48=0x00" << "9=0x00 46=0xA0 48=0xE0" << "name";
    row("WZ460", "UART on GPIO1") << "2504#0" << 0x2504 << pins << "9=0x00 36=0x8F 46=0x0F 48=0x00" << "name";
    row("WZ460", "UART on GPIO2") << "2504#1" << 0x2504 << pins << "9=0x00 36=0x0F 46=0x5F 48=0x08" << "name";
    row("WZ460", "UART on GPIO3") << "2504#2" << 0x2504 << pins << "9=0x00 36=0x0F 46=0xAF 48=0x80" << "name";
    row("WZ460", "data on GPIO1") << "2701#0" << 0x2701 << "36=0xFF" << "36=0x0F" << "name";
    row("WZ460", "data on GPIO2") << "2701#1" << 0x2701 << "46=0x00 48=0xFF" << "46=0x50 48=0x30" << "name";
    row("WZ460", "data on GPIO3") << "2701#2" << 0x2701 << "46=0x00 48=0xFF" << "46=0xA0 48=0x0F" << "name";

    // Field items.
    row("WZ460", "mode bit") << "0102#1" << 0x0102 << "3=0x00" << "3=0x02" << "name";
    row("WZ460", "mode bit off") << "0102#0" << 0x0102 << "3=0xFF" << "3=0xFD" << "name";
    row("WZ440", "gain high") << "0105#0" << 0x0105 << "35=0x00" << "35=0x3F" << "name";
    row("WZ460", "gain low") << "0105#1" << 0x0105 << "35=0x00" << "35=0x1F" << "name";
    row("WZ460", "data mode bit") << "1000#1" << 0x1000 << "23=0x00" << "23=0x80" << "name";
    row("WZ440", "threshold 3") << "2001#3" << 0x2001 << "41=0xF8" << "41=0xFB" << "name";
    // The threshold is a two-bit field: index 5 is masked to 1, so 0xF8 becomes 0xF9.
    row("WZ440", "threshold masked") << "2001#5" << 0x2001 << "41=0xF8" << "41=0xF9" << "name";
    row("WZ460", "FSK threshold") << "2101#2" << 0x2101 << "41=0xFF" << "41=0xFE" << "name";
    row("WZ440", "auto gain on") << "2002#0" << 0x2002 << "29=0x00" << "29=0x20" << "name";
    // Index 1 clears bit 5 of register 29, and index 0 sets it.
    row("WZ440", "auto gain off") << "2002#1" << 0x2002 << "29=0xFF" << "29=0xDF" << "name";
    // Only index 1 also writes 0xC0 to register 85. Index 3 leaves register 85 at 0x12.
    row("WZ440", "filter index 1 sets 85") << "2007#1" << 0x2007 << "9=0xE7 85=0x00" << "9=0xEF 85=0xC0" << "name";
    row("WZ440", "filter index 3") << "2007#3" << 0x2007 << "9=0x00 85=0x12" << "9=0x18 85=0x12" << "name";
    // Index 6 is masked to 2, so bits 4 and 3 of register 9 become 1 and 0: 0xFF becomes 0xF7.
    row("WZ460", "FSK filter masked") << "2104#6" << 0x2104 << "9=0xFF" << "9=0xF7" << "name";
    row("WZ440", "WOR mode") << "2201#2" << 0x2201 << "86=0xFC" << "86=0xFE" << "name";
    // WZ460 lists 0x2201 among its export names, so the same item that gives "name" on WZ440 gives
    // "fixed" here.
    row("WZ460", "WOR mode named") << "2201#1" << 0x2201 << "86=0x00" << "86=0x01" << "fixed";
    // Register 85 takes -2 times the threshold: -5 gives 10 = 0x0A and -100 gives 200 = 0xC8.
    row("WZ440", "RSSI threshold -5") << "2202=-5" << 0x2202 << "" << "85=0x0A" << "name";
    row("WZ460", "RSSI threshold -100") << "2202=-100" << 0x2202 << "" << "85=0xC8" << "name";
    // These rows fit 2 x index + 2 in bits 5 to 7 of register 19, capped at 7. Index 0 gives 2
    // (0x40), index 2 gives 6 (0xC0), and indexes 3 and 5 give 7 (0xE0).
    row("WZ440", "preamble index 0") << "2203#0" << 0x2203 << "19=0x1F" << "19=0x5F" << "name";
    row("WZ440", "preamble index 2") << "2203#2" << 0x2203 << "19=0x00" << "19=0xC0" << "name";
    row("WZ440", "preamble index 3 capped") << "2203#3" << 0x2203 << "19=0x00" << "19=0xE0" << "name";
    row("WZ460", "preamble tab index 5 capped") << "2301#5" << 0x2301 << "19=0x00" << "19=0xE0" << "name";
    row("WZ460", "sync wait") << "2204#1" << 0x2204 << "86=0x00" << "86=0x04" << "name";
    row("WZ460", "auto sleep") << "2205#1" << 0x2205 << "86=0x00" << "86=0x08" << "name";
    row("WZ440", "calibration off") << "2206#0" << 0x2206 << "39=0xFF" << "39=0xFE" << "name";
    row("WZ460", "sync length 32") << "2401#1" << 0x2401 << "23=0x00" << "23=0x40" << "fixed";
    row("WZ460", "manchester") << "2501#2" << 0x2501 << "40=0xF3" << "40=0xFB" << "fixed";
    row("WZ460", "UART bit") << "2502#1" << 0x2502 << "3=0x00" << "3=0x01" << "name";
    // 300 comes through the integer map. Its low byte 300 - 256 = 44 = 0x2C is stored.
    row("WZ460", "payload length low byte") << "2506=300" << 0x2506 << "" << "38=0x2C" << "fixed";
    row("WZ440", "crystal exports only") << "0101=26" << 0x0101 << "4=1" << "4=1" << "name";
    row("WZ460", "deviation exports only") << "0104=20" << 0x0104 << "4=1" << "4=1" << "name";
    // These Eids are missing from the part's handled list. The conversion returns NotHandled and
    // leaves the image as it was.
    row("WZ440", "no mode item") << "0102#1" << 0x0102 << "3=0x00" << "3=0x00" << "none";
    row("WZ440", "no deviation item") << "0104=20" << 0x0104 << "" << "" << "none";
    row("WZ440", "no WOR switch") << "2200#1" << 0x2200 << "3=0x00" << "3=0x00" << "none";
    // 0x2505 appears in neither model's list, so it also returns NotHandled.
    row("WZ460", "unknown Eid") << "2505#1" << 0x2505 << "3=0x00" << "3=0x00" << "none";
    // clang-format on
}

void TstRxRegisterMap::convert()
{
    // Each QFETCH reads the column of the current row by the name given in convert_data.
    QFETCH(QString, part);
    QFETCH(QString, settings);
    QFETCH(int, eid);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, exported);

    // A new context per row keeps registers written by one row from leaking into the next.
    FakeContext ctx;
    ctx.setItems(settings);
    ctx.regs = parseRegs(before);
    // The map is built for the row's part and converts the single Eid against the fake context. It
    // returns how the item is to be exported.
    const RxRegisterMap::Export result = RxRegisterMap(modelOf(part)).convert(eid, ctx);
    const QString kind = result == RxRegisterMap::Export::ItemName    ? QStringLiteral("name")
                         : result == RxRegisterMap::Export::FixedName ? QStringLiteral("fixed")
                                                                      : QStringLiteral("none");
    QCOMPARE(kind, exported);
    // Both sides go through formatRegs, so "4=1" and "4=0x01" compare equal and the order within
    // the row text does not matter.
    QCOMPARE(formatRegs(ctx.regs), formatRegs(parseRegs(after)));
}

void TstRxRegisterMap::handledEids()
{
    // The handled lists must equal these sets exactly, so an extra or a missing Eid in either
    // model fails the test.
    const QSet<int> wz440 = {0x0100, 0x0101, 0x0103, 0x0105, 0x0106, 0x2001, 0x2002, 0x2003,
                             0x2007, 0x2201, 0x2202, 0x2203, 0x2206, 0x2207, 0x2208, 0x220A};
    // WZ460 handles everything WZ440 does and adds 22 Eids of its own.
    QSet<int> wz460 = wz440;
    wz460 += {0x0102, 0x0104, 0x1000, 0x2101, 0x2104, 0x2200, 0x2204, 0x2205, 0x2209, 0x2301, 0x2401,
              0x2402, 0x2403, 0x2501, 0x2502, 0x2503, 0x2504, 0x2506, 0x2701, 0x2801, 0x2802, 0x2803};
    QCOMPARE(WZ440Registers::model().handledEids, wz440);
    QCOMPARE(WZ460Registers::model().handledEids, wz460);
    // 16 shared Eids plus 22 added ones make 38. A duplicate in the added list would collapse in
    // the QSet and change the count.
    QCOMPARE(wz460.size(), 38);
    // Every Eid a model claims has a conversion of its own.
    for (const RxModel* model : {&WZ440Registers::model(), &WZ460Registers::model()}) {
        for (int eid : model->handledEids) {
            // Each Eid gets an empty context, so every item reads 0 and is enabled. Only the
            // returned kind is checked, not the registers written.
            FakeContext ctx;
            QVERIFY2(RxRegisterMap(*model).convert(eid, ctx) != RxRegisterMap::Export::NotHandled,
                     qPrintable(QString::number(eid, 16)));
        }
    }
}

void TstRxRegisterMap::exportNames()
{
    const RxModel& wz460 = WZ460Registers::model();
    // The Eids here are the ones the WZ460 rows expect to export as "fixed". WZ440 has no names,
    // so its items export as "name".
    const QMap<int, QString> expected = {{0x2200, "WOR"},
                                         {0x2201, "WOR Mode"},
                                         {0x2401, "SyncWord Length"},
                                         {0x2402, "SyncWord Order"},
                                         {0x2403, "SyncWord Value"},
                                         {0x2501, "Payload Manchester"},
                                         {0x2506, "Payload Length"}};
    // keys() comes back sorted on both sides, so this checks the exact set of named Eids.
    QCOMPARE(wz460.exportNames.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(QString::fromLatin1(wz460.exportNames.value(it.key()).text), it.value());
        // "WOR" is the one plain text; the others are translatable.
        QCOMPARE(wz460.exportNames.value(it.key()).translated, it.key() != 0x2200);
    }
    // With no table on WZ440, none of its conversions can return FixedName.
    QVERIFY(WZ440Registers::model().exportNames.isEmpty());
}

// QTEST_MAIN provides main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstRxRegisterMap)
#include "tst_rxregistermap.moc"
