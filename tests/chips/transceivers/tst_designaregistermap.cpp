// The design-A register rules against the worked examples of the chip's register description:
// item settings in, register bytes out, on a plain image without page or database.
#include "designaradio.h"
#include "designaregistermap.h"
#include "rationalapprox.h"
#include "trxmapcontext.h"

#include <QtTest>

using Regs = QMap<quint8, quint8>;
// Registering the register map with QMetaType lets packetItems_data put whole address-to-byte maps
// into QTest columns. addColumn<Regs> and QFETCH need this registration.
Q_DECLARE_METATYPE(Regs)

namespace {

using MapContext = TrxMapContext;

} // namespace

// Each _data slot adds named rows, and the slot of the same name runs once per row, fetching its
// columns by name. Every test fills a TrxMapContext by hand, runs one convert or one DesignARadio
// setter, and compares the resulting image bytes. No page or database is involved.
class TstDesignARegisterMap : public QObject
{
    Q_OBJECT
private slots:
    void convertedEids_data();
    void convertedEids();
    void rfWordAndBand_data();
    void rfWordAndBand();
    void crystalAndDeviation();
    void rxDataRate_data();
    void rxDataRate();
    void rxBandwidthWorkedExample();
    void ratioChoice_data();
    void ratioChoice();
    void rateBand_data();
    void rateBand();
    void rationalApprox_data();
    void rationalApprox();
    void degenerateInputsKeepThePreset();
    void powerPresetGroup_data();
    void powerPresetGroup();
    void pins_data();
    void pins();
    void pinFunctionCodes();
    void packetItems_data();
    void packetItems();
    void dataLength_data();
    void dataLength();
    void exportLabels();
};

// Gives one row per model with the number of item ids its register map converts. WZ420 and WZ421
// share 81, WZ500 has 98 and WZ800 has 97.
void TstDesignARegisterMap::convertedEids_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("count");
    QTest::newRow("WZ420") << int(DesignAModel::WZ420) << 81;
    QTest::newRow("WZ421") << int(DesignAModel::WZ421) << 81;
    QTest::newRow("WZ500") << int(DesignAModel::WZ500) << 98;
    QTest::newRow("WZ800") << int(DesignAModel::WZ800) << 97;
}

// Besides the count, checks membership that varies by model. 0x0109 is present only for WZ500 and
// WZ800, and 0x3C02 for every model but WZ800. 0x3002 and 0x3403 (0x3402 + 1) are absent for all
// four.
void TstDesignARegisterMap::convertedEids()
{
    QFETCH(int, model);
    QFETCH(int, count);
    const QVector<int> eids = DesignARegisterMap(DesignAModel(model)).convertedEids();
    QCOMPARE(eids.size(), count);
    QVERIFY(eids.contains(0x3B00));
    QCOMPARE(eids.contains(0x0109), model == int(DesignAModel::WZ500) || model == int(DesignAModel::WZ800));
    QCOMPARE(eids.contains(0x3C02), model != int(DesignAModel::WZ800));
    QVERIFY(!eids.contains(0x3002));
    QVERIFY(!eids.contains(0x3402 + 1));
}

// Only the 433.92 row checks the four-byte word. Rows with an empty word check only the band code:
// 800 and 1000 give 0, 266.99 and 433.92 give 1, 350 gives 2 and 250 gives 3.
void TstDesignARegisterMap::rfWordAndBand_data()
{
    QTest::addColumn<float>("mhz");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<int>("band");
    QTest::newRow("433.92") << 433.92f << QByteArray::fromHex("1B1EB860") << 1;
    QTest::newRow("350") << 350.0f << QByteArray() << 2;
    QTest::newRow("250") << 250.0f << QByteArray() << 3;
    QTest::newRow("1000") << 1000.0f << QByteArray() << 0;
    QTest::newRow("800") << 800.0f << QByteArray() << 0;
    QTest::newRow("266.99") << 266.99f << QByteArray() << 1;
}

