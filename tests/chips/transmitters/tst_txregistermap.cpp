// Register conversion of the basic transmitters, item settings in, register image out.
#include "powersteptable.h"
#include "txregistercontext.h"
#include "txregistermap.h"
#include "txselectorrule.h"
#include "wz410registers.h"
#include "wz430registers.h"
#include "wz451registers.h"

#include <QMap>
#include <QStringList>
#include <QtTest>

namespace {

// Items and registers of a page without widgets. Settings are written as "0100=433.92" (numeric
// value), "0107#1" (option index) and "0108^18" (number in the first option).
class FakeContext : public TxRegisterContext
{
public:
    QMap<int, float> values;
    QMap<int, int> indexes;
    QMap<int, int> firstOptions;
    QMap<quint8, quint8> regs;
    QStringList presets;

    void setItems(const QString& settings)
    {
        for (const QString& token : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The pattern finds the first '=', '#' or '^'. The separator must sit at position 4,
            // after a four-digit Eid, so "0108^18" gives at = 4. Any other position records a
            // failure that quotes the token.
            const int at = token.indexOf(QRegularExpression(QStringLiteral("[=#^]")));
            QVERIFY2(at == 4, qPrintable(token));
            // The Eid is read as hex, so "0108" becomes 0x0108 and "2002" becomes 0x2002, matching
            // the hex Eid literals in the rows.
            const int eid = token.left(4).toInt(nullptr, 16);
            // The value is everything after the separator, so "0108#-1" stores index -1.
            const QString value = token.mid(5);
            // One Eid may appear with several separators, for example "0108^18 0108#3", which
            // fills both firstOptions and indexes. A repeated token of the same kind overwrites
            // the earlier one.
            if (token[4] == QLatin1Char('='))
                values[eid] = value.toFloat();
            else if (token[4] == QLatin1Char('#'))
                indexes[eid] = value.toInt();
            else
                firstOptions[eid] = value.toInt();
        }
    }

    // Absent items read as 0.0, index 0 or first option -1. A row that omits an item therefore
    // looks to the conversion like an emptied field.
    float itemFloat(int eid) override { return values.value(eid, 0.0f); }
    int itemIndex(int eid) override { return indexes.value(eid, 0); }
    int itemFirstOptionValue(int eid) override { return firstOptions.value(eid, -1); }
    // An address never written reads 0. That is why an empty "before" still lets bit-merging rows
    // produce defined results.
    quint8 regGet(quint8 addr) override { return regs.value(addr, 0); }
    void regSet(quint8 addr, quint8 value) override { regs[addr] = value; }
    // Each call is logged in call order as "group/key". check joins the log with commas, so a row
    // with no preset query expects an empty string.
    void applyPowerPreset(int group, int key) override
    {
        presets << QStringLiteral("%1/%2").arg(group).arg(key);
        // One register per preset, so the merge shows up in the image too.
        regs[0x40] = static_cast<quint8>(group);
        // Group and key are truncated to quint8 and land at 64 and 65. Group 82 with key 15
        // therefore shows as "64=0x52 65=0x0F".
        regs[0x41] = static_cast<quint8>(key);
    }
};

// "18=0x58 27=0xFC" -> register map.
QMap<quint8, quint8> parseRegs(const QString& text)
{
    // Keys are decimal and values use base 0, so "18=0x58" stores 88 at register 18 and "5=5"
    // stores 5 at register 5.
    QMap<quint8, quint8> regs;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char('='));
        regs[static_cast<quint8>(parts[0].toUInt())] = static_cast<quint8>(parts[1].toUInt(nullptr, 0));
    }
    return regs;
}

// QMap iterates in key order, so the text does not depend on the order in which the conversion
// wrote registers. Each value is two hex digits with zero padding, so 5 prints as "5=0x05".
QString formatRegs(const QMap<quint8, quint8>& regs)
{
    QStringList parts;
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        parts << QStringLiteral("%1=0x%2").arg(it.key()).arg(it.value(), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' ')).replace(QLatin1String("=0X"), QLatin1String("=0x"));
}

// Sets item 0x0101 to 26. The trailing space lets rows append further tokens directly.
const char* kCrystal = "0101=26 ";

} // namespace

// Each model slot has a matching _data slot. QtTest runs the slot once per row the _data slot
// adds.
class TstTxRegisterMap : public QObject
{
    Q_OBJECT
private slots:
    void wz410_data();
    void wz410();
    void wz430_data();
    void wz430();
    void wz451_data();
    void wz451();
    void powerStepLabelsMatchCodes_data();
    void powerStepLabelsMatchCodes();
    void selectorRule_data();
    void selectorRule();
    void bandGroups_data();
    void bandGroups();

private:
    // The column order here must match the order of the << operands in every row of the three
    // model data slots.
    void addColumns();
    void check(const TxModel& model);
};

