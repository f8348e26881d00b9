// Register conversion of the encoder transmitters, item settings in, register bytes out. Every
// expected byte below is worked out by hand from the chip's register rules, not taken from the code.
#include "encoderregistercontext.h"
#include "encoderregistermap.h"
#include "powersteptable.h"
#include "wz430registers.h"
#include "wz450registers.h"
#include "wz452registers.h"
#include "wz470registers.h"
#include "wz471registers.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

namespace {

// Items and registers without widgets. Settings: "0100=433.92" (number), "0107#1" (option index),
// "0108^13" (number in the first option), "3203:A5C3E1F0" (text, read in the base asked for) and
// "3302!" (an item the page marks invalid: its text counts as no number).
class FakeContext : public EncoderRegisterContext
{
public:
    // Number items set with '=' and read by itemFloat. An unset Eid reads as 0.
    QMap<int, float> values;
    // Option indexes set with '#'. An unset Eid reads as index 0 in itemIndex, so a row that names
    // no index still gets the first option.
    QMap<int, int> indexes;
    // Values set with '^'. itemFirstOptionValue answers -1 for an Eid not listed here.
    QMap<int, int> firstOptions;
    // Raw texts set with ':'. itemUInt and itemInt parse them again on every call, so an unset Eid
    // reads as an empty text that fails to parse.
    QMap<int, QString> texts;
    // Eids marked '!'. itemUInt and itemInt refuse their text even when it parses, as in the "sync
    // value marked invalid" row where "12" is present.
    QSet<int> invalid;
    // Register image keyed by address. regGet reads a missing address as 0 and regSet creates it.
    // This is why rows with an empty "before" start from zero bytes.
    QMap<quint8, quint8> regs;
    // Each applyPowerPreset call appends "group/key" in call order.
    QStringList presets;

    // Splits on spaces; each token is four hex digits of Eid, one kind character, then the value.
    // A token of four characters or fewer has no kind and fails the test. "3202:" stores an empty
    // text. One Eid may take several kinds, as "0102#2 0102:GFSK" sets both an index and a text.
    void setItems(const QString& settings)
    {
        for (const QString& token : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Parsed with base 16 and no ok flag, so a token whose first four characters are not
            // hex gives Eid 0 instead of an error.
            const int eid = token.left(4).toInt(nullptr, 16);
            const QChar kind = token.size() > 4 ? token.at(4) : QChar();
            const QString value = token.mid(5);
            if (kind == QLatin1Char('='))
                values[eid] = value.toFloat();
            else if (kind == QLatin1Char('#'))
                indexes[eid] = value.toInt();
            else if (kind == QLatin1Char('^'))
                firstOptions[eid] = value.toInt();
            else if (kind == QLatin1Char(':'))
                texts[eid] = value;
            else if (kind == QLatin1Char('!'))
                invalid.insert(eid);
            else
                QFAIL(qPrintable(token));
        }
    }

    // Each getter falls back to a default when setItems never saw the Eid, so conversions can run
    // on an empty settings string.
    float itemFloat(int eid) override { return values.value(eid, 0.0f); }
    int itemIndex(int eid) override { return indexes.value(eid, 0); }
    int itemFirstOptionValue(int eid) override { return firstOptions.value(eid, -1); }
    quint8 regGet(quint8 addr) override { return regs.value(addr, 0); }
    void regSet(quint8 addr, quint8 value) override { regs[addr] = value; }
    void applyPowerPreset(int group, int key) override { presets << QStringLiteral("%1/%2").arg(group).arg(key); }
    // Base 0 is read as decimal here. A value that parses but exceeds 32 bits is refused:
    // "A5C3E1F0" in base 16 fits, "1A2B3C4D5E" does not.
    std::optional<quint32> itemUInt(int eid, int base) override
    {
        bool ok = false;
        const quint64 v = texts.value(eid).toULongLong(&ok, base == 0 ? 10 : base);
        // The range test runs on the 64-bit result before the narrowing cast, so overflow past 32
        // bits cannot wrap into a small value.
        if (invalid.contains(eid) || !ok || v > 0xFFFFFFFFull)
            return std::nullopt;
        return static_cast<quint32>(v);
    }
    std::optional<qint32> itemInt(int eid, int base) override
    {
        bool ok = false;
        const qint64 v = texts.value(eid).toLongLong(&ok, base == 0 ? 10 : base);
        // Same order as itemUInt, with the signed 32-bit range as the limit.
        if (invalid.contains(eid) || !ok || v < INT_MIN || v > INT_MAX)
            return std::nullopt;
        return static_cast<qint32>(v);
    }
};

// "41=0xF0 42=0xE1" -> register map.
QMap<quint8, quint8> parseRegs(const QString& text)
{
    QMap<quint8, quint8> regs;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char('='));
        // The address is read as decimal and the value with base 0, so "41=0xF0" is hex and "4=15"
        // decimal. A repeated address keeps its last value, and an empty text gives an empty map.
        regs[static_cast<quint8>(parts.at(0).toInt())] = static_cast<quint8>(parts.at(1).toUInt(nullptr, 0));
    }
    return regs;
}

