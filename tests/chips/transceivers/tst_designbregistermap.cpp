// The design-B register rules against the worked examples of the chip's register description and
// against values worked out by hand from its formulas: item settings in, register bytes out, on a
// plain image without page or database. Crystal 26 MHz throughout.
#include "designbradio.h"
#include "designbregistermap.h"
#include "trxmapcontext.h"

#include <QtTest>

using Regs = QMap<int, int>;
using Timers = QMap<int, float>;
// Registering Regs and Timers lets QTest::addColumn and QFETCH carry these maps as row data. Regs
// maps a register address or an item id to an int; in an expected set, -1 means the register must
// stay unwritten.
Q_DECLARE_METATYPE(Regs)
Q_DECLARE_METATYPE(Timers)

namespace {

// Crystal 26 MHz unless a case says otherwise.
class MapContext : public TrxMapContext
{
public:
    // Each context starts with crystal item 0x0101 at 26.0. The timer and degenerate cases remove
    // it or set it to zero to see what a rule does without a crystal.
    MapContext() { floats[0x0101] = 26.0f; }

    // Writes register values into the image before a conversion, so a case can check which bits a
    // rule keeps. Both key and value are cut to 8 bits, so a -1 here would land as 0xFF.
    void preset(const Regs& regs)
    {
        for (auto it = regs.cbegin(); it != regs.cend(); ++it)
            image[quint8(it.key())] = quint8(it.value());
    }
};

// Compares the registers of expected; reports the first that differs.
bool matches(const MapContext& ctx, const Regs& expected, QString& message)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A register the conversion never wrote reads as -1. Real bytes are 0..255, so an expected
        // -1 can only match an absent register.
        const int actual = ctx.image.contains(quint8(it.key())) ? ctx.image.value(quint8(it.key())) : -1;
        if (actual != it.value()) {
            message = QStringLiteral("register %1: %2, expected %3").arg(it.key()).arg(actual).arg(it.value());
            return false;
        }
    }
    // Only the registers named in expected are checked; anything else the rule wrote is ignored.
    return true;
}

} // namespace

// Each private slot is one test. A slot with a matching _data slot runs once per newRow, and
// QFETCH reads that row's columns.
class TstDesignBRegisterMap : public QObject
{
    Q_OBJECT
private slots:
    void convertedEids_data();
    void convertedEids();
    void synthesizerAndBand_data();
    void synthesizerAndBand();
    void divider_data();
    void divider();
    void deviation_data();
    void deviation();
    void rxFilterAndPhaseStep();
    void rxFilterSubDivider();
    void modeTwo_data();
    void modeTwo();
    void phaseStepReadsThePresetWhenTheRateIsNotConverted();
    void slotFilter_data();
    void slotFilter();
    void timers_data();
    void timers();
    void itemRules_data();
    void itemRules();
    void powerPresetGroup_data();
    void powerPresetGroup();
    void exportLines();
    void degenerateInputsKeepThePreset();
};

void TstDesignBRegisterMap::convertedEids_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("count");
    // WZ510 converts four more items than WZ810; they are the four ids checked against the model
    // in the first loop below.
    QTest::newRow("WZ510") << int(DesignBModel::WZ510) << 129;
    QTest::newRow("WZ810") << int(DesignBModel::WZ810) << 125;
}

void TstDesignBRegisterMap::convertedEids()
{
    QFETCH(int, model);
    QFETCH(int, count);
    // The list is built from a fresh map per model, with no context, so it depends only on the
    // model.
    const QVector<int> eids = DesignBRegisterMap(DesignBModel(model)).convertedEids();
    QCOMPARE(eids.size(), count);
    const bool wz510 = model == int(DesignBModel::WZ510);
    for (int eid : {0x2001, 0x2002, 0x3501, 0x3502})
        QCOMPARE(eids.contains(eid), wz510);
    // These ids are converted by both models. They include the first slot-filter item 0x3137 and
    // the preamble match length 0x3205, which are tested further down.
    for (int eid : {0x0100, 0x010B, 0x3137, 0x3205, 0x3500, 0x3503, 0x4208, 0x4816})
        QVERIFY(eids.contains(eid));
    // Neighbouring ids that neither model converts. 0x313A would be a fourth slot-filter item;
    // slot 4 is only reachable through DesignBRadio::setSlotFilter, as the slotFilter case shows.
    for (int eid : {0x0001, 0x010C, 0x3001, 0x3002, 0x3114, 0x3117, 0x313A, 0x3206, 0x4007, 0x4209, 0x4817})
        QVERIFY2(!eids.contains(eid), qPrintable(QString::number(eid, 16)));
}

void TstDesignBRegisterMap::synthesizerAndBand_data()
{
    QTest::addColumn<float>("mhz");
    QTest::addColumn<QByteArray>("r0to3");
    QTest::addColumn<int>("nibble");
    // r0to3 holds the expected registers 0 to 3 in address order. nibble is the band code expected
    // in the low four bits of register 10.
    QTest::newRow("433.92") << 433.92f << QByteArray::fromHex("601C2C44") << 0;
    QTest::newRow("315") << 315.0f << QByteArray::fromHex("78620783") << 8;
    QTest::newRow("868.35") << 868.35f << QByteArray::fromHex("107A5908") << 8;
    // Band bounds are inclusive.
    QTest::newRow("230") << 230.0f << QByteArray() << 0;
    // 250.5 and 560 both give band 15, while 230 gives 0 and 560.1 gives 8. So 560 belongs to the
    // lower band and the change happens just above it.
    QTest::newRow("250.5") << 250.5f << QByteArray() << 15;
    QTest::newRow("560") << 560.0f << QByteArray() << 15;
    QTest::newRow("560.1") << 560.1f << QByteArray() << 8;
}