// Register 32 is preset to 0x15 so the test can show the band lands in bits 7:6 while bits 5:0
// survive. For example, band 1 turns 0x15 into 0x55.
void TstDesignARegisterMap::rfWordAndBand()
{
    QFETCH(float, mhz);
    QFETCH(QByteArray, word);
    QFETCH(int, band);
    MapContext ctx;
    ctx.image[32] = 0x15;
    ctx.floats[0x0100] = mhz;
    DesignARegisterMap(DesignAModel::WZ420).convert(0x0100, ctx);
    // An empty word column means the row checks no synthesizer bytes.
    if (!word.isEmpty())
        QCOMPARE(ctx.bytes(0, 4), word);
    QCOMPARE(ctx.image[32] >> 6, band);
    QCOMPARE(ctx.image[32] & 0x3F, 0x15);
}

// Converts the 0x0101 item at 26 and the 0x0104 item at 25 on WZ500. Bytes 8 to 11 must read 1A 00
// 00 00, that is 26 in the low byte. Register 48 starts at 0xFF, so the expected 0xF0 shows the
// deviation conversion clears its low four bits and keeps the high four.
void TstDesignARegisterMap::crystalAndDeviation()
{
    MapContext ctx;
    ctx.floats[0x0101] = 26.0f;
    ctx.floats[0x0104] = 25.0f;
    ctx.image[48] = 0xFF;
    const DesignARegisterMap map(DesignAModel::WZ500);
    map.convert(0x0101, ctx);
    map.convert(0x0104, ctx);
    QCOMPARE(ctx.bytes(8, 4), QByteArray::fromHex("1A000000"));
    QCOMPARE(ctx.image[48], quint8(0xF0));
    QCOMPARE(ctx.image[49], quint8(0x66));
}

// Rate 9.6 appears once per oversampling choice with different divider bytes for registers 50 to
// 52. The 64.4375 row expects the bytes its name calls a fallback.
void TstDesignARegisterMap::rxDataRate_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<bool>("oversample20");
    QTest::addColumn<QByteArray>("r50to52");
    QTest::newRow("9.6 k16") << 9.6f << false << QByteArray::fromHex("9964F7");
    QTest::newRow("9.6 k20") << 9.6f << true << QByteArray::fromHex("0C064D");
    QTest::newRow("64.4375 fallback") << 64.4375f << false << QByteArray::fromHex("010019");
}

// setRxDataRate receives no oversampling argument, so the row's choice reaches it only through
// register 48 bit 6, set only in the 0x7F preset. The expected 0x0F or 0x4F proves bits 5:4 are
// cleared while bit 6 and bits 3:0 are kept.
void TstDesignARegisterMap::rxDataRate()
{
    QFETCH(float, rate);
    QFETCH(bool, oversample20);
    QFETCH(QByteArray, r50to52);
    MapContext ctx;
    ctx.image[48] = oversample20 ? 0x7F : 0x3F; // bits 5:4 set beforehand: they must come out 00
    DesignARadio::setRxDataRate(ctx, rate, 26000.0f);
    QCOMPARE(ctx.bytes(50, 3), r50to52);
    QCOMPARE(ctx.image[48], quint8(oversample20 ? 0x4F : 0x0F));
}