void TstTxRegisterMap::addColumns()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("before");   // image the default preset left
    QTest::addColumn<QString>("after");    // whole image after the conversion
    QTest::addColumn<QString>("exported"); // "name", "direct" or "base"
    QTest::addColumn<QString>("presets");  // preset queries, "group/key" comma separated
}

// Runs one row. It loads items into a fresh context, installs the "before" image, converts a
// single Eid, then checks the export kind, the whole register image and the preset log.
void TstTxRegisterMap::check(const TxModel& model)
{
    QFETCH(QString, settings);
    QFETCH(int, eid);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, exported);
    QFETCH(QString, presets);

    FakeContext ctx;
    ctx.setItems(settings);
    // Assigned after setItems, so the image starts exactly as "before". setItems never touches
    // regs.
    ctx.regs = parseRegs(before);
    // The map is built from the model's rules. Only convert sees the context, so every row gets
    // its own fresh state.
    const TxRegisterMap map(model);
    const TxRegisterMap::Export result = map.convert(eid, ctx);

    // Any Export value other than ItemName and DirectMode is reported as "base".
    const QString kind = result == TxRegisterMap::Export::ItemName     ? QStringLiteral("name")
                         : result == TxRegisterMap::Export::DirectMode ? QStringLiteral("direct")
                                                                       : QStringLiteral("base");
    QCOMPARE(kind, exported);
    // Both sides go through parseRegs and formatRegs, so "5=5" equals "5=0x05". The compare covers
    // every register in the map, so writing 0 to a register differs from not writing it, and any
    // write missing from "after" fails.
    QCOMPARE(formatRegs(ctx.regs), formatRegs(parseRegs(after)));
    QCOMPARE(ctx.presets.join(QLatin1Char(',')), presets);
}