void TstDesignBRegisterMap::synthesizerAndBand()
{
    QFETCH(float, mhz);
    QFETCH(QByteArray, r0to3);
    QFETCH(int, nibble);
    MapContext ctx;
    // Register 10 is preset to 0xA5 so the check 0xA0 | nibble proves the rule replaces only the
    // low nibble and keeps the high 0xA.
    ctx.image[10] = 0xA5;
    ctx.floats[0x0100] = mhz;
    DesignBRegisterMap(DesignBModel::WZ510).convert(0x0100, ctx);
    // The band-bound rows carry an empty r0to3; for those, only register 10 and register 3 are
    // checked.
    if (!r0to3.isEmpty())
        QCOMPARE(ctx.bytes(0, 4), r0to3);
    QCOMPARE(int(ctx.image[10]), 0xA0 | nibble);
    // At the two exact bounds the whole of register 3 is known. The float keys compare exactly
    // because they are the same literals as the row data.
    const QMap<float, int> register3 = {{230.0f, 0xC2}, {560.0f, 0x45}};
    if (register3.contains(mhz))
        QCOMPARE(int(ctx.image[3]), register3.value(mhz));
    // Between the bounds only bits 7:6 of register 3 are checked: 3 at 250.5 MHz and 0 above 560
    // MHz.
    if (mhz == 250.5f)
        QCOMPARE(ctx.image[3] >> 6, 3);
    if (mhz > 560.0f)
        QCOMPARE(ctx.image[3] >> 6, 0);
}

void TstDesignBRegisterMap::divider_data()
{
    QTest::addColumn<float>("kbps");
    QTest::addColumn<QByteArray>("r130to132");
    QTest::addColumn<int>("r14");
    QTest::addColumn<int>("r15");
    // g = 3200: v = 12, u = 8113.
    QTest::newRow("2.4") << 2.4f << QByteArray::fromHex("B11F0C") << 0x11 << 0x22;
    QTest::newRow("9.6") << 9.6f << QByteArray::fromHex("8D1F30") << 0x11 << 0x22;
    // Only the 100 kbps row rewrites registers 14 and 15, to 120 and 36. At 2.4, 9.6 and 50 kbps
    // they keep the preset 0x11 and 0x22.
    QTest::newRow("100") << 100.0f << QByteArray::fromHex("3D0004") << 120 << 36;
    QTest::newRow("50") << 50.0f << QByteArray::fromHex("3F0002") << 0x11 << 0x22;
}

void TstDesignBRegisterMap::divider()
{
    QFETCH(float, kbps);
    QFETCH(QByteArray, r130to132);
    QFETCH(int, r14);
    QFETCH(int, r15);
    MapContext ctx;
    // Register 133 is preset to 0xF3 and must come out 0xF0. Its low two bits carry the top of v,
    // which is 0 for every row, and bits 7:2 stay as they were.
    ctx.preset({{14, 0x11}, {15, 0x22}, {133, 0xF3}});
    ctx.floats[0x0103] = kbps;
    // A deviation is given as well, since converting the rate also fills in the receive filter,
    // which depends on the deviation (see rxFilterSubDivider).
    ctx.floats[0x0104] = 5.0f;
    DesignBRegisterMap(DesignBModel::WZ510).convert(0x0103, ctx);
    QCOMPARE(ctx.bytes(130, 3), r130to132);
    QCOMPARE(int(ctx.image[133]), 0xF0);
    QCOMPARE(int(ctx.image[14]), r14);
    QCOMPARE(int(ctx.image[15]), r15);

    // v = 1024 still passes and writes its ten bits as 0; v = 1201 falls back to v = 1 and
    // u = crystal / B (26000000 / 19216 = 1353).
    MapContext edge;
    // 0xFF in register 133 turns into 0xFC: the top bits of v are written as 0 and the other six
    // bits are kept.
    edge.image[133] = 0xFF;
    // This calls the divider helper directly with its two numbers, skipping the rate item. The
    // expected u in registers 130 and 131 is 0x0401.
    DesignBRadio::setDataRateDivider(edge, 64, 2049);
    QCOMPARE(edge.bytes(130, 3), QByteArray::fromHex("010400"));
    QCOMPARE(int(edge.image[133]), 0xFC);
    MapContext fallback;
    DesignBRadio::setDataRateDivider(fallback, 1201, 26000000);
    // Register 133 was never preset here, yet bytes(130, 4) expects a 0 in it. So the fallback
    // still writes the top bits of v, and v = 1 lands in register 132.
    QCOMPARE(fallback.bytes(130, 4), QByteArray::fromHex("49050100"));
}

void TstDesignBRegisterMap::deviation_data()
{
    QTest::addColumn<float>("khz");
    QTest::addColumn<QByteArray>("r128to129");
    // Registers 128 and 129 hold the deviation word low byte first: 0x0327 = 807 for 20 kHz and
    // 0x00CA = 202 for 5 kHz, close to the four-to-one ratio of the inputs.
    QTest::newRow("20") << 20.0f << QByteArray::fromHex("2703");
    QTest::newRow("5") << 5.0f << QByteArray::fromHex("CA00");
}

void TstDesignBRegisterMap::deviation()
{
    QFETCH(float, khz);
    QFETCH(QByteArray, r128to129);
    MapContext ctx;
    ctx.floats[0x0104] = khz;
    // WZ810 is used here, while the other rate cases use WZ510.
    DesignBRegisterMap(DesignBModel::WZ810).convert(0x0104, ctx);
    QCOMPARE(ctx.bytes(128, 2), r128to129);
}