// A single conversion of the rate item, with deviation 20 and crystal item 26 in place, writes
// many registers at once. The presets show which bits survive: 45 goes from 0xE0 to 0xE2, 57 keeps
// its 0x03 under the new 0x08, 28 keeps its high nibble 0xF0 and gains 5, and 88 is cleared.
void TstDesignARegisterMap::rxBandwidthWorkedExample()
{
    MapContext ctx;
    ctx.image[45] = 0xE0; // bit 4 clear
    ctx.image[57] = 0x03;
    ctx.image[88] = 0x01;
    ctx.image[28] = 0xF0;
    ctx.floats[0x0103] = 9.6f;
    ctx.floats[0x0104] = 20.0f;
    ctx.floats[0x0101] = 26.0f;
    // Register 48 stays zero here, so bit 6 is clear and the divider bytes checked at the end
    // equal those of rxDataRate's 16-times row.
    DesignARegisterMap(DesignAModel::WZ420).convert(0x0103, ctx);
    QCOMPARE(ctx.image[45], quint8(0xE2));
    QCOMPARE(ctx.image[46], quint8(0x8A));
    QCOMPARE(ctx.image[53], quint8(0xCA));
    QCOMPARE(ctx.image[57], quint8(0x08 | 0x03));
    QCOMPARE(ctx.bytes(60, 8), QByteArray::fromHex("04571800C8DA1F75"));
    QCOMPARE(ctx.image[114], quint8(0x41));
    QCOMPARE(ctx.image[18], quint8(0x01));
    QCOMPARE(ctx.image[20], quint8(0x18));
    QCOMPARE(ctx.image[88], quint8(0x00));
    QCOMPARE(ctx.image[28], quint8(0xF5));
    QCOMPARE(ctx.image[40], quint8(0x50));
    QCOMPARE(ctx.image[89], quint8(0x00));
    QCOMPARE(ctx.image[92], quint8(0xFF));
    QCOMPARE(ctx.image[54], quint8(0x74));
    // The same rate item also set the divider.
    QCOMPARE(ctx.bytes(50, 3), QByteArray::fromHex("9964F7"));
}

// The code column is the whole of register 57 after setRxBandwidth on an empty image. With rate
// and deviation varied, the chosen ratio shows up as 0x08, 0x74 or 0xBC.
void TstDesignARegisterMap::ratioChoice_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("deviation");
    QTest::addColumn<int>("code");
    // s = 4.84, q = 4.84 / 0.22 / 1 = 22 exactly: halfway between 24 and 20 keeps 24.
    QTest::newRow("tie 24/20") << 1.0f << 1.92f << 0x08;
    // q = 13.27: 12 is nearest.
    QTest::newRow("nearest 12") << 2.0f << 1.92f << 0x74;
    // q = 8.73: 8 is nearest.
    QTest::newRow("nearest 8") << 2.0f << 0.92f << 0xBC;
}

// The context starts empty, so register 57 has no preset bits to keep and can be compared whole.
void TstDesignARegisterMap::ratioChoice()
{
    QFETCH(float, rate);
    QFETCH(float, deviation);
    QFETCH(int, code);
    MapContext ctx;
    DesignARadio::setRxBandwidth(ctx, rate, deviation, 26000.0f);
    QCOMPARE(int(ctx.image[57]), code);
}

// Each row packs registers 114, 18 and 20, in that order, into three bytes. Rates 1 and 2 agree.
// From 9.6 to 10 register 114 moves from 0x41 to 0x61, and from 149 to 150 it moves from 0x81 to
// 0xC1. Rate 0.5 differs only in registers 18 and 20 (0x0B, 0xB8).
void TstDesignARegisterMap::rateBand_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<QByteArray>("r114r18r20");
    QTest::newRow("0.5") << 0.5f << QByteArray::fromHex("210BB8");
    QTest::newRow("1") << 1.0f << QByteArray::fromHex("210118");
    QTest::newRow("2") << 2.0f << QByteArray::fromHex("210118");
    QTest::newRow("9.6") << 9.6f << QByteArray::fromHex("410118");
    QTest::newRow("10") << 10.0f << QByteArray::fromHex("610118");
    QTest::newRow("149") << 149.0f << QByteArray::fromHex("810008");
    QTest::newRow("150") << 150.0f << QByteArray::fromHex("C10008");
}