// Rows shared by the three models: RF word, deviation-free radio fields and empty inputs.
// clang-format off
static void commonRadioRows(const char* model)
{
    // Prefixes the model name so the shared rows stay distinguishable in each model's output.
    auto row = [model](const char* name) -> QTestData& {
        return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(model), QLatin1String(name))));
    };
    const QString x = QLatin1String(kCrystal);
    // Column order: settings, Eid to convert, image before, image after, export kind, preset log.
    row("RF 433.92") << x + "0100=433.92" << 0x0100 << "" << "18=0x58 19=0x1C 20=0x2C 21=0x44" << "name" << "";
    row("RF 315 band 10") << x + "0100=315" << 0x0100 << "" << "18=0x78 19=0x62 20=0x07 21=0x83" << "name" << "";
    row("RF 868.35 band 00") << x + "0100=868.35" << 0x0100 << "" << "18=0x20 19=0x7A 20=0x59 21=0x08" << "name" << "";
    row("RF 230 band 11") << x + "0100=230" << 0x0100 << "" << "18=0x64 19=0x27 20=0x36 21=0xC2" << "name" << "";
    row("RF 1000.5 still band 00") << x + "0100=1000.5" << 0x0100 << "" << "18=0xE0 19=0xC4 20=0x9E 21=0x09" << "name" << "";
    row("RF 1001 band 01") << x + "0100=1001" << 0x0100 << "" << "18=0x00 19=0x00 20=0xA0 21=0x49" << "name" << "";
    row("RF 250.9 band 11") << x + "0100=250.9" << 0x0100 << "" << "18=0x98 19=0x99 20=0x69 21=0xC2" << "name" << "";
    row("RF 251 band 01") << x + "0100=251" << 0x0100 << "" << "18=0x9C 19=0xD8 20=0x69 21=0x42" << "name" << "";
    row("RF 266.9 band 01") << x + "0100=266.9" << 0x0100 << "" << "18=0x10 19=0xFC 20=0x90 21=0x42" << "name" << "";
    row("RF 350.99 band 10") << x + "0100=350.99" << 0x0100 << "" << "18=0xB4 19=0xF9 20=0x5F 21=0x83" << "name" << "";
    row("RF 799.99 band 01") << x + "0100=799.99" << 0x0100 << "" << "18=0xC8 19=0x34 20=0xB1 21=0x47" << "name" << "";
    row("RF 800 band 00") << x + "0100=800" << 0x0100 << "" << "18=0x10 19=0x3B 20=0xB1 21=0x07" << "name" << "";
    // An emptied crystal field must neither crash nor write a garbage word over the preset.
    row("RF with empty crystal") << "0100=433.92" << 0x0100 << "18=1 21=2" << "18=1 21=2" << "name" << "";
    // Without 0100 the frequency reads 0.0 through the fake's default. The RF word is still
    // written.
    row("RF empty") << x << 0x0100 << "" << "18=0x00 19=0x00 20=0x00 21=0x40" << "name" << "";
    // The crystal item is an input to other conversions only. Converting it leaves "5=5" unchanged
    // and writes nothing.
    row("crystal exports only") << x << 0x0101 << "5=5" << "5=5" << "name" << "";
    // Only bit 5 of register 11 follows the index: 0x0F becomes 0x2F when on, and 0xFF becomes
    // 0xDF when off.
    row("PA bit on") << "0106#1" << 0x0106 << "11=0x0F" << "11=0x2F" << "name" << "";
    row("PA bit off") << "0106#0" << 0x0106 << "11=0xFF" << "11=0xDF" << "name" << "";
    // The index lands in bits 7..5 of register 17. Index 5 turns 0x1F into 0xBF; index 9 keeps
    // only its low three bits (1), so 0x00 becomes 0x20.
    row("field 17 index 5") << "2002#5" << 0x2002 << "17=0x1F" << "17=0xBF" << "name" << "";
    row("field 17 index masked") << "2002#9" << 0x2002 << "17=0x00" << "17=0x20" << "name" << "";
    // Register 27 keeps its upper bits and takes only its low two bits from the conversion. Here
    // 0xFC stays 0xFC, while at 9.6 0xFF becomes 0xFE.
    row("rate 2.4 divider") << x + "0103=2.4" << 0x0103 << "27=0xFC" << "26=0x90 27=0xFC 28=0x2D 29=0x1F" << "name" << "";
    row("rate 9.6 divider") << x + "0103=9.6" << 0x0103 << "27=0xFF" << "26=0x40 27=0xFE 28=0x7D 29=0x1D" << "name" << "";
    // A zero rate changes nothing at all, not even registers 1 and 28.
    row("rate empty skips divider") << x + "0103=0" << 0x0103 << "1=7 26=9 28=8" << "1=7 26=9 28=8" << "name" << "";
    row("rate with empty crystal skips divider") << "0103=9.6" << 0x0103 << "26=9" << "26=9" << "name" << "";
    row("rate and crystal empty") << "" << 0x0103 << "26=9" << "26=9" << "name" << "";
    // At this rate registers 1 and 3 are still written while register 26 keeps its old value.
    row("huge rate leaves divider") << x + "0103=2e6" << 0x0103 << "26=9" << "1=0x0F 3=0x50 26=9" << "name" << "";
    // A rate this large writes nothing, not even registers 1 and 3.
    row("rate beyond int") << x + "0103=1e12" << 0x0103 << "26=9" << "26=9" << "name" << "";
    // An Eid the model does not know is handed back as "base" with the image untouched.
    row("unknown Eid to base") << x << 0x3001 << "9=1" << "9=1" << "base" << "";
}