void TstDesignBRegisterMap::rxFilterAndPhaseStep()
{
    for (DesignBModel model : {DesignBModel::WZ510, DesignBModel::WZ810}) {
        MapContext ctx;
        // Registers 139, 149, 154 and 177 are preset with bits set, so the checks show which bits
        // each rule keeps. Register 145 is preset to 0xFF but must come out 0x20, so it is
        // overwritten completely.
        ctx.preset({{139, 0xFF}, {148, 0x40}, {149, 0xC0}, {154, 0xFC}, {177, 0xFC}, {145, 0xFF}});
        ctx.floats[0x0100] = 433.92f;
        ctx.floats[0x0103] = 2.4f;
        ctx.floats[0x0104] = 5.0f;
        ctx.indexes[0x0106] = 1;
        const DesignBRegisterMap map(model);
        map.convert(0x0103, ctx);
        QCOMPARE(int(ctx.image[139]), 0x7C); // bits 6:3 kept, bit 7 cleared, code 4
        // Covers registers 141 to 147 in one run. Register 145 inside this run is 0x20 whatever
        // its preset.
        QCOMPARE(ctx.bytes(141, 7), QByteArray::fromHex("33330E0A20CB89"));
        QCOMPARE(int(ctx.image[161]), 0x2A);
        QCOMPARE(ctx.bytes(164, 6), QByteArray::fromHex("3E01831C7D02"));
        // Registers 175 and 176 get 0x51 and 0x2A. Slot 1 of slotFilter expects the same two bytes
        // in registers 155 and 156 for the same 2.4 kbps and 5 kHz.
        QCOMPARE(ctx.bytes(175, 2), QByteArray::fromHex("512A"));
        // Register 177 keeps its preset 0xFC.
        QCOMPARE(int(ctx.image[177]), 0xFC);
        // Mode item 0x0102 is not set here. Register 170, and 182 on WZ510, are only written once
        // the mode is 2, as modeTwo shows.
        QVERIFY(!ctx.image.contains(182));
        QVERIFY(!ctx.image.contains(170));

        // The phase step runs after the rate conversion, so it reads registers 139 and 146 as the
        // rate rule just wrote them.
        map.convert(0x0106, ctx);
        // Register 149 goes from 0xC0 to 0xC8: the phase-step value fills the low bits and the
        // preset top bits survive.
        QCOMPARE(int(ctx.image[149]), 0xC8);
        QCOMPARE(ctx.bytes(151, 3), QByteArray::fromHex("E80955"));
        QCOMPARE(int(ctx.image[154]), 0xFC);
        // Bit 0 of register 148 follows the option index of 0x0106: index 1 sets it, and index 0
        // clears it again with the other bits kept.
        QCOMPARE(int(ctx.image[148]), 0x41);
        ctx.indexes[0x0106] = 0;
        map.convert(0x0106, ctx);
        QCOMPARE(int(ctx.image[148]), 0x40);
    }
}

void TstDesignBRegisterMap::rxFilterSubDivider()
{
    // 1.2 kbps, 2 kHz: no table-A entry fits, table B at 0, the sub-divider stops at F = 3;
    // 33 / 1.2 is 27.499998 in single precision.
    MapContext ctx;
    ctx.floats[0x0103] = 1.2f;
    ctx.floats[0x0104] = 2.0f;
    DesignBRegisterMap(DesignBModel::WZ510).convert(0x0103, ctx);
    // Registers 145 and 147 come out 0x32 and 0x88 on an empty image. Register 161 takes the
    // truncated 27 from the single-precision quotient in the comment above.
    QCOMPARE(int(ctx.image[145]), 0x32);
    QCOMPARE(int(ctx.image[147]), 0x88);
    QCOMPARE(int(ctx.image[161]), 27);
}

void TstDesignBRegisterMap::modeTwo_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<Regs>("expected");
    // Registers that mode 2 writes on both models. Only register 147 differs by model (0x8C on
    // WZ510, 0x88 on WZ810), and registers 182 and 184 are WZ510 only.
    const Regs common = {{146, 0xC9}, {164, 15}, {165, 0}, {166, 34}, {167, 0}, {168, 255}, {169, 0x1F}, {170, 50}};
    Regs wz510 = common;
    wz510.insert(147, 0x8C);
    wz510.insert(182, 0x3C);
    wz510.insert(184, 0x07);
    Regs wz810 = common;
    wz810.insert(147, 0x88);
    QTest::newRow("WZ510") << int(DesignBModel::WZ510) << wz510;
    QTest::newRow("WZ810") << int(DesignBModel::WZ810) << wz810;
}

void TstDesignBRegisterMap::modeTwo()
{
    QFETCH(int, model);
    QFETCH(Regs, expected);
    MapContext ctx;
    ctx.indexes[0x0102] = 2;
    ctx.floats[0x0103] = 2.4f;
    ctx.floats[0x0104] = 5.0f;
    const DesignBRegisterMap map{DesignBModel(model)};
    map.convert(0x0103, ctx);
    QString message;
    QVERIFY2(matches(ctx, expected, message), qPrintable(message));
    // Checks that register 182 is absent on WZ810, not only that it has some value.
    QCOMPARE(ctx.image.contains(182), model == int(DesignBModel::WZ510));

    // The mode item itself: register 46 bits 7:6 = 00, register 133 bit 7 set, bits 6 and 2 clear.
    ctx.preset({{46, 0xFF}, {133, 0x7F}});
    // The mode item is still index 2 from above. Register 46 goes 0xFF to 0x3F, and register 133
    // goes 0x7F to 0xBB: bit 7 set, bits 6 and 2 cleared, the rest kept.
    map.convert(0x0102, ctx);
    QCOMPARE(int(ctx.image[46]), 0x3F);
    QCOMPARE(int(ctx.image[133]), 0xBB);
    ctx.indexes[0x0102] = 0;
    // At index 0 the same bits flip the other way: register 46 bit 7 set (0x3F to 0xBF), and
    // register 133 bit 7 cleared and bit 2 set (0x80 to 0x04).
    ctx.preset({{46, 0x3F}, {133, 0x80}});
    map.convert(0x0102, ctx);
    QCOMPARE(int(ctx.image[46]), 0xBF);
    QCOMPARE(int(ctx.image[133]), 0x04);
}