// Any name other than the three checked, including a misspelt one, selects the WZ471 model.
const EncoderModel& modelOf(const QString& part)
{
    if (part == QLatin1String("WZ450"))
        return WZ450Registers::model();
    if (part == QLatin1String("WZ452"))
        return WZ452Registers::model();
    if (part == QLatin1String("WZ470"))
        return WZ470Registers::model();
    return WZ471Registers::model();
}

// Renders each line as its label, or "<name>" when the label is null, then "(plain)" when not
// translated, then "@" and the Eid as four lowercase hex digits. For example, an untranslated
// "Stop" at 0x3601 gives "Stop(plain)@3601". An empty vector gives "".
QString linesText(const QVector<EncoderRegisterMap::ExportLine>& lines)
{
    QStringList out;
    for (const EncoderRegisterMap::ExportLine& line : lines)
        out << QStringLiteral("%1%2@%3")
                   .arg(line.label ? QString::fromLatin1(line.label) : QStringLiteral("<name>"))
                   .arg(line.translated ? QString() : QStringLiteral("(plain)"))
                   .arg(line.eid, 4, 16, QLatin1Char('0'));
    return out.join(QLatin1Char(' '));
}

} // namespace

// Each test slot with a _data partner is table-driven and runs once per row.
class TstEncoderRegisterMap : public QObject
{
    Q_OBJECT
private slots:
    void registers_data();
    void registers();
    void exportLines_data();
    void exportLines();
    void handledEids_data();
    void handledEids();
    void stepTablesAreTheBasicOnes();
    void badInputKeepsRegisters_data();
    void badInputKeepsRegisters();
};