// Adds the shared rows, then the cases specific to this model.
void TstTxRegisterMap::wz410_data()
{
    addColumns();
    commonRadioRows("WZ410");
    const QString x = QLatin1String(kCrystal);
    // Divider: multiplier 12 up to 50 kbps, 8 above, 1 with Direct Mode.
    QTest::newRow("50.001 kbps fallback u=w/B") << x + "0103=50.001" << 0x0103 << "" << "26=0x01 27=0x00 28=0x04 29=0x00" << "name" << "";
    // Registers 1 and 3 are overwritten at 115.2 kbps but kept at 100 kbps (see the row below).
    // The switch therefore lies between those two rates.
    QTest::newRow("115.2 kbps fixed regs") << x + "0103=115.2" << 0x0103 << "1=1 3=2" << "1=0x0F 3=0x50 26=0x01 27=0x00 28=0x01 29=0x00" << "name" << "";
    QTest::newRow("300 kbps negative d") << x + "0103=300" << 0x0103 << "" << "1=0x0F 3=0x50 26=0x60 27=0x00 28=0x1E 29=0x00" << "name" << "";
    // Item 2001 at index 1 turns on Direct Mode for the rate conversion, which changes registers
    // 26 and 28 at the same rate.
    QTest::newRow("300 kbps direct") << x + "0103=300 2001#1" << 0x0103 << "" << "1=0x0F 3=0x50 26=0x0C 27=0x00 28=0x35 29=0x00" << "name" << "";
    QTest::newRow("100 kbps keeps regs 1 3") << x + "0103=100" << 0x0103 << "1=1 3=2" << "1=1 3=2 26=0x20 27=0x00 28=0x21 29=0x00" << "name" << "";
    QTest::newRow("50 kbps multiplier 12") << x + "0103=50" << 0x0103 << "" << "26=0x18 27=0x00 28=0x29 29=0x00" << "name" << "";
    // Before 0xFF, after 0xFC: the low two bits of register 27 are cleared here, and the upper
    // bits stay.
    QTest::newRow("128 kbps v=1024 passes") << x + "0103=128" << 0x0103 << "27=0xFF" << "1=0x0F 3=0x50 26=0x00 27=0xFC 28=0x59 29=0x02" << "name" << "";
    QTest::newRow("1 bps fallback by u") << x + "0103=0.001" << 0x0103 << "" << "26=0x01 27=0x00 28=0xF8 29=0x10" << "name" << "";
    // Deviation and ratio.
    QTest::newRow("deviation 20 kHz") << x + "0104=20" << 0x0104 << "" << "24=0x27 25=0x03" << "name" << "";
    QTest::newRow("deviation 100 kHz") << x + "0104=100" << 0x0104 << "" << "24=0xC1 25=0x0F" << "name" << "";
    // Without the crystal the deviation registers are left as they were.
    QTest::newRow("deviation with empty crystal") << "0104=20" << 0x0104 << "24=5" << "24=5" << "name" << "";
    QTest::newRow("ratio 1") << x + "3706=1" << 0x3706 << "" << "22=0x76 23=0x02" << "name" << "";
    QTest::newRow("ratio 5 truncates") << x + "3706=5" << 0x3706 << "" << "22=0x4E 23=0x0C" << "name" << "";
    QTest::newRow("ratio with empty crystal") << "3706=5" << 0x3706 << "22=7" << "22=7" << "name" << "";
    // Filter: rule A only while the mode item is at index 2.
    QTest::newRow("filter A i0") << "0102#2 0105#0 0103=5" << 0x0105 << "" << "10=0x10 12=0x31 13=0xFF" << "name" << "";
    QTest::newRow("filter A i1 40 kbps") << "0102#2 0105#1 0103=40" << 0x0105 << "" << "10=0x10 12=0x11 13=0x33" << "name" << "";
    QTest::newRow("filter A i1 39.99") << "0102#2 0105#1 0103=39.99" << 0x0105 << "" << "10=0x10 12=0x11 13=0x11" << "name" << "";
    QTest::newRow("filter A i1 9.99") << "0102#2 0105#1 0103=9.99" << 0x0105 << "" << "10=0x10 12=0x21 13=0x11" << "name" << "";
    QTest::newRow("filter A i1 6") << "0102#2 0105#1 0103=6" << 0x0105 << "" << "10=0x10 12=0x21 13=0x11" << "name" << "";
    QTest::newRow("filter A i1 5.99") << "0102#2 0105#1 0103=5.99" << 0x0105 << "" << "10=0x10 12=0x31 13=0x11" << "name" << "";
    QTest::newRow("filter A i1 1.99") << "0102#2 0105#1 0103=1.99" << 0x0105 << "" << "10=0x10 12=0x71 13=0x11" << "name" << "";
    // Rule B overwrites register 10 completely, so 0x0F becomes 0x70.
    QTest::newRow("filter B i0") << "0102#0 0105#0 0103=5" << 0x0105 << "10=0x0F" << "10=0x70 12=0x70 13=0x11" << "name" << "";
    QTest::newRow("filter B i1") << "0102#1 0105#1 0103=5" << 0x0105 << "" << "10=0x70 12=0x71 13=0x11" << "name" << "";
    // Mode bits of register 16.
    QTest::newRow("mode 0") << "0102#0" << 0x0102 << "16=0xF1" << "16=0xF4" << "name" << "";
    QTest::newRow("mode 1") << "0102#1" << 0x0102 << "16=0xFF" << "16=0xFA" << "name" << "";
    QTest::newRow("mode 3") << "0102#3" << 0x0102 << "16=0x04" << "16=0x01" << "name" << "";
    // Power preset: groups 80..87 by band and table switch, key = first option - index.
    QTest::newRow("preset 374 MHz p0") << "0100=374 0108^18 0108#3" << 0x0108 << "" << "64=0x52 65=0x0F" << "name" << "82/15";
    QTest::newRow("preset 373.99 p1") << "0100=373.99 0107#1 0108^18 0108#0" << 0x0108 << "" << "64=0x51 65=0x12" << "name" << "81/18";
    QTest::newRow("preset 650 p1") << "0100=650 0107#1 0108^18 0108#1" << 0x0108 << "" << "64=0x55 65=0x11" << "name" << "85/17";
    QTest::newRow("preset 890.99 p0") << "0100=890.99 0108^13 0108#0" << 0x0108 << "" << "64=0x54 65=0x0D" << "name" << "84/13";
    QTest::newRow("preset 891 p1") << "0100=891 0107#1 0108^18 0108#2" << 0x0108 << "" << "64=0x57 65=0x10" << "name" << "87/16";
    // A key of 255 yields no preset call and no register write.
    QTest::newRow("preset key 255 is no query") << "0100=433 0108^255 0108#0" << 0x0108 << "" << "" << "name" << "";
    // The key 3 - 4 = -1 is negative, so no call and no write.
    QTest::newRow("preset negative key") << "0100=433 0108^3 0108#4" << 0x0108 << "" << "" << "name" << "";
    // Power steps from the tables of this model.
    QTest::newRow("step19 row0 n0 -> 15") << "0107#1 0108#0 3703#0" << 0x3703 << "9=0xF0" << "9=0xFF" << "name" << "";
    QTest::newRow("step19 row0 n9 -> 2") << "0107#1 0108#0 3703#9" << 0x3703 << "9=0xAF" << "9=0xA2" << "name" << "";
    // Past the last code of the row the low nibble is cleared, so 0xAF becomes 0xA0.
    QTest::newRow("step19 row0 n10 none") << "0107#1 0108#0 3703#10" << 0x3703 << "9=0xAF" << "9=0xA0" << "name" << "";
    QTest::newRow("step19 row15 n0 -> 15") << "0107#1 0108#15 3703#0" << 0x3703 << "" << "9=0x0F" << "name" << "";
    QTest::newRow("step14 row13 n4 -> 2") << "0107#0 0108#13 3705#4" << 0x3705 << "11=0x20" << "11=0x22" << "name" << "";
    QTest::newRow("step14 row0 n1 -> 4 reg 10") << "0107#0 0108#0 3704#1" << 0x3704 << "10=0x70" << "10=0x74" << "name" << "";
    QTest::newRow("step19 row19 none") << "0107#1 0108#19 3705#0" << 0x3705 << "11=0xFF" << "11=0xF0" << "name" << "";
    QTest::newRow("step14 row14 none") << "0107#0 0108#14 3703#0" << 0x3703 << "9=0x0F" << "9=0x00" << "name" << "";
    // Index -1 means no row, so the nibble is cleared as well.
    QTest::newRow("step no selection") << "0107#1 0108#-1 3703#0" << 0x3703 << "9=0x0F" << "9=0x00" << "name" << "";
    // Clock routing and selectors.
    QTest::newRow("routing 0") << "2005#0" << 0x2005 << "14=0x55 16=0xFF" << "14=0x5A 16=0xCF" << "name" << "";
    QTest::newRow("routing 1") << "2005#1" << 0x2005 << "14=0x55 16=0xFF" << "14=0xA5 16=0x3F" << "name" << "";
    // Each selector writes register 14 together with bits of register 16 that depend on the index.
    QTest::newRow("selector1 0") << "3701#0" << 0x3701 << "14=0xFF 16=0xFF" << "14=0xFF 16=0xCF" << "name" << "";
    QTest::newRow("selector1 1") << "3701#1" << 0x3701 << "14=0xFF 16=0xFF" << "14=0x7F 16=0xDF" << "name" << "";
    QTest::newRow("selector1 3") << "3701#3" << 0x3701 << "14=0xFF 16=0x00" << "14=0x7F 16=0x20" << "name" << "";
    QTest::newRow("selector2 1") << "3702#1" << 0x3702 << "14=0xFF 16=0xFF" << "14=0xF7 16=0x7F" << "name" << "";
    QTest::newRow("selector2 2") << "3702#2" << 0x3702 << "14=0xFF 16=0x00" << "14=0xF7 16=0x80" << "name" << "";
    QTest::newRow("selector2 0") << "3702#0" << 0x3702 << "14=0xFF 16=0xFF" << "14=0xFF 16=0x3F" << "name" << "";
    // Register 15 options.
    QTest::newRow("15 bit 4") << "3707#2" << 0x3707 << "15=0x00" << "15=0x10" << "name" << "";
    QTest::newRow("15 bit 5 off") << "3708#0" << 0x3708 << "15=0xFF" << "15=0xDF" << "name" << "";
    QTest::newRow("15 bits 1:0") << "3709#2" << 0x3709 << "15=0xFF" << "15=0xFE" << "name" << "";
    QTest::newRow("15 bits masked") << "3709#5" << 0x3709 << "15=0x00" << "15=0x01" << "name" << "";
    // The Direct Mode item reports "direct" and leaves register 16 alone.
    QTest::newRow("direct mode label") << "2001#1" << 0x2001 << "16=1" << "16=1" << "direct" << "";
    // The table switch only feeds other conversions: no write and no preset query.
    QTest::newRow("table switch exports only") << "0107#1" << 0x0107 << "" << "" << "name" << "";
}