// With the rate item not converted, the phase step divides by the preset's registers 139 and 146.
void TstDesignBRegisterMap::phaseStepReadsThePresetWhenTheRateIsNotConverted()
{
    MapContext ctx;
    ctx.preset({{139, 0x02}, {146, 0xC1}}); // clock 13000, e = 2, D = 8: d = 1625
    // The rate is only read as a number, 100 kbps. It is not converted, so registers 139 and 146
    // keep the preset values below.
    ctx.floats[0x0103] = 100.0f;
    ctx.indexes[0x0106] = 1;
    DesignBRegisterMap(DesignBModel::WZ510).convert(0x0106, ctx);
    // F = trunc(40 pi 4096 / 1625 + 0.5) = 317; G = trunc(16.25 + 0.5) = 16; 64 / 2 = 32.
    QCOMPARE(ctx.bytes(151, 3), QByteArray::fromHex("3D0110"));
    QCOMPARE(int(ctx.image[149]), 32);
}

void TstDesignBRegisterMap::slotFilter_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<float>("kbps");
    QTest::addColumn<float>("deviation");
    QTest::addColumn<Regs>("preset");
    QTest::addColumn<Regs>("expected");
    // Clock 26000 / 4, halved: 3250; divider 4 x 2 x 2 x 2 = 32, T = 101; table A entry 1 fits.
    QTest::newRow("slot 1, 2.4 kbps") << 1 << 2.4f << 5.0f << Regs{{139, 0x04}, {146, 0xCB}, {215, 0xF5}}
                                      << Regs{{155, 0x51}, {156, 0x2A}, {212, 0x07}, {216, 0x10}, {215, 0xF0}};
    // Clock 26000 / 2, not halved (bit 7); 2 x 1 x 2 x 2 = 8, T = 1625, s = 8.125: table A at 1
    // (110.5 between 100 and 150), table B at 1 (63.4 above 50).
    QTest::newRow("slot 2, 100 kbps") << 2 << 100.0f << 50.0f << Regs{{139, 0x82}, {146, 0xC1}, {215, 0x5A}}
                                      << Regs{{157, 0x04}, {158, 0x01}, {213, 0x27}, {216, 0x20}, {215, 0x0A}};
    // 1.2 kbps, 2 kHz: table B at 0 and the sub-divider F = 3 gives D = 2.
    QTest::newRow("slot 3, 1.2 kbps") << 3 << 1.2f << 2.0f << Regs{{139, 0x04}, {146, 0xCB}, {216, 0x8F}}
                                      << Regs{{159, 0xA2}, {160, 0x54}, {214, 0x03}, {216, 0xC2}};
    // Slot 4 goes through DesignBRadio::setSlotFilter, since no item exists for it. Every -1
    // asserts that no per-slot register was written.
    QTest::newRow("slot 4 writes nothing") << 4 << 2.4f << 5.0f << Regs{{139, 0x04}, {146, 0xCB}}
                                           << Regs{{155, -1}, {157, -1}, {159, -1}, {212, -1}, {216, -1}};
}

void TstDesignBRegisterMap::slotFilter()
{
    QFETCH(int, slot);
    QFETCH(float, kbps);
    QFETCH(float, deviation);
    QFETCH(Regs, preset);
    QFETCH(Regs, expected);
    MapContext ctx;
    ctx.preset(preset);
    ctx.floats[0x0104] = deviation;
    // Slots 1 to 3 map onto items 0x3137 to 0x3139. The slot's rate is stored under that item.
    const int eid = 0x3136 + slot;
    ctx.floats[eid] = kbps;
    // Slot 4 would be item 0x313A, which convertedEids shows is not converted, so the helper is
    // called directly.
    if (slot <= 3)
        DesignBRegisterMap(DesignBModel::WZ510).convert(eid, ctx);
    else
        DesignBRadio::setSlotFilter(ctx, slot, kbps);
    QString message;
    QVERIFY2(matches(ctx, expected, message), qPrintable(message));
}

void TstDesignBRegisterMap::timers_data()
{
    QTest::addColumn<Timers>("timers");
    QTest::addColumn<int>("r193");
    QTest::addColumn<Regs>("expected");
    // One timer of 1.0: resolution 0; register 193 at 0 becomes 180, q = 6464 / 180 = 35.
    QTest::newRow("one timer") << Timers{{0x3120, 1.0f}} << 0
                               << Regs{{193, 180}, {195, 0xF0}, {197, 35}, {198, 0}, {199, -1}};
    // 0.04 and 3000 share no resolution: 0.04 leaves 22 % at k = 0, so c = 1.
    QTest::newRow("no common resolution") << Timers{{0x3120, 0.04f}, {0x3122, 3000.0f}} << 0
                                          << Regs{{195, 0xF1}, {197, 0}, {198, 0}, {201, 0x14}, {202, 0xCD}};
    // 4000 x 35 / 2 = 70000 is clamped.
    QTest::newRow("clamped") << Timers{{0x3121, 0.04f}, {0x3123, 4000.0f}} << 0
                             << Regs{{195, 0xF1}, {199, 0}, {203, 0xFF}, {204, 0xFF}};
    // 5000 needs k = 2 (0.125 x 65535 = 8191.9); 6464 / 101 = 64: 5000 x 64 / 4 = 80000, clamped;
    // 100 x 64 / 4 = 1600.
    QTest::newRow("resolution 2") << Timers{{0x3120, 100.0f}, {0x3121, 5000.0f}} << 101
                                  << Regs{{193, 101}, {195, 0xF2}, {197, 0x40}, {198, 0x06}, {199, 0xFF}, {200, 0xFF}};
}