// Rows give a model, the register image before, the item settings, the Eids to convert in order
// and the expected bytes of the listed registers only.
void TstEncoderRegisterMap::registers_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("before"); // image before the conversions
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("eids"); // converted in this order
    QTest::addColumn<QString>("after");

    // Crystal item 0101 set to 26, the 26e6 of the divider formula, is prefixed to every row that
    // depends on it.
    const QString radio = QStringLiteral("0101=26 ");
    // Divider: B = r x m x 16, g = gcd(26e6, B), v = B / g, u = |26e6 / g - v| (rounded).
    QTest::newRow("450 100k modes off: m 8") << "WZ450" << "27=0xFC" << radio + "0103=100 1000#0 2001#0"
                                             << "0103" << "26=0x20 27=0xFC 28=0x21 29=0x00";
    // For the m 8 row above: B = 100000 × 8 × 16 = 12.8e6 and g = 400000, so v = 32 = 0x20 and u =
    // |65 − 32| = 33 = 0x21; register 27 must keep its preset 0xFC. Here m 1 gives B = 1.6e6, the
    // same g, v = 4 and u = 61 = 0x3D.
    QTest::newRow("450 100k data mode on: m 1") << "WZ450" << "" << radio + "0103=100 1000#1 2001#0"
                                                << "0103" << "26=0x04 28=0x3D 29=0x00";
    QTest::newRow("450 100k direct mode on: m 1") << "WZ450" << "" << radio + "0103=100 1000#0 2001#1"
                                                  << "0103" << "26=0x04 28=0x3D 29=0x00";
    // With m 12, B = 19.2e6 and g = 400000 again, so v = 48 = 0x30 and u = 65 − 48 = 17 = 0x11.
    QTest::newRow("470 100k modes off: m 12") << "WZ470" << "" << radio + "0103=100 1000#0 2001#0"
                                              << "0103" << "26=0x30 28=0x11 29=0x00";
    // WZ452 has no Direct Mode item, and with m 8 it expects the same bytes as the WZ450 row.
    QTest::newRow("452 100k: like 450") << "WZ452" << "" << radio + "0103=100 1000#0"
                                        << "0103" << "26=0x20 28=0x21 29=0x00";
    // Direct Mode is no item of WZ452: its index does not take part.
    QTest::newRow("452 ignores direct mode") << "WZ452" << "" << radio + "0103=100 1000#0 2001#1"
                                             << "0103" << "26=0x20 28=0x21";
    // At 300k the rows expect registers 1 and 3 rewritten to 15 and 80, while the 9.6k row keeps
    // its preset 7 and 40.
    QTest::newRow("471 300k: negative d") << "WZ471" << "1=7 3=40" << radio + "0103=300 1000#0"
                                          << "0103" << "1=15 3=80 26=0x90 27=0x00 28=0x4E 29=0x00";
    QTest::newRow("452 300k: m 8") << "WZ452" << "" << radio + "0103=300 1000#0" << "0103"
                                   << "1=15 3=80 26=0x60 28=0x1E 29=0x00";
    QTest::newRow("452 9.6k") << "WZ452" << "1=7 3=40 27=0xA0" << radio + "0103=9.6 1000#0" << "0103"
                              << "1=7 3=40 26=0x40 27=0xA2 28=0x7D 29=0x1D";
    // Data mode: register 17 bit 4 set only at index 0; the output field keeps it.
    QTest::newRow("data mode 0") << "WZ450" << "17=0x00" << "1000#0" << "1000" << "17=0x10";
    // Index 1 clears only bit 4, so 0xFF becomes 0xEF.
    QTest::newRow("data mode 1") << "WZ471" << "17=0xFF" << "1000#1" << "1000" << "17=0xEF";
    // Converted in order: 1000 sets bit 4, giving 0x1F, then 2002 index 5 goes to bits 7:5 as 0xA0
    // and keeps bit 4, so 0x1F | 0xA0 = 0xBF.
    QTest::newRow("data mode then field 5") << "WZ452" << "17=0x0F" << "1000#0 2002#5" << "1000 2002"
                                            << "17=0xBF";
    // WZ452 picks the filter rule from the number written in the mode option.
    QTest::newRow("452 mode text 2: rule A") << "WZ452" << "" << "0102#0 0102:2 0105#0 0103=9.6"
                                             << "0105" << "10=16 12=49 13=255";
    // Index 2 whose text "GFSK" is no number selects rule B on WZ452. On WZ450, index 2 alone
    // selects rule A.
    QTest::newRow("452 mode index 2, no number: rule B") << "WZ452" << "" << "0102#2 0102:GFSK 0105#0"
                                                         << "0105" << "10=112 12=112 13=17";
    QTest::newRow("450 mode index 2: rule A") << "WZ450" << "" << "0102#2 0105#1 0103=9.6" << "0105"
                                              << "10=16 12=33 13=17";
    // WZ470 and WZ471 expect the same bytes as the WZ452 rule A row, whatever 0102 holds.
    QTest::newRow("470 rule A always") << "WZ470" << "" << "0105#0 0103=9.6" << "0105" << "10=16 12=49 13=255";
    QTest::newRow("471 rule A always") << "WZ471" << "" << "0102#0 0105#0" << "0105" << "10=16 12=49 13=255";
    // Power steps of WZ450/WZ470: row 0 of the 19-column table offers 15, 12, 7, 1 (codes 7, 4, 2, 1).
    QTest::newRow("450 step index 0") << "WZ450" << "9=0xC0" << "0107#1 0108#0 3703#0" << "3703" << "9=0xC7";
    // Index 3 is code 1 of row 0. The low four bits are replaced and the upper ones kept, so 0xCF
    // becomes 0xC1.
    QTest::newRow("450 step index 3") << "WZ450" << "9=0xCF" << "0107#1 0108#0 3703#3" << "3703" << "9=0xC1";
    // An index beyond the four offered values writes code 0.
    QTest::newRow("450 step index 4: none") << "WZ450" << "9=0xCF" << "0107#1 0108#0 3703#4" << "3703"
                                            << "9=0xC0";
    // On WZ470, index 1 is code 4, written to register 11: 0xF0 | 0x04.
    QTest::newRow("470 step 3 on register 11") << "WZ470" << "11=0xF0" << "0107#1 0108#0 3705#1" << "3705"
                                               << "11=0xF4";
    // Ratio: 1 / 26 x 16384 = 630.15; 5 / 26 x 16384 = 3150.77 (truncated 3150, rounded 3151).
    QTest::newRow("ratio 1 truncated") << "WZ450" << "" << radio + "3706=1" << "3706" << "22=0x76 23=0x02";
    // 1 / 26 × 16384 = 630.15, and 630 = 0x0276 stored low byte first. Rounding and truncation
    // agree here.
    QTest::newRow("ratio 1 rounded") << "WZ452" << "" << radio + "300E=1" << "300E" << "22=0x76 23=0x02";
    QTest::newRow("ratio 5 truncated") << "WZ470" << "" << radio + "3706=5" << "3706" << "22=0x4E 23=0x0C";
    // 3150.77 rounds to 3151 = 0x0C4F, against the truncated 3150 = 0x0C4E of the row above.
    QTest::newRow("ratio 5 rounded") << "WZ470" << "" << radio + "300E=5" << "300E" << "22=0x4F 23=0x0C";
    // Both Eids write 22 and 23. 3706 runs last, so its truncated 0x0C4E stays.
    QTest::newRow("ratio later one wins") << "WZ450" << "" << radio + "300E=5 3706=5" << "300E 3706"
                                          << "22=0x4E 23=0x0C";
    // Frame value words: low byte first; order index 1 reverses the low L bits.
    QTest::newRow("sync msb first") << "WZ450" << "" << "3203:A5C3E1F0 3204#0 3202:32" << "3203"
                                    << "41=0xF0 42=0xE1 43=0xC3 44=0xA5";
    // Reversing all 32 bits of 0xA5C3E1F0 gives 0x0F87C3A5, stored low byte first.
    QTest::newRow("sync reversed 32") << "WZ452" << "" << "3203:A5C3E1F0 3204#1 3202:32" << "3203"
                                      << "41=0xA5 42=0xC3 43=0x87 44=0x0F";
    // Only the low 16 bits 0xE1F0 are reversed, into 0x0F87, and the two upper bytes become 0.
    QTest::newRow("sync reversed 16") << "WZ470" << "" << "3203:A5C3E1F0 3204#1 3202:16" << "3203"
                                      << "41=0x87 42=0x0F 43=0x00 44=0x00";
    // Length 0 keeps no bits, so all four bytes are cleared over the preset 1 to 4.
    QTest::newRow("sync reversed 0") << "WZ471" << "41=1 42=2 43=3 44=4" << "3203:A5C3E1F0 3204#1 3202:0"
                                     << "3203" << "41=0 42=0 43=0 44=0";
    // No length item is set and the order is 0. The text "0x1A2B" is accepted and stored low byte
    // first.
    QTest::newRow("sync with prefix") << "WZ450" << "" << "3203:0x1A2B 3204#0" << "3203"
                                      << "41=0x2B 42=0x1A 43=0 44=0";
    QTest::newRow("stop reversed 16") << "WZ450" << "" << "3604:A5C3E1F0 3603#1 3602:16" << "3604"
                                      << "41=0x87 42=0x0F 43=0x00 44=0x00";
    // Sync and stop share registers 41 to 44. Stop is converted second, so its reversed 16-bit
    // value replaces the sync word.
    QTest::newRow("stop after sync wins") << "WZ450" << ""
                                          << "3203:A5C3E1F0 3204#0 3604:A5C3E1F0 3603#1 3602:16"
                                          << "3203 3604" << "41=0x87 42=0x0F 43=0x00 44=0x00";
    // Lengths: 31 - index into register 39 bits 4:0 (and 37 for the ID), other bits kept.
    QTest::newRow("sync length index 0") << "WZ450" << "39=0x60" << "3202#0" << "3202" << "39=0x7F";
    // 31 − 16 = 15 goes to bits 4:0 over the kept 0x60, giving 0x6F. The row above has 31 − 0 =
    // 0x1F, giving 0x7F.
    QTest::newRow("sync length index 16") << "WZ450" << "39=0x60" << "3202#16" << "3202" << "39=0x6F";
    // 31 − 32 = −1, whose low five bits are 0x1F, so 0x40 becomes 0x5F.
    QTest::newRow("stop length index 32") << "WZ452" << "39=0x40" << "3602#32" << "3602" << "39=0x5F";
    // 31 − 8 = 23 = 0x17 over 0xE0 gives 0xF7.
    QTest::newRow("id length index 8") << "WZ471" << "37=0xE0" << "3301#8" << "3301" << "37=0xF7";
    QTest::newRow("id value") << "WZ450" << "" << "3302:A1B2C3D4" << "3302" << "33=0xD4 34=0xC3 35=0xB2 36=0xA1";
    // Preamble.
    QTest::newRow("preamble value 0") << "WZ450" << "47=0x00" << "3103#0" << "3103" << "47=0x40";
    QTest::newRow("preamble value 1") << "WZ450" << "47=0x00" << "3103#1" << "3103" << "47=0x80";
    QTest::newRow("preamble value 2") << "WZ450" << "47=0x00" << "3103#2" << "3103" << "47=0xC0";
    // Values 0, 1 and 2 give 1, 2 and 3 in bits 7:6. Value 3 gives 4, which leaves 0 in a two-bit
    // field, so 0xFF becomes 0x3F.
    QTest::newRow("preamble value 3") << "WZ450" << "47=0xFF" << "3103#3" << "3103" << "47=0x3F";
    QTest::newRow("preamble index 1") << "WZ450" << "47=0x00" << "3101#1" << "3101" << "47=0x10";
    // Index 1 sets bit 4 and index 2 clears it.
    QTest::newRow("preamble index 2 clears") << "WZ450" << "47=0xFF" << "3101#2" << "3101" << "47=0xEF";
    QTest::newRow("preamble mode 2 sets") << "WZ450" << "47=0x00" << "3104#2" << "3104" << "47=0x20";
    // Length 16 is stored as 15. Length 0 in the next row stays 0 instead of wrapping to 255.
    QTest::newRow("preamble length 16") << "WZ450" << "" << "3102:16" << "3102" << "4=15";
    QTest::newRow("preamble length 0") << "WZ450" << "4=9" << "3102:0" << "3102" << "4=0";
    // n - 1 fields.
    QTest::newRow("n-1 of 0") << "WZ450" << "32=9" << "3002:0" << "3002" << "32=0";
    QTest::newRow("n-1 of 1") << "WZ450" << "40=9" << "3004:1" << "3004" << "40=0";
    QTest::newRow("n-1 of 5") << "WZ450" << "" << "300B:5" << "300B" << "38=4";
    // 257 − 1 = 256, which leaves 0 in the byte.
    QTest::newRow("n-1 of 257") << "WZ450" << "38=9" << "300B:257" << "300B" << "38=0";
    // Option fields.
    QTest::newRow("3001 on") << "WZ450" << "27=0x00" << "3001#1" << "3001" << "27=0x20";
    // Index 5 shifted left by 2 (0x14) is ORed onto 0xE3, giving 0xF7.
    QTest::newRow("3003 index 5") << "WZ450" << "27=0xE3" << "3003#5" << "3003" << "27=0xF7";
    QTest::newRow("3005 on") << "WZ450" << "11=0x00" << "3005#1" << "3005" << "11=0x40";
    // Only three bits are kept: 9 & 7 = 1 over 0xF8.
    QTest::newRow("3007 index masked") << "WZ450" << "47=0xF8" << "3007#9" << "3007" << "47=0xF9";
    // Both user bytes are hex texts, with and without the 0x prefix.
    QTest::newRow("user bytes") << "WZ450" << "" << "3008:0x5A 3009:C3" << "3008 3009" << "45=0x5A 46=0xC3";
    // Index 3 goes to bits 7:6 as 0xC0 over the kept 0x05.
    QTest::newRow("300A index 3") << "WZ450" << "9=0x05" << "300A#3" << "300A" << "9=0xC5";
    QTest::newRow("300C on") << "WZ450" << "39=0x1F" << "300C#1" << "300C" << "39=0x5F";
    // Index 6 goes to bits 7:5 as 0xC0 over 0x1F.
    QTest::newRow("300D index 6") << "WZ450" << "37=0x1F" << "300D#6" << "300D" << "37=0xDF";
    // Key type: the long key's index 4 is the special one, the short key's index 1.
    QTest::newRow("450 key type 4") << "WZ450" << "30=0x00 31=0x55" << "3401#4" << "3401" << "30=0x40 31=0x55";
    // Index 2 clears bit 6 of 30 and writes 2 into bits 3:2 of 31: 0xFF & ~0x0C | 0x08 = 0xFB. The
    // special index 4 sets bit 6 and leaves 31.
    QTest::newRow("450 key type 2") << "WZ450" << "30=0xFF 31=0xFF" << "3401#2" << "3401" << "30=0xBF 31=0xFB";
    // 7 keeps only two bits, 3, in bits 3:2 of 31 (0x0C). Bit 6 of 30 stays clear.
    QTest::newRow("470 key type 7 masked") << "WZ470" << "30=0x00 31=0x00" << "3401#7" << "3401"
                                           << "30=0x00 31=0x0C";
    // Short key: indexes 0 and 2 both expect 1 in bits 3:2 of 31 and bit 6 of 30 cleared.
    QTest::newRow("452 key type 0") << "WZ452" << "30=0xFF 31=0xFF" << "3401#0" << "3401" << "30=0xBF 31=0xF7";
    QTest::newRow("452 key type 2") << "WZ452" << "30=0x40 31=0x00" << "3401#2" << "3401" << "30=0x00 31=0x04";
    // Index 1 is the WZ471 special index. It sets bit 6 like WZ450 index 4 and leaves 31
    // unchanged.
    QTest::newRow("471 key type 1") << "WZ471" << "30=0x00 31=0x55" << "3401#1" << "3401" << "30=0x40 31=0x55";
    // 10 & 7 = 2 in bits 2:0 over 0xF8 gives 0xFA.
    QTest::newRow("key length masked") << "WZ450" << "30=0xF8" << "3402#10" << "3402" << "30=0xFA";
    QTest::newRow("key selector on") << "WZ450" << "30=0x00" << "3404#1" << "3404" << "30=0x08";
    QTest::newRow("key selector off") << "WZ450" << "30=0xFF" << "3404#0" << "3404" << "30=0xF7";
    QTest::newRow("key release") << "WZ452" << "31=0x00" << "3405#1" << "3405" << "31=0x80";
    // Index 3 sets only bit 4, so a single bit of the index is kept.
    QTest::newRow("key scan masked") << "WZ452" << "30=0x00" << "3406#3" << "3406" << "30=0x10";
    QTest::newRow("450 key bytes") << "WZ450" << "" << "3410:11 341E:0xEE" << "3410 341E" << "48=0x11 62=0xEE";
    // WZ452 key bytes land on 48, 50 and 54 and leave 49 and 51 to 53 alone. The text "1C3" is
    // wider than a byte, and 54 expects its low byte 0xC3.
    QTest::newRow("452 key bytes") << "WZ452" << "49=7 51=7 52=7 53=7" << "3410:A1 3411:B2 3412:1C3"
                                   << "3410 3411 3412" << "48=0xA1 49=7 50=0xB2 51=7 52=7 53=7 54=0xC3";
    // LBD and Stop.
    QTest::newRow("lbd on") << "WZ450" << "11=0x00" << "3501#1 3502#1" << "3501 3502" << "11=0x90";
    // 15 goes into the low nibble under the kept 0xF0.
    QTest::newRow("lbd volt 15") << "WZ450" << "5=0xF0" << "3503#15" << "3503" << "5=0xFF";
    QTest::newRow("stop on") << "WZ450" << "47=0x00" << "3601#1" << "3601" << "47=0x08";
    // The short-key models carry the step ramp items in the data tab.
    QTest::newRow("452 step ramp items") << "WZ452" << "15=0x00" << "2006#1 2007#1 2008#3" << "2006 2007 2008"
                                         << "15=0x33";
    // Clearing all ramp items removes the bits 0x33 that the WZ452 row sets, so 0xFF becomes 0xCC.
    QTest::newRow("471 step ramp off") << "WZ471" << "15=0xFF" << "2006#0 2007#0 2008#0" << "2006 2007 2008"
                                       << "15=0xCC";
}