void TstTxRegisterMap::wz410()
{
    check(WZ410Registers::model());
}

void TstTxRegisterMap::wz430_data()
{
    addColumns();
    commonRadioRows("WZ430");
    const QString x = QLatin1String(kCrystal);
    // This model keeps multiplier 12 above 50 kbps. At 100 kbps the divider registers differ from
    // the WZ410 row.
    QTest::newRow("100 kbps multiplier 12") << x + "0103=100" << 0x0103 << "" << "26=0x30 27=0x00 28=0x11 29=0x00" << "name" << "";
    QTest::newRow("300 kbps multiplier 12") << x + "0103=300" << 0x0103 << "" << "1=0x0F 3=0x50 26=0x90 27=0x00 28=0x4E 29=0x00" << "name" << "";
    QTest::newRow("300 kbps direct") << x + "0103=300 2001#1" << 0x0103 << "" << "1=0x0F 3=0x50 26=0x0C 27=0x00 28=0x35 29=0x00" << "name" << "";
    // Rule A applies even though item 0102 is at index 0.
    QTest::newRow("filter always A") << "0102#0 0105#1 0103=5" << 0x0105 << "" << "10=0x10 12=0x31 13=0x11" << "name" << "";
    // Mode and deviation have no register rule on this model and go to "base" untouched.
    QTest::newRow("mode to base") << "0102#0" << 0x0102 << "16=0" << "16=0" << "base" << "";
    QTest::newRow("deviation to base") << x + "0104=20" << 0x0104 << "" << "" << "base" << "";
    // Group 80 at 915 MHz shows that the band is ignored. The key is 13 - 2 = 11.
    QTest::newRow("preset p0 ignores band") << "0100=915 0108^13 0108#2" << 0x0108 << "" << "64=0x50 65=0x0B" << "name" << "80/11";
    QTest::newRow("preset p1") << "0100=315 0107#1 0108^18 0108#0" << 0x0108 << "" << "64=0x51 65=0x12" << "name" << "81/18";
    QTest::newRow("step19 row0 n0 -> 7") << "0107#1 0108#0 3703#0" << 0x3703 << "" << "9=0x07" << "name" << "";
    QTest::newRow("step19 row0 n3 -> 1") << "0107#1 0108#0 3703#3" << 0x3703 << "" << "9=0x01" << "name" << "";
    // The shorter row of this model runs out at n = 4, so the nibble is cleared.
    QTest::newRow("step19 row0 n4 none") << "0107#1 0108#0 3703#4" << 0x3703 << "9=0x0F" << "9=0x00" << "name" << "";
    QTest::newRow("step14 row13 n0 -> 15") << "0107#0 0108#13 3704#0" << 0x3704 << "" << "10=0x0F" << "name" << "";
    QTest::newRow("ratio 1") << x + "3706=1" << 0x3706 << "" << "22=0x76 23=0x02" << "name" << "";
    // Reported as "direct" whatever the index, here 0.
    QTest::newRow("direct mode label") << "2001#0" << 0x2001 << "" << "" << "direct" << "";
    // Same pattern as WZ410: the upper nibble of register 14 becomes 0xA and bits 7..6 of register
    // 16 are cleared.
    QTest::newRow("routing 1") << "2005#1" << 0x2005 << "14=0x00 16=0xC0" << "14=0xA0 16=0x00" << "name" << "";
}