// Deviation is held at 10 and the clock argument at 26000, so only the rate decides the three
// registers.
void TstDesignARegisterMap::rateBand()
{
    QFETCH(float, rate);
    QFETCH(QByteArray, r114r18r20);
    MapContext ctx;
    DesignARadio::setRxBandwidth(ctx, rate, 10.0f, 26000.0f);
    QByteArray got;
    got.append(char(ctx.image[114])).append(char(ctx.image[18])).append(char(ctx.image[20]));
    QCOMPARE(got, r114r18r20);
}

// In every row, the expected rest equals the denominator minus the numerator, where num/den
// approximates b/a. For example, 72/8125 matches 230.4/26000 and leaves 8125 - 72 = 8053. A ratio
// of 5000 is held to 1023/1, leaving -1022.
void TstDesignARegisterMap::rationalApprox_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<uint>("num");
    QTest::addColumn<int>("rest");
    QTest::addColumn<bool>("checkedOnly");
    QTest::newRow("3/1") << 1.0 << 3.0 << 3u << -2 << false;
    QTest::newRow("1/3") << 3.0 << 1.0 << 1u << 2 << false;
    QTest::newRow("above 1023") << 1.0 << 5000.0 << 1023u << -1022 << false;
    QTest::newRow("worked 72/8125") << 26000.0 << double(230.4f) << 72u << 8053 << false;
    // A zero or negative input is run only through the checked variant and is expected to fall
    // back to 1/1, with rest 0.
    QTest::newRow("a zero") << 0.0 << 3.0 << 1u << 0 << true;
    QTest::newRow("b negative") << 2.0 << -1.0 << 1u << 0 << true;
}

// Both approximation functions must agree on each normal row. The outputs are zeroed before the
// second call, so a matching result cannot be a leftover from the first call.
void TstDesignARegisterMap::rationalApprox()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(uint, num);
    QFETCH(int, rest);
    QFETCH(bool, checkedOnly);
    unsigned int gotNum = 0;
    int gotRest = 0;
    rationalApproxChecked(a, b, &gotNum, &gotRest);
    QCOMPARE(gotNum, num);
    QCOMPARE(gotRest, rest);
    if (!checkedOnly) {
        gotNum = 0;
        gotRest = 0;
        bestRationalApprox(a, b, &gotNum, &gotRest);
        QCOMPARE(gotNum, num);
        QCOMPARE(gotRest, rest);
    }
}

// An emptied crystal or rate field must not write garbage from 0/0: the preset stays.
void TstDesignARegisterMap::degenerateInputsKeepThePreset()
{
    // The divider bytes and register 48 get distinct nonzero presets, so any write to them would
    // change a compared value.
    MapContext ctx;
    ctx.image[50] = 0x11;
    ctx.image[51] = 0x22;
    ctx.image[52] = 0x33;
    ctx.image[48] = 0x20;
    ctx.floats[0x0103] = 0.0f;
    ctx.floats[0x0101] = 0.0f;
    DesignARegisterMap(DesignAModel::WZ420).convert(0x0103, ctx);
    QCOMPARE(ctx.bytes(50, 3), QByteArray::fromHex("112233"));
    QCOMPARE(ctx.image[48], quint8(0x20));
    // The filter still has defined inputs (1/1 approximations, N = 1024).
    QCOMPARE(ctx.image[62] & 0x07, 0x04);
    QCOMPARE(ctx.image[63], quint8(0x00));
}

void TstDesignARegisterMap::powerPresetGroup_data()
{
    QTest::addColumn<float>("mhz");
    QTest::addColumn<int>("pa");
    QTest::addColumn<int>("group");
    QTest::newRow("PA0 650") << 650.0f << 0 << 82;
    QTest::newRow("PA0 649.99") << 649.99f << 0 << 80;
    QTest::newRow("PA1 433.92") << 433.92f << 1 << 81;
    QTest::newRow("PA1 868") << 868.0f << 1 << 83;
}