void TstEncoderRegisterMap::registers()
{
    QFETCH(QString, model);
    QFETCH(QString, before);
    QFETCH(QString, settings);
    QFETCH(QString, eids);
    QFETCH(QString, after);

    FakeContext ctx;
    ctx.regs = parseRegs(before);
    ctx.setItems(settings);
    EncoderRegisterMap map(modelOf(model));
    for (const QString& eid : eids.split(QLatin1Char(' ')))
        QVERIFY2(map.convert(eid.toInt(nullptr, 16), ctx), qPrintable(eid));
    const QMap<quint8, quint8> expected = parseRegs(after);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(QStringLiteral("%1=0x%2").arg(it.key()).arg(ctx.regs.value(it.key()), 2, 16, QLatin1Char('0')),
                 QStringLiteral("%1=0x%2").arg(it.key()).arg(it.value(), 2, 16, QLatin1Char('0')));
}

void TstEncoderRegisterMap::exportLines_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("lines");

    // Key type yields two lines: the Key line for 3404 first, then its own unnamed line.
    QTest::newRow("key type: Key line first") << "WZ450" << "3401#0" << 0x3401 << "Key@3404 <name>@3401";
    QTest::newRow("key selector off") << "WZ452" << "3404#0" << 0x3404 << "Key@3404";
    // With the selector on, the result is present but empty, rendered as "".
    QTest::newRow("key selector on: none") << "WZ452" << "3404#1" << 0x3404 << "";
    QTest::newRow("data mode") << "WZ471" << "" << 0x1000 << "Data Mode@1000";
    QTest::newRow("direct mode") << "WZ470" << "" << 0x2001 << "Direct Mode@2001";
    QTest::newRow("sync value") << "WZ450" << "3203:1" << 0x3203 << "SyncWord Value@3203";
    // Untranslated lines render with "(plain)" before the Eid.
    QTest::newRow("lbd length plain") << "WZ450" << "" << 0x3502 << "LBD Length(plain)@3502";
    QTest::newRow("lbd volt plain") << "WZ450" << "" << 0x3503 << "LBD Volt(plain)@3503";
    QTest::newRow("stop plain") << "WZ450" << "" << 0x3601 << "Stop(plain)@3601";
    QTest::newRow("stop value") << "WZ450" << "3604:1" << 0x3604 << "Stop Value@3604";
    QTest::newRow("stop order") << "WZ450" << "" << 0x3603 << "Stop Order@3603";
    QTest::newRow("id value") << "WZ450" << "3302:1" << 0x3302 << "ID/ADDR Value@3302";
    QTest::newRow("key byte own name") << "WZ450" << "3410:1" << 0x3410 << "<name>@3410";
    // The Eid renders in lowercase hex, so 0x300D reads "300d".
    QTest::newRow("option own name") << "WZ450" << "" << 0x300D << "<name>@300d";
    QTest::newRow("radio own name") << "WZ452" << "0101=26" << 0x0101 << "<name>@0101";
}