void TstTxRegisterMap::wz430()
{
    check(WZ430Registers::model());
}

void TstTxRegisterMap::wz451_data()
{
    addColumns();
    commonRadioRows("WZ451");
    const QString x = QLatin1String(kCrystal);
    // No Direct Mode on this chip: the item, if present, changes nothing.
    QTest::newRow("100 kbps multiplier 8") << x + "0103=100 2001#1" << 0x0103 << "" << "26=0x20 27=0x00 28=0x21 29=0x00" << "name" << "";
    QTest::newRow("300 kbps multiplier 8") << x + "0103=300" << 0x0103 << "" << "1=0x0F 3=0x50 26=0x60 27=0x00 28=0x1E 29=0x00" << "name" << "";
    // The shared 2.4 kbps row started from 27=0xFC. Here register 27 starts at 0 and stays 0.
    QTest::newRow("2.4 kbps multiplier 12") << x + "0103=2.4" << 0x0103 << "" << "26=0x90 27=0x00 28=0x2D 29=0x1F" << "name" << "";
    QTest::newRow("deviation 20 kHz") << x + "0104=20" << 0x0104 << "" << "24=0x27 25=0x03" << "name" << "";
    QTest::newRow("filter B") << "0102#1 0105#0" << 0x0105 << "" << "10=0x70 12=0x70 13=0x11" << "name" << "";
    QTest::newRow("filter A") << "0102#2 0105#1 0103=2" << 0x0105 << "" << "10=0x10 12=0x31 13=0x11" << "name" << "";
    QTest::newRow("mode 2") << "0102#2" << 0x0102 << "16=0x04" << "16=0x01" << "name" << "";
    // Groups run 80..83 by band only. Table 1 still gives group 80.
    QTest::newRow("preset below 374") << "0100=315 0107#1 0108^13 0108#0" << 0x0108 << "" << "64=0x50 65=0x0D" << "name" << "80/13";
    QTest::newRow("preset 650") << "0100=650 0108^13 0108#1" << 0x0108 << "" << "64=0x52 65=0x0C" << "name" << "82/12";
    QTest::newRow("preset 891") << "0100=891 0108^13 0108#1" << 0x0108 << "" << "64=0x53 65=0x0C" << "name" << "83/12";
    // Items with no rule on this model all return "base" and leave the image as it was.
    QTest::newRow("table switch to base") << "0107#1" << 0x0107 << "" << "" << "base" << "";
    QTest::newRow("direct mode to base") << "2001#1" << 0x2001 << "" << "" << "base" << "";
    QTest::newRow("routing to base") << "2005#1" << 0x2005 << "" << "" << "base" << "";
    QTest::newRow("step to base") << "0107#1 3703#0" << 0x3703 << "9=3" << "9=3" << "base" << "";
    QTest::newRow("ratio to base") << x + "3706=1" << 0x3706 << "" << "" << "base" << "";
}