// With power option 3 and firstPowerOption 20, every row expects preset row 17 of its group. The
// conversion must record that single pair in ctx.presets and apply the row's register bytes.
// Register 33 becomes 0x2A with the old bit 6 kept, giving 0x6A.
void TstDesignARegisterMap::powerPresetGroup()
{
    QFETCH(float, mhz);
    QFETCH(int, pa);
    QFETCH(int, group);
    MapContext ctx;
    ctx.floats[0x0100] = mhz;
    ctx.indexes[0x0108] = pa;
    ctx.indexes[0x0109] = 3;
    ctx.firstPowerOption = 20;
    ctx.image[33] = 0xC0; // bit 6 from before the preset stays, bit 7 is cleared
    ctx.presetRows[{group, 17}] = {{33, 0x2A}, {34, 0x77}};
    DesignARegisterMap(DesignAModel::WZ500).convert(0x0109, ctx);
    QCOMPARE(ctx.presets, (QVector<QPair<int, int>>{{group, 17}}));
    QCOMPARE(ctx.image[33], quint8(0x6A));
    QCOMPARE(ctx.image[34], quint8(0x77));
    // WZ420 has no power item.
    MapContext other;
    // A fresh context is used so that the WZ420 call sees none of the WZ500 setup.
    QCOMPARE(DesignARegisterMap(DesignAModel::WZ420).convert(0x0109, other).kind,
             DesignARegisterMap::Export::Kind::NotHandled);
}

// All four registers start at 0xFF, so each expected byte shows exactly which bits the conversion
// cleared, and 0xFF means untouched. On WZ500, path 0 moves a data pin's bits into register 88,
// while path 1 uses registers 77 and 78 like WZ420. WZ800 data index 1 gives the same 0x7A as pin
// 3. Clock rows also clear bits of register 17.
void TstDesignARegisterMap::pins_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("eid");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("path"); // item 0x2000
    QTest::addColumn<int>("r77");
    QTest::addColumn<int>("r78");
    QTest::addColumn<int>("r88");
    QTest::addColumn<int>("r17");
    // Before: r77 = 0xFF, r78 = 0xFF, r88 = 0xFF, r17 = 0xFF.
    const int a1 = int(DesignAModel::WZ420), b = int(DesignAModel::WZ500), c = int(DesignAModel::WZ800);
    QTest::newRow("A1 data pin 1") << a1 << 0x2001 << 0 << 0 << 0xBF << 0xAF << 0xFF << 0xFF;
    QTest::newRow("A1 data pin 2") << a1 << 0x2001 << 1 << 0 << 0xDF << 0xFA << 0xFF << 0xFF;
    QTest::newRow("A1 data pin 3") << a1 << 0x2001 << 2 << 0 << 0x7A << 0xFF << 0xFF << 0xFF;
    QTest::newRow("WZ500 data pin 1 path 1") << b << 0x2001 << 0 << 1 << 0xBF << 0xAF << 0xFF << 0xFF;
    QTest::newRow("WZ500 data pin 1 path 0") << b << 0x2001 << 0 << 0 << 0xFF << 0xFF << 0xEF << 0xFF;
    QTest::newRow("WZ500 data pin 2 path 2") << b << 0x2001 << 1 << 2 << 0xFF << 0xFF << 0xF7 << 0xFF;
    QTest::newRow("WZ500 data pin 3 path 0") << b << 0x2001 << 2 << 0 << 0xFF << 0xFF << 0xE7 << 0xFF;
    QTest::newRow("WZ800 data index 1 is pin 3") << c << 0x2001 << 1 << 3 << 0x7A << 0xFF << 0xFF << 0xFF;
    QTest::newRow("WZ800 data index 1 path 0") << c << 0x2001 << 1 << 0 << 0xFF << 0xFF << 0xE7 << 0xFF;
    QTest::newRow("A1 clock pin 1") << a1 << 0x2002 << 0 << 2 << 0xBF << 0x5F << 0xFF << 0xF8;
    QTest::newRow("A1 clock pin 2") << a1 << 0x2002 << 1 << 2 << 0xDF << 0xF5 << 0xFF << 0xF8;
    QTest::newRow("A1 clock pin 3") << a1 << 0x2002 << 2 << 2 << 0x75 << 0xFF << 0xFF << 0xF8;
    QTest::newRow("WZ500 clock path 2") << b << 0x2002 << 2 << 2 << 0x75 << 0xFF << 0xFF << 0xFD;
    QTest::newRow("WZ500 clock path 3") << b << 0x2002 << 0 << 3 << 0xBF << 0x5F << 0xFF << 0xF8;
    QTest::newRow("A1 function pin 3 index 5") << a1 << 0x3C00 << 5 << 0 << 0x76 << 0xFF << 0xFF << 0xFF;
    QTest::newRow("A1 function pin 1 index 6") << a1 << 0x3C01 << 6 << 0 << 0xBF << 0xDF << 0xFF << 0xFF;
    QTest::newRow("WZ500 function pin 2 index 9") << b << 0x3C02 << 9 << 0 << 0xDF << 0xFD << 0xFF << 0xFF;
}