void TstEncoderRegisterMap::exportLines()
{
    QFETCH(QString, model);
    QFETCH(QString, settings);
    QFETCH(int, eid);
    QFETCH(QString, lines);

    FakeContext ctx;
    ctx.setItems(settings);
    const std::optional<QVector<EncoderRegisterMap::ExportLine>> got =
        EncoderRegisterMap(modelOf(model)).convert(eid, ctx);
    QVERIFY(got);
    QCOMPARE(linesText(*got), lines);
}

void TstEncoderRegisterMap::handledEids_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("notHandled");

    // Each row gives the model's handled Eid count and Eids the model must hand back.
    QTest::newRow("WZ450") << "WZ450" << 72 << "2006 2007 2008 3006 3403 341F";
    QTest::newRow("WZ452") << "WZ452" << 55 << "2001 2005 3701 3702 3703 3704 3705 3706 3413";
    QTest::newRow("WZ470") << "WZ470" << 70 << "0102 0104 2006 2007 2008 341F";
    QTest::newRow("WZ471") << "WZ471" << 53 << "0102 0104 2001 2005 3701 3706 3413";
}

void TstEncoderRegisterMap::handledEids()
{
    QFETCH(QString, model);
    QFETCH(int, count);
    QFETCH(QString, notHandled);

    const EncoderModel& rules = modelOf(model);
    QCOMPARE(rules.handledEids.size(), count);
    FakeContext ctx;
    // Registers are preset to non-zero bytes, so a refused Eid that still wrote would change the
    // image.
    ctx.regs = parseRegs(QStringLiteral("9=0x11 16=0x22 22=0x33"));
    const QMap<quint8, quint8> before = ctx.regs;
    for (const QString& eid : notHandled.split(QLatin1Char(' ')))
        QVERIFY2(!EncoderRegisterMap(rules).convert(eid.toInt(nullptr, 16), ctx), qPrintable(eid));
    QCOMPARE(ctx.regs, before);
    // Every handled Eid converts without being handed back.
    for (int eid : rules.handledEids)
        QVERIFY2(EncoderRegisterMap(rules).convert(eid, ctx), qPrintable(QString::number(eid, 16)));
}