void TstDesignBRegisterMap::timers()
{
    QFETCH(Timers, timers);
    QFETCH(int, r193);
    QFETCH(Regs, expected);
    MapContext ctx;
    // The crystal item is removed, yet every row still reaches its expected bytes, so the timer
    // rule does not depend on it.
    ctx.floats.remove(0x0101);
    // Register 195 is preset to 0xFF. The rows expect 0xF0 to 0xF2, so the rule keeps the high
    // nibble and writes the shared resolution into the low nibble.
    ctx.image[195] = 0xFF;
    // A zero in register 193 is replaced by 180, giving q = 6464 / 180 = 35. A non-zero value such
    // as 101 is kept, and q becomes 64.
    ctx.image[193] = quint8(r193);
    for (auto it = timers.cbegin(); it != timers.cend(); ++it)
        ctx.floats[it.key()] = it.value();
    // A disabled timer does not take part.
    ctx.floats[0x3122] = ctx.floats.value(0x3122, 9999.0f);
    // Rows without 0x3122 still give it 9999 but mark it disabled. The resolution must then come
    // only from the enabled timers, and registers 201 and 202 stay unwritten.
    if (!timers.contains(0x3122))
        ctx.disabled.insert(0x3122);
    // Converting just the first timer item writes all of them. For example, the clamped row
    // converts 0x3121 but checks 0x3123 in registers 203 and 204.
    const DesignBRegisterMap::Export e = DesignBRegisterMap(DesignBModel::WZ510).convert(timers.firstKey(), ctx);
    QCOMPARE(e.kind, DesignBRegisterMap::Export::Kind::ItemName);
    QString message;
    // Each timer takes a register pair low byte first, starting at 197 for 0x3120. For example,
    // 3000 x 35 / 2 = 52500 = 0xCD14 gives 0x14 and 0xCD in registers 201 and 202.
    QVERIFY2(matches(ctx, expected, message), qPrintable(message));
    if (!timers.contains(0x3122))
        QVERIFY(!ctx.image.contains(201));
}