// The path item 0x2000 is set on every row, including function-pin rows whose expected bytes show
// no dependence on it.
void TstDesignARegisterMap::pins()
{
    QFETCH(int, model);
    QFETCH(int, eid);
    QFETCH(int, index);
    QFETCH(int, path);
    QFETCH(int, r77);
    QFETCH(int, r78);
    QFETCH(int, r88);
    QFETCH(int, r17);
    MapContext ctx;
    for (quint8 addr : {17, 77, 78, 88})
        ctx.image[addr] = 0xFF;
    ctx.indexes[eid] = index;
    ctx.indexes[0x2000] = path;
    DesignARegisterMap(DesignAModel(model)).convert(eid, ctx);
    QCOMPARE(int(ctx.image[77]), r77);
    QCOMPARE(int(ctx.image[78]), r78);
    QCOMPARE(int(ctx.image[88]), r88);
    QCOMPARE(int(ctx.image[17]), r17);
}

// Maps option indexes to pin function codes. Only the first nine WZ421 codes are compared. WZ800
// inserts 7, 8 and 9 between 6 and 13, giving twelve codes.
void TstDesignARegisterMap::pinFunctionCodes()
{
    QVector<int> a1, a2;
    for (int i = 0; i < 12; ++i) {
        a1 << DesignARegisterMap::pinFunctionCode(DesignAModel::WZ421, i);
        a2 << DesignARegisterMap::pinFunctionCode(DesignAModel::WZ800, i);
    }
    QCOMPARE(a1.mid(0, 9), (QVector<int>{0, 1, 2, 3, 4, 6, 13, 14, 15}));
    QCOMPARE(a2, (QVector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 13, 14, 15}));
}