void TstEncoderRegisterMap::stepTablesAreTheBasicOnes()
{
    for (const EncoderModel* rules : {&WZ450Registers::model(), &WZ470Registers::model()}) {
        // Both tables must exist before any cell is read through them.
        QVERIFY(rules->radio.steps19 && rules->radio.steps14);
        for (int row = 0; row < 19; ++row)
            for (int column = 0; column < 19; ++column)
                QCOMPARE(rules->radio.steps19->cell(row, column), WZ430Registers::powerStepCodes19[row][column]);
        for (int row = 0; row < 14; ++row)
            for (int column = 0; column < 14; ++column)
                QCOMPARE(rules->radio.steps14->cell(row, column), WZ430Registers::powerStepCodes14[row][column]);
    }
    // For each of these two models, only one table's absence is checked.
    QVERIFY(!WZ452Registers::model().radio.steps19 && !WZ471Registers::model().radio.steps14);
    // The options the hook lists for row 13 of the 14-column table: 12, 10, 7, 3, 0.
    QCOMPARE(WZ450Registers::model().radio.steps14->labels(13), (QStringList{"12", "10", "7", "3", "0"}));
    QCOMPARE(WZ470Registers::model().radio.steps19->labels(0), (QStringList{"15", "12", "7", "1"}));
}