void TstDesignBRegisterMap::itemRules_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("value"); // "#n" an option index, else the text
    QTest::addColumn<Regs>("others"); // option indexes of other items
    QTest::addColumn<Regs>("preset");
    QTest::addColumn<Regs>("expected");
    const int b = int(DesignBModel::WZ510);
    const int c = int(DesignBModel::WZ810);
    using I = Regs;
    QTest::newRow("packet option 0, WZ510") << b << 0x1000 << "#0" << I{} << Regs{{33, 0xFB}}
                                            << Regs{{33, 0xFC}, {170, 114}};
    QTest::newRow("packet option 0, WZ810") << c << 0x1000 << "#0" << I{} << Regs{{33, 0xFB}}
                                            << Regs{{33, 0xFC}, {170, -1}};
    QTest::newRow("packet option 3") << b << 0x1000 << "#3" << I{} << Regs{{33, 0xFF}} << Regs{{33, 0xFA}};
    QTest::newRow("handler copy 0x4806") << c << 0x4806 << "10" << I{} << Regs{{21, 0xC0}} << Regs{{21, 0xF5}};
    QTest::newRow("handler 0x3005") << b << 0x3005 << "33" << I{} << Regs{{20, 0xFF}} << Regs{{20, 0xE1}};
    QTest::newRow("handler 0x3008") << b << 0x3008 << "#9" << I{} << Regs{{88, 0xF0}} << Regs{{88, 0xF9}};
    QTest::newRow("duty cycle cmd") << b << 0x3101 << "#3" << I{} << Regs{{196, 0x00}} << Regs{{196, 0x60}};
    QTest::newRow("0x3113 at 2") << b << 0x3113 << "#2" << I{} << Regs{{171, 0x6F}} << Regs{{171, 0xBF}};
    QTest::newRow("0x3113 at 0") << b << 0x3113 << "#0" << I{} << Regs{{171, 0xBF}} << Regs{{171, 0x7F}};
    QTest::newRow("0x3116") << b << 0x3116 << "4" << I{} << Regs{{171, 0xE0}} << Regs{{171, 0xF3}};
    QTest::newRow("0x3118") << b << 0x3118 << "3" << I{} << Regs{} << Regs{{189, 0xFA}};
    QTest::newRow("ratio 0x3135") << b << 0x3135 << "0.65" << I{} << Regs{{5, 0xF0}} << Regs{{4, 0x66}, {5, 0xF2}};
    QTest::newRow("0x3136") << b << 0x3136 << "77" << I{} << Regs{{5, 0x01}} << Regs{{5, 0x81}, {6, 77}};
    // 300 is stored as 299 = 0x012B, low byte first. The payload and data length rows follow the
    // same minus-one rule: 64 gives 63, and 1000 gives 999 = 0x03E7.
    QTest::newRow("preamble length") << b << 0x3201 << "300" << I{} << Regs{} << Regs{{47, 0x2B}, {48, 0x01}};
    QTest::newRow("preamble value") << b << 0x3203 << "A5" << I{} << Regs{} << Regs{{49, 0xA5}};
    QTest::newRow("preamble bit 1") << c << 0x3202 << "#1" << I{} << Regs{{46, 0x80}} << Regs{{46, 0x82}};
    // Up to 15 the length fits in the low nibble of register 80 (0xA0 to 0xAF). At 16, bit 7 of
    // register 79 is set and register 80 holds the whole value.
    QTest::newRow("match length 15") << b << 0x3205 << "15" << I{} << Regs{{79, 0x00}, {80, 0xA0}}
                                     << Regs{{79, 0x00}, {80, 0xAF}};
    QTest::newRow("match length 16") << b << 0x3205 << "16" << I{} << Regs{{79, 0x00}, {80, 0xA0}}
                                     << Regs{{79, 0x80}, {80, 16}};
    // The sync length is also stored minus one: 32 gives 31 in the low five bits, so 0xC0 becomes
    // 0xDF.
    QTest::newRow("sync length") << b << 0x3301 << "32" << I{} << Regs{{59, 0xC0}} << Regs{{59, 0xDF}};
    QTest::newRow("sync value, least significant byte first")
        << b << 0x3302 << "1122334455667788" << I{} << Regs{}
        << Regs{{51, 0x88}, {52, 0x77}, {53, 0x66}, {54, 0x55}, {55, 0x44}, {56, 0x33}, {57, 0x22}, {58, 0x11}};
    // The tolerance goes into the high nibble of register 50: 5 over 0x0B gives 0x5B.
    QTest::newRow("sync tolerance") << b << 0x3303 << "5" << I{} << Regs{{50, 0x0B}} << Regs{{50, 0x5B}};
    QTest::newRow("crc polynomial 7") << b << 0x3402 << "#7" << I{} << Regs{}
                                      << Regs{{38, 0xB7}, {39, 0x1D}, {40, 0xC1}, {41, 0x04}};
    // An index past the polynomial table leaves register 38 at its preset and register 39
    // unwritten. The item still counts as handled, as the check after the conversion requires.
    QTest::newRow("crc polynomial outside the table") << b << 0x3402 << "#9" << I{} << Regs{{38, 0x12}}
                                                      << Regs{{38, 0x12}, {39, -1}};
    // This text has no base set, yet it is read as hex digits and stored low byte first, as are
    // the address mask and sequence value rows.
    QTest::newRow("crc initial") << c << 0x3403 << "12345678" << I{} << Regs{}
                                 << Regs{{42, 0x78}, {43, 0x56}, {44, 0x34}, {45, 0x12}};
    QTest::newRow("crc length") << b << 0x3401 << "#2" << I{} << Regs{{37, 0x81}} << Regs{{37, 0x82}};
    QTest::newRow("crc range") << b << 0x3407 << "#1" << I{} << Regs{} << Regs{{62, 0x10}};
    QTest::newRow("encode 2") << b << 0x4102 << "#2" << I{} << Regs{{34, 0x0C}} << Regs{{34, 0x20}};
    QTest::newRow("encode 1") << b << 0x4811 << "#1" << I{} << Regs{{34, 0x20}} << Regs{{34, 0x04}};
    // The 9-bit value 0x1A5 is split: 0xA5 goes into register 35 and bit 8 goes into bit 0 of
    // register 36.
    QTest::newRow("scramble initial") << b << 0x4206 << "1A5" << I{} << Regs{{36, 0x00}} << Regs{{35, 0xA5}, {36, 0x01}};
    QTest::newRow("payload length") << b << 0x4100 << "64" << I{} << Regs{} << Regs{{60, 63}, {61, 0}};
    QTest::newRow("data length") << c << 0x4300 << "1000" << I{} << Regs{} << Regs{{60, 0xE7}, {61, 0x03}};
    QTest::newRow("address length") << b << 0x4502 << "#3" << I{} << Regs{{63, 0x03}} << Regs{{63, 0x33}};
    QTest::newRow("address mask") << b << 0x4504 << "DEADBEEF" << I{} << Regs{}
                                  << Regs{{68, 0xEF}, {69, 0xBE}, {70, 0xAD}, {71, 0xDE}};
    QTest::newRow("seqnum value") << b << 0x4603 << "12345" << I{} << Regs{} << Regs{{73, 0x45}, {74, 0x23}};
    QTest::newRow("fcs2") << c << 0x4700 << "#1" << I{} << Regs{{72, 0x01}} << Regs{{72, 0x81}};
    QTest::newRow("option 0x0105 off") << b << 0x0105 << "#0" << I{} << Regs{{219, 0x55}} << Regs{{219, 0}};
    QTest::newRow("option 0x0105 on") << b << 0x0105 << "#1" << I{} << Regs{} << Regs{{219, 255}, {220, -1}};
    // The others column sets mode 0x0102 to 2. That adds registers 218 (low bits set to 3), 220,
    // 221 and 222, and changes register 219 to 0xBF.
    QTest::newRow("option 0x0105 mode 2, slow") << b << 0x0105 << "#1" << I{{0x0102, 2}} << Regs{{218, 0xF0}}
                                                << Regs{{218, 0xF3}, {219, 0xBF}, {220, 255}, {221, 255}, {222, 255}};
    QTest::newRow("0x0107") << b << 0x0107 << "#1" << I{} << Regs{} << Regs{{188, 0x20}};
    QTest::newRow("0x010B") << c << 0x010B << "#2" << I{} << Regs{{133, 0xFF}} << Regs{{133, 0xEF}};
    QTest::newRow("0x2003") << b << 0x2003 << "#1" << I{} << Regs{{79, 0xFF}} << Regs{{79, 0xDF}};
    QTest::newRow("0x2004 at 0") << b << 0x2004 << "#0" << I{} << Regs{{79, 0xFF}} << Regs{{79, 0xF8}};
    QTest::newRow("0x2004 at 1") << b << 0x2004 << "#1" << I{} << Regs{{79, 0xFF}} << Regs{{79, 0xFF}};
    QTest::newRow("0x2006") << b << 0x2006 << "#7" << I{} << Regs{{79, 0xFF}} << Regs{{79, 0xF8}};
    // Data path and pins.
    QTest::newRow("WZ510 path 1") << b << 0x2000 << "#1" << I{} << Regs{{172, 0}} << Regs{{172, 0x02}};
    QTest::newRow("WZ510 path 2") << b << 0x2000 << "#2" << I{} << Regs{{172, 0x02}} << Regs{{172, 0x02}};
    QTest::newRow("WZ510 path 3") << b << 0x2000 << "#3" << I{} << Regs{{172, 0xFF}} << Regs{{172, 0xFD}};
    QTest::newRow("WZ810 path 0") << c << 0x2000 << "#0" << I{} << Regs{{172, 0}, {82, 0}, {33, 0xFF}}
                                  << Regs{{172, 0x02}, {82, 0x01}, {33, 0xEF}, {83, -1}};
    QTest::newRow("WZ810 path 1") << c << 0x2000 << "#1" << I{} << Regs{{82, 0xFF}, {83, 0xF0}}
                                  << Regs{{172, 0x02}, {82, 0xFE}, {83, 0xF6}};
    // Pin rows set path item 0x2000 through others. The same pin index writes different registers
    // for transmit and receive paths, and for modes 2 and 3.
    QTest::newRow("data pin 1, transmit") << b << 0x2001 << "#1" << I{{0x2000, 0}} << Regs{{82, 0}, {33, 0}}
                                          << Regs{{82, 0x02}, {33, 0x10}};
    QTest::newRow("data pin 2, transmit") << b << 0x2001 << "#2" << I{{0x2000, 2}} << Regs{{82, 0}, {33, 0xFF}}
                                          << Regs{{82, 0x04}, {33, 0xFF}};
    QTest::newRow("data pin 1, receive") << b << 0x2001 << "#1" << I{{0x2000, 1}} << Regs{{82, 0xFF}, {83, 0x0F}}
                                         << Regs{{82, 0xFD}, {83, 0x6F}};
    QTest::newRow("clock pin 2, mode 2") << b << 0x2002 << "#2" << I{{0x2000, 2}} << Regs{{82, 0x0F}, {84, 0xF0}}
                                         << Regs{{82, 0x5B}, {84, 0xF5}};
    QTest::newRow("clock pin 0, mode 3") << b << 0x2002 << "#0" << I{{0x2000, 3}} << Regs{{82, 0x7F}, {83, 0xFF}}
                                         << Regs{{82, 0x0E}, {83, 0xF5}};
    QTest::newRow("WZ510 pin 1 function 6") << b << 0x3500 << "#6" << I{} << Regs{{82, 0xFF}, {83, 0xFF}, {87, 0xFF}}
                                            << Regs{{82, 0xFE}, {83, 0xF0}, {87, 0x7F}};
    QTest::newRow("WZ510 pin 2 function 6") << b << 0x3501 << "#6" << I{} << Regs{{83, 0xFF}, {87, 0x00}}
                                            << Regs{{83, 0x0F}, {87, 0x80}};
    QTest::newRow("WZ510 pin 2 function 7") << b << 0x3501 << "#7" << I{} << Regs{{82, 0x02}} << Regs{{82, 0}, {83, 0x90}};
    QTest::newRow("WZ510 pin 3 function 0") << b << 0x3502 << "#0" << I{} << Regs{{84, 0xFF}, {86, 0}}
                                            << Regs{{84, 0xF0}, {86, 0x18}};
    QTest::newRow("WZ510 pin 3 function 10") << b << 0x3502 << "#10" << I{} << Regs{} << Regs{{84, 14}};
    QTest::newRow("WZ510 pin 3 function 12") << b << 0x3502 << "#12" << I{} << Regs{{84, 0x0F}} << Regs{{84, 0}};
    QTest::newRow("WZ510 pin 1 function 13") << b << 0x3500 << "#13" << I{} << Regs{} << Regs{{83, 0}};
    QTest::newRow("WZ810 pin function 5") << c << 0x3500 << "#5" << I{} << Regs{{82, 0x01}}
                                          << Regs{{82, 0x60}, {83, 0x05}};
    QTest::newRow("WZ810 pin function 7") << c << 0x3500 << "#7" << I{} << Regs{{87, 0x3F}}
                                          << Regs{{83, 0x00}, {87, 0x7F}};
    QTest::newRow("WZ810 pin function 12") << c << 0x3500 << "#12" << I{} << Regs{} << Regs{{83, 14}};
    QTest::newRow("WZ810 pin function 13") << c << 0x3500 << "#13" << I{} << Regs{} << Regs{{83, 15}};
    QTest::newRow("0x3503") << c << 0x3503 << "#2" << I{} << Regs{{87, 0xFC}} << Regs{{87, 0xFE}};
}