// Only registers listed in the after column are compared, and registers absent from before read as
// 0 through QMap::value. Payload length is written as text minus one, least significant byte
// first, so 100 gives 0x63 0x00 and 0 wraps to 0xFFFF. Hex texts go least significant byte first:
// "0A0B0C0D" puts 0x0D at the lowest address. Scramble init "1A5" puts 0xA5 in register 112 and
// sets bit 0 of register 113.
void TstDesignARegisterMap::packetItems_data()
{
    QTest::addColumn<int>("eid");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Regs>("before");
    QTest::addColumn<Regs>("after");
    QTest::newRow("format 0") << 0x1000 << 0 << "" << Regs{{14, 0xF8}} << Regs{{14, 0xFC}};
    QTest::newRow("format 1") << 0x1000 << 1 << "" << Regs{{14, 0xFF}} << Regs{{14, 0xF8}};
    QTest::newRow("format 4") << 0x1000 << 4 << "" << Regs{{14, 0xF8}} << Regs{{14, 0xFB}};
    QTest::newRow("preamble 100") << 0x3104 << 0 << "100" << Regs{} << Regs{{55, 0xC8}};
    QTest::newRow("preamble 200") << 0x3104 << 0 << "200" << Regs{} << Regs{{55, 0x90}};
    QTest::newRow("0x3006 0") << 0x3006 << 0 << "0" << Regs{{160, 0xC0}} << Regs{{160, 0xFF}};
    QTest::newRow("0x3006 1") << 0x3006 << 0 << "1" << Regs{{160, 0x00}} << Regs{{160, 0x3E}};
    QTest::newRow("payload length 100") << 0x3901 << 0 << "100" << Regs{} << Regs{{125, 0x63}, {126, 0x00}};
    QTest::newRow("payload length 0") << 0x3901 << 0 << "0" << Regs{} << Regs{{125, 0xFF}, {126, 0xFF}};
    QTest::newRow("polynomial 6") << 0x3802 << 6 << ""
                                  << Regs{} << Regs{{149, 0x21}, {150, 0x10}, {151, 0x00}, {152, 0x00}};
    // Polynomial indexes -1 and 9 leave the preset byte as it was.
    QTest::newRow("polynomial -1 keeps") << 0x3802 << -1 << "" << Regs{{149, 0x55}} << Regs{{149, 0x55}};
    QTest::newRow("polynomial 9 keeps") << 0x3802 << 9 << "" << Regs{{152, 0x55}} << Regs{{152, 0x55}};
    QTest::newRow("crc init") << 0x3803 << 0 << "0A0B0C0D"
                              << Regs{} << Regs{{153, 0x0D}, {154, 0x0C}, {155, 0x0B}, {156, 0x0A}};
    QTest::newRow("address value") << 0x3404 << 0 << "0A0B0C0D"
                                   << Regs{} << Regs{{130, 0x0D}, {131, 0x0C}, {132, 0x0B}, {133, 0x0A}};
    QTest::newRow("address mask") << 0x3405 << 0 << "11223344"
                                  << Regs{} << Regs{{134, 0x44}, {135, 0x33}, {136, 0x22}, {137, 0x11}};
    QTest::newRow("seqnum value") << 0x3503 << 0 << "1A2B" << Regs{} << Regs{{139, 0x2B}, {140, 0x1A}};
    QTest::newRow("scramble init") << 0x3907 << 0 << "1A5" << Regs{{113, 0xFE}} << Regs{{113, 0xFF}, {112, 0xA5}};
    QTest::newRow("sync length 3") << 0x3201 << 3 << "" << Regs{{116, 0xF8}} << Regs{{116, 0xFB}};
    QTest::newRow("address length 2") << 0x3402 << 2 << "" << Regs{{129, 0xCF}} << Regs{{129, 0xEF}};
    QTest::newRow("crc on") << 0x3800 << 1 << "" << Regs{{14, 0x00}} << Regs{{14, 0x20}};
    QTest::newRow("crc range off") << 0x3807 << 0 << "" << Regs{{128, 0xFF}} << Regs{{128, 0xEF}};
    QTest::newRow("format-3 length size") << 0x3A00 << 1 << "" << Regs{{14, 0x00}} << Regs{{14, 0x40}};
    QTest::newRow("twin 0x3D07") << 0x3D07 << 5 << "" << Regs{{13, 0x00}} << Regs{{13, 0x04}};
    QTest::newRow("mode 0") << 0x0102 << 0 << "" << Regs{{45, 0x08}, {48, 0x00}} << Regs{{45, 0x00}, {48, 0x80}};
    QTest::newRow("mode 2") << 0x0102 << 2 << "" << Regs{{45, 0x00}, {48, 0x80}} << Regs{{45, 0x08}, {48, 0x00}};
    QTest::newRow("0x0106 on") << 0x0106 << 1 << "" << Regs{} << Regs{{55, 0x10}, {56, 0xD1}};
    QTest::newRow("0x0107 on") << 0x0107 << 1 << "" << Regs{{40, 0xEF}} << Regs{{40, 0xF0}};
}