void TstEncoderRegisterMap::badInputKeepsRegisters_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("eid");

    QTest::newRow("sync value not hex") << "WZ450" << "3203:xyz 3204#0" << 0x3203;
    QTest::newRow("sync value wider than 32 bits") << "WZ450" << "3203:1A2B3C4D5E 3204#0" << 0x3203;
    QTest::newRow("sync value marked invalid") << "WZ452" << "3203:12 3203! 3204#0" << 0x3203;
    // With reversed order, an empty length text gives no number, so nothing may be written.
    QTest::newRow("reversed with an empty length") << "WZ450" << "3203:A5 3204#1 3202:" << 0x3203;
    QTest::newRow("stop with a length of no number") << "WZ471" << "3604:A5 3603#1 3602:abc" << 0x3604;
    QTest::newRow("id not hex") << "WZ470" << "3302:G1" << 0x3302;
    QTest::newRow("key byte out of range") << "WZ450" << "3410:1FF 3410!" << 0x3410;
    QTest::newRow("short key byte empty") << "WZ452" << "3412:" << 0x3412;
    QTest::newRow("user byte not hex") << "WZ450" << "3008:zz" << 0x3008;
    QTest::newRow("empty preamble length") << "WZ450" << "3102:" << 0x3102;
    QTest::newRow("repeat count not a number") << "WZ450" << "3002:x" << 0x3002;
    // A zero crystal with a ratio, like a zero crystal or rate for the divider below, must leave
    // every register as it was.
    QTest::newRow("ratio with crystal 0") << "WZ450" << "300E=5 0101=0" << 0x300E;
    QTest::newRow("divider with crystal 0") << "WZ450" << "0103=100 0101=0" << 0x0103;
    QTest::newRow("divider with rate 0") << "WZ471" << "0103=0 0101=26" << 0x0103;
}

void TstEncoderRegisterMap::badInputKeepsRegisters()
{
    QFETCH(QString, model);
    QFETCH(QString, settings);
    QFETCH(int, eid);

    FakeContext ctx;
    // Addresses 0 to 62 get distinct non-zero bytes 0xA0 + addr, so any write, including a clear,
    // changes the map.
    for (int addr = 0; addr < 63; ++addr)
        ctx.regs[static_cast<quint8>(addr)] = static_cast<quint8>(0xA0 + addr);
    const QMap<quint8, quint8> before = ctx.regs;
    ctx.setItems(settings);
    // Bad input is still reported as handled: the result must be present while the registers stay
    // untouched.
    QVERIFY(EncoderRegisterMap(modelOf(model)).convert(eid, ctx));
    QCOMPARE(ctx.regs, before);
}

QTEST_GUILESS_MAIN(TstEncoderRegisterMap)
#include "tst_encoderregistermap.moc"