void TstDesignBRegisterMap::itemRules()
{
    QFETCH(int, model);
    QFETCH(int, eid);
    QFETCH(QString, value);
    QFETCH(Regs, others);
    QFETCH(Regs, preset);
    QFETCH(Regs, expected);
    MapContext ctx;
    // Item 0x3203 is given base 16 so the text "A5" is read as 0xA5.
    ctx.bases[0x3203] = 16;
    ctx.preset(preset);
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        ctx.indexes[it.key()] = it.value();
    if (value.startsWith(QLatin1Char('#'))) {
        // "#n" becomes option index n, for example "#10" gives index 10.
        ctx.indexes[eid] = value.mid(1).toInt();
    } else {
        ctx.texts[eid] = value;
        // Text items get both the raw text and its float value. QString::toFloat gives 0 for hex
        // text such as "DEADBEEF", so those rules must read the text.
        ctx.floats[eid] = value.toFloat();
    }
    const DesignBRegisterMap::Export e = DesignBRegisterMap(DesignBModel(model)).convert(eid, ctx);
    // Every row must be an item this model handles. A NotHandled result would mean the registers
    // were never touched.
    QVERIFY(e.kind != DesignBRegisterMap::Export::Kind::NotHandled);
    QString message;
    QVERIFY2(matches(ctx, expected, message), qPrintable(message));
}

void TstDesignBRegisterMap::powerPresetGroup_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<float>("mhz");
    QTest::addColumn<int>("pa");
    QTest::addColumn<int>("group");
    const int b = int(DesignBModel::WZ510);
    const int c = int(DesignBModel::WZ810);
    // WZ510 groups follow 80 + 2 x band + PA index, with bands changing at 650 and 892 MHz. For
    // example, 891.9 MHz with PA 1 gives 83, and 892 MHz with PA 0 gives 84.
    QTest::newRow("WZ510 433.92 PA 0") << b << 433.92f << 0 << 80;
    QTest::newRow("WZ510 649.9 PA 1") << b << 649.9f << 1 << 81;
    QTest::newRow("WZ510 650 PA 0") << b << 650.0f << 0 << 82;
    QTest::newRow("WZ510 891.9 PA 1") << b << 891.9f << 1 << 83;
    QTest::newRow("WZ510 892 PA 0") << b << 892.0f << 0 << 84;
    QTest::newRow("WZ510 915 PA 1") << b << 915.0f << 1 << 85;
    // WZ810 has only the change at 650 MHz: at 915 MHz PA 0 still gives 82 and PA 1 gives 83.
    QTest::newRow("WZ810 433.92 PA 1") << c << 433.92f << 1 << 81;
    QTest::newRow("WZ810 650 PA 0") << c << 650.0f << 0 << 82;
    QTest::newRow("WZ810 915 PA 0") << c << 915.0f << 0 << 82;
    QTest::newRow("WZ810 915 PA 1") << c << 915.0f << 1 << 83;
}