void TstTxRegisterMap::wz451()
{
    check(WZ451Registers::model());
}

// clang-format on

void TstTxRegisterMap::powerStepLabelsMatchCodes_data()
{
    // "wide" selects step table 1 with 19 rows, otherwise table 0 with 14 rows.
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("wide");
    QTest::newRow("WZ410 19") << "WZ410" << true;
    QTest::newRow("WZ410 14") << "WZ410" << false;
    QTest::newRow("WZ430 19") << "WZ430" << true;
    QTest::newRow("WZ430 14") << "WZ430" << false;
}

// The hook lists labels from a row and the conversion writes codes from the same row: option n
// must always be the label of the n-th code, and every table cell is a 4-bit code or 255.
void TstTxRegisterMap::powerStepLabelsMatchCodes()
{
    QFETCH(QString, model);
    QFETCH(bool, wide);
    const TxModel& rules =
        model == QLatin1String("WZ410") ? WZ410Registers::model() : WZ430Registers::model();
    // QVERIFY on a null table ends this row before the table is used.
    const PowerStepTable* table = rules.stepTable(wide ? 1 : 0);
    QVERIFY(table);
    // The table is square: size() bounds both rows and columns.
    QCOMPARE(table->size(), wide ? 19 : 14);
    for (int row = 0; row < table->size(); ++row) {
        const QStringList labels = table->labels(row);
        QVERIFY(!labels.isEmpty());
        int n = 0;
        // Cells holding 255 are skipped and take no option number. The label for column c is
        // size-1-c, so in a 19-row table column 0 is labelled "18".
        for (int c = 0; c < table->size(); ++c) {
            const int cell = table->cell(row, c);
            QVERIFY(cell == 255 || (cell >= 0 && cell <= 15));
            if (cell == 255)
                continue;
            QCOMPARE(labels.value(n), QString::number(table->size() - 1 - c));
            // code(row, n) must return the n-th non-255 cell of the row, which ties option n to
            // its label.
            QCOMPARE(table->code(row, n), std::optional<int>(cell));
            ++n;
        }
        QCOMPARE(labels.size(), n);
        // One option past the last returns an empty optional instead of a code.
        QCOMPARE(table->code(row, n), std::optional<int>());
    }
    // Rows outside 0..size-1 give empty label lists, including row -1.
    QVERIFY(table->labels(table->size()).isEmpty());
    QVERIFY(table->labels(-1).isEmpty());
}