// Every row runs on WZ420 and also asserts that the item is handled, so a silently ignored eid
// cannot pass by its preset alone.
void TstDesignARegisterMap::packetItems()
{
    QFETCH(int, eid);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(Regs, before);
    QFETCH(Regs, after);
    MapContext ctx;
    ctx.image = before;
    ctx.indexes[eid] = index;
    ctx.texts[eid] = text;
    QVERIFY(DesignARegisterMap(DesignAModel::WZ420).convert(eid, ctx).kind !=
            DesignARegisterMap::Export::Kind::NotHandled);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QCOMPARE(int(ctx.image.value(it.key())), int(it.value()));
}

// The switches give option indexes for the eight items named in the column comment, in that order.
// The expected value is registers 125 and 126 read least significant first. With everything off,
// length 10 gives 9, and 65536 gives 0xFFFF.
void TstDesignARegisterMap::dataLength_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QVector<int>>("switches"); // 3300, 3301, 3400, 3401, 3402, 3500, 3501, 3600
    QTest::addColumn<int>("expected");
    QTest::newRow("all off") << "10" << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0} << 9;
    QTest::newRow("all on") << "10" << QVector<int>{1, 1, 1, 0, 3, 1, 1, 1} << 18;
    QTest::newRow("address after length") << "10" << QVector<int>{1, 1, 1, 1, 3, 1, 1, 1} << 14;
    QTest::newRow("length off, address on") << "10" << QVector<int>{0, 1, 1, 1, 1, 0, 0, 0} << 11;
    QTest::newRow("65536") << "65536" << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0} << 0xFFFF;
}

// Every row uses WZ800 and a context that holds only the length text and the eight switches.
void TstDesignARegisterMap::dataLength()
{
    QFETCH(QString, length);
    QFETCH(QVector<int>, switches);
    QFETCH(int, expected);
    MapContext ctx;
    ctx.texts[0x3B00] = length;
    const int eids[] = {0x3300, 0x3301, 0x3400, 0x3401, 0x3402, 0x3500, 0x3501, 0x3600};
    for (int i = 0; i < 8; ++i)
        ctx.indexes[eids[i]] = switches.at(i);
    DesignARegisterMap(DesignAModel::WZ800).convert(0x3B00, ctx);
    // Register 126 is shifted into the high byte to form the 16-bit value.
    QCOMPARE(ctx.image[125] | (ctx.image[126] << 8), expected);
}

// convert is called on an empty context, so these checks rest only on the eid. Three eids must
// return fixed labels, and the rest must report the ItemName kind.
void TstDesignARegisterMap::exportLabels()
{
    MapContext ctx;
    const DesignARegisterMap map(DesignAModel::WZ500);
    QCOMPARE(QString::fromLatin1(map.convert(0x3201, ctx).label), QStringLiteral("SyncWord Length"));
    QCOMPARE(QString::fromLatin1(map.convert(0x3A06, ctx).label), QStringLiteral("Payload Scramble Init"));
    QCOMPARE(QString::fromLatin1(map.convert(0x3502, ctx).label), QStringLiteral("Seqnum Increase Source"));
    QCOMPARE(map.convert(0x3301, ctx).kind, DesignARegisterMap::Export::Kind::ItemName);
    QCOMPARE(map.convert(0x0100, ctx).kind, DesignARegisterMap::Export::Kind::ItemName);
    QCOMPARE(map.convert(0x3609, ctx).kind, DesignARegisterMap::Export::Kind::ItemName);
}

QTEST_APPLESS_MAIN(TstDesignARegisterMap)
#include "tst_designaregistermap.moc"