void TstDesignBRegisterMap::powerPresetGroup()
{
    QFETCH(int, model);
    QFETCH(float, mhz);
    QFETCH(int, pa);
    QFETCH(int, group);
    MapContext ctx;
    ctx.floats[0x0100] = mhz;
    ctx.indexes[0x0108] = pa;
    ctx.indexes[0x0109] = 3;
    ctx.indexes[0x0102] = 2;
    // Every row expects the same option 17 as the second member, so only the group varies with
    // model, frequency and PA index.
    ctx.firstPowerOption = 20;
    ctx.image[218] = 0xF7;
    DesignBRegisterMap(DesignBModel(model)).convert(0x0109, ctx);
    // ctx.presets collects (group, option) pairs; the conversion must add exactly this one pair.
    QCOMPARE(ctx.presets, (QVector<QPair<int, int>>{{group, 17}}));
    // In mode 2 WZ510 clears register 218 bits 3:0 afterwards; WZ810 leaves it.
    QCOMPARE(int(ctx.image[218]), model == int(DesignBModel::WZ510) ? 0xF0 : 0xF7);
}

void TstDesignBRegisterMap::exportLines()
{
    using Kind = DesignBRegisterMap::Export::Kind;
    MapContext ctx;
    const DesignBRegisterMap wz510(DesignBModel::WZ510);
    const DesignBRegisterMap wz810(DesignBModel::WZ810);
    // Each case holds a reference to one of the two local maps, which live until the loop ends.
    const struct
    {
        const DesignBRegisterMap& map;
        int eid;
        Kind kind;
        const char* label;
    } cases[] = {
        {wz510, 0x0100, Kind::ItemName, nullptr},   {wz510, 0x0101, Kind::ItemName, nullptr},
        {wz510, 0x3202, Kind::NoLine, nullptr},     {wz510, 0x3201, Kind::Label, "Preamble length"},
        {wz510, 0x3100, Kind::Label, "Duty Cycle"}, {wz510, 0x3110, Kind::ItemName, nullptr},
        {wz510, 0x4001, Kind::Label, "Payload Encode"}, {wz510, 0x4202, Kind::ItemName, nullptr},
        {wz510, 0x4815, Kind::Label, "Payload Scramble Initial"}, {wz510, 0x4206, Kind::ItemName, nullptr},
        {wz510, 0x4501, Kind::Label, "Address-Length Position"}, {wz510, 0x4208, Kind::ItemName, nullptr},
        {wz510, 0x3205, Kind::Label, "Rx Match Preamble Length"}, {wz510, 0x3406, Kind::Label, "CRC Endian"},
        {wz510, 0x2001, Kind::ItemName, nullptr},   {wz810, 0x2001, Kind::NotHandled, nullptr},
        {wz810, 0x3502, Kind::NotHandled, nullptr}, {wz810, 0x0200, Kind::NotHandled, nullptr},
    };
    // The same context serves every case. Only its 26 MHz crystal is set, and the kind and label
    // are taken from each result.
    for (const auto& c : cases) {
        const DesignBRegisterMap::Export e = c.map.convert(c.eid, ctx);
        QCOMPARE(e.kind, c.kind);
        // Only Label cases carry an expected text; the other kinds are checked by kind alone.
        if (c.label)
            QCOMPARE(QString::fromLatin1(e.label), QString::fromLatin1(c.label));
    }
}

// Zero crystal, zero rate, a zero divider in register 139: the dependent registers keep the preset.
void TstDesignBRegisterMap::degenerateInputsKeepThePreset()
{
    const Regs preset = {{0, 0x11}, {1, 0x22}, {2, 0x33}, {128, 0x44}, {130, 0x55}, {151, 0x66},
                         {161, 0x77}, {175, 0x88}, {155, 0x99}};
    MapContext ctx;
    ctx.preset(preset);
    ctx.floats[0x0101] = 0.0f;
    ctx.floats[0x0100] = 433.92f;
    ctx.floats[0x0104] = 5.0f;
    const DesignBRegisterMap map(DesignBModel::WZ510);
    // Frequency, deviation and rate are converted with a zero crystal, and then the rate with no
    // rate value.
    map.convert(0x0100, ctx);
    map.convert(0x0104, ctx);
    map.convert(0x0103, ctx); // rate 0 with crystal 0
    // Register 139 is zeroed before the phase step, so the divider read from it is zero.
    ctx.image[139] = 0x00;
    ctx.indexes[0x0106] = 1;
    map.convert(0x0106, ctx);
    ctx.floats[0x3137] = 2.4f;
    // A slot filter at 2.4 kbps on the same zero inputs must also leave register 155 at its
    // preset.
    map.convert(0x3137, ctx);
    QString message;
    QVERIFY2(matches(ctx, Regs{{0, 0x11}, {1, 0x22}, {2, 0x33}, {128, 0x44}, {130, 0x55}, {151, 0x66},
                               {155, 0x99}, {161, 0x77}, {175, 0x88}},
                     message),
             qPrintable(message));
    QCOMPARE(int(ctx.image[10]) & 0x0F, 0); // the band needs no crystal
    // Register 148 was not preset, yet bit 0 comes out set: the phase-step option bit is written
    // even when the step values can't be worked out.
    QCOMPARE(int(ctx.image[148]) & 1, 1);
}

// QTEST_MAIN supplies main for this class. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TstDesignBRegisterMap)
#include "tst_designbregistermap.moc"