void TstTxRegisterMap::selectorRule_data()
{
    QTest::addColumn<int>("index1");
    QTest::addColumn<int>("index2");
    // Four digits for step1, step2, step3 and ratio, a bar, then the refill Eids in hex.
    QTest::addColumn<QString>("expected"); // enabled steps/ratio, then refilled; "-" = no change
    QTest::newRow("0 0") << 0 << 0 << "0000|";
    QTest::newRow("1 0") << 1 << 0 << "0001|";
    QTest::newRow("0 1") << 0 << 1 << "0001|";
    QTest::newRow("1 1") << 1 << 1 << "0001|";
    QTest::newRow("2 0") << 2 << 0 << "1000|3703";
    QTest::newRow("0 2") << 0 << 2 << "1000|3703";
    QTest::newRow("2 1") << 2 << 1 << "1001|3703";
    QTest::newRow("1 2") << 1 << 2 << "1001|3703";
    QTest::newRow("2 2") << 2 << 2 << "1110|3703,3704,3705";
    QTest::newRow("3 0") << 3 << 0 << "-";
    QTest::newRow("0 3") << 0 << 3 << "-";
    QTest::newRow("-1 0") << -1 << 0 << "-";
    // Index 18 for the second selector gives the same state as index 2 in row "0 2".
    QTest::newRow("16 1 wraps to 0x20") << 0 << 18 << "1000|3703";
}

void TstTxRegisterMap::selectorRule()
{
    QFETCH(int, index1);
    QFETCH(int, index2);
    QFETCH(QString, expected);
    // key folds both indexes into one lookup key. Unmapped pairs such as index 3 or -1 give an
    // empty optional.
    const std::optional<TxSelectorRule::State> state =
        TxSelectorRule::lookup(TxSelectorRule::key(index1, index2));
    if (expected == QLatin1String("-")) {
        QVERIFY(!state);
        return;
    }
    QVERIFY(state);
    QStringList refill;
    // Eids print in hex without a prefix, so 0x3703 shows as "3703" to match the expected text.
    for (int eid : state->refill)
        refill << QString::number(eid, 16);
    // The bool flags become 0 or 1 through int.
    const QString got = QStringLiteral("%1%2%3%4|%5")
                            .arg(int(state->step1))
                            .arg(int(state->step2))
                            .arg(int(state->step3))
                            .arg(int(state->ratio))
                            .arg(refill.join(QLatin1Char(',')));
    QCOMPARE(got, expected);
}

// For WZ410 the group is 80 + 2 * band + (p != 0 ? 1 : 0), with band boundaries at 374, 650 and
// 891. So 650 with p0 gives 84, and 2000 with p255 gives 87. WZ430 ignores the band, and WZ451
// uses 80 + band and ignores p.
void TstTxRegisterMap::bandGroups_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<float>("rf");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("group");
    QTest::newRow("410 0 p0") << "WZ410" << 0.0f << 0 << 80;
    QTest::newRow("410 373.99 p1") << "WZ410" << 373.99f << 1 << 81;
    QTest::newRow("410 374 p0") << "WZ410" << 374.0f << 0 << 82;
    QTest::newRow("410 649.99 p1") << "WZ410" << 649.99f << 1 << 83;
    QTest::newRow("410 650 p0") << "WZ410" << 650.0f << 0 << 84;
    QTest::newRow("410 891 p0") << "WZ410" << 891.0f << 0 << 86;
    QTest::newRow("410 2000 p255") << "WZ410" << 2000.0f << 255 << 87;
    QTest::newRow("430 891 p0") << "WZ430" << 891.0f << 0 << 80;
    QTest::newRow("430 200 p3") << "WZ430" << 200.0f << 3 << 81;
    QTest::newRow("451 373.99") << "WZ451" << 373.99f << 1 << 80;
    QTest::newRow("451 374") << "WZ451" << 374.0f << 0 << 81;
    QTest::newRow("451 890.99") << "WZ451" << 890.99f << 1 << 82;
    QTest::newRow("451 891") << "WZ451" << 891.0f << 0 << 83;
}

void TstTxRegisterMap::bandGroups()
{
    QFETCH(QString, model);
    QFETCH(float, rf);
    QFETCH(int, p);
    QFETCH(int, group);
    const TxModel& rules = model == QLatin1String("WZ410")   ? WZ410Registers::model()
                           : model == QLatin1String("WZ430") ? WZ430Registers::model()
                                                             : WZ451Registers::model();
    // p is narrowed to quint8, so 255 passes unchanged and counts as nonzero.
    QCOMPARE(rules.powerGroup(rf, static_cast<quint8>(p)), group);
}

// Runs the slots without creating an application object. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TstTxRegisterMap)
#include "tst_txregistermap.moc"
