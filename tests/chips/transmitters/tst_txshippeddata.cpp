// The shipped rows of the basic transmitters against what their register maps and hooks rely on.
#include "powersteptable.h"
#include "shippedrowstest.h"
#include "txmodel.h"
#include "txregistercontext.h"
#include "txregistermap.h"
#include "wz410.h"
#include "wz410registers.h"
#include "wz430.h"
#include "wz430registers.h"
#include "wz451.h"
#include "wz451registers.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <set>
#include <utility>

namespace {

using Item = ShippedItem;

const TxModel& modelOf(const QString& part)
{
    if (part == QLatin1String("WZ410"))
        return WZ410Registers::model();
    if (part == QLatin1String("WZ430"))
        return WZ430Registers::model();
    return WZ451Registers::model();
}

// Every register a conversion writes, and every power preset it merges, over many item states.
class RecordingContext : public TxRegisterContext
{
public:
    QMap<int, float> values;
    QMap<int, int> indexes;
    int firstPowerOption = -1;
    std::set<int> written;
    std::set<std::pair<int, int>> presets;

    float itemFloat(int eid) override { return values.value(eid, 0.0f); }
    int itemIndex(int eid) override { return indexes.value(eid, 0); }
    int itemFirstOptionValue(int eid) override { return eid == 0x0108 ? firstPowerOption : -1; }
    quint8 regGet(quint8 addr) override { return image.value(addr, 0); }
    void regSet(quint8 addr, quint8 value) override
    {
        written.insert(addr);
        image[addr] = value;
    }
    void applyPowerPreset(int group, int key) override { presets.insert({group, key}); }

private:
    QMap<quint8, quint8> image;
};

std::unique_ptr<ChipWidget> pageOf(const QString& part, const S_ChipsTable& chip)
{
    if (part == QLatin1String("WZ410"))
        return std::make_unique<WZ410>(chip);
    if (part == QLatin1String("WZ430"))
        return std::make_unique<WZ430>(chip);
    return std::make_unique<WZ451>(chip);
}

} // namespace

class TstTxShippedData : public ShippedRowsTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void chip_data();
    void chip();
    void registerTableHoldsEveryWrittenRegister_data();
    void registerTableHoldsEveryWrittenRegister();
};

void TstTxShippedData::initTestCase()
{
    QVERIFY(openRows({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ410.sql"),
                      QStringLiteral("data/chips/WZ430.sql"), QStringLiteral("data/chips/WZ451.sql")}));
}

void TstTxShippedData::cleanupTestCase()
{
    closeRows();
}

void TstTxShippedData::chip_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("cid");
    QTest::newRow("WZ410") << "WZ410" << 2;
    QTest::newRow("WZ430") << "WZ430" << 3;
    QTest::newRow("WZ451") << "WZ451" << 8;
}

void TstTxShippedData::chip()
{
    QFETCH(QString, part);
    QFETCH(int, cid);
    const TxModel& model = modelOf(part);
    QCOMPARE(QString::fromLatin1(model.partNumber), part);

    // The chip row: a transmitter with a Burn button, found under its own id.
    QSqlQuery chip(db);
    QVERIFY(chip.exec(
        QStringLiteral("SELECT kind, flags, name FROM chipsTable WHERE flag = 1 AND cid = %1").arg(cid)));
    QVERIFY(chip.next());
    QCOMPARE(chip.value(0).toInt(), 2);
    QVERIFY(chip.value(1).toInt() & 0x08);
    QCOMPARE(chip.value(2).toString(), part);

    // One diagram group, and every item in a group of the chip.
    const QVector<int> diagramGroups =
        ints(QStringLiteral("SELECT gid FROM groupTable WHERE flag = 1 AND type = 2 AND cid = %1").arg(cid));
    QCOMPARE(diagramGroups.size(), 1);
    const QVector<int> gids =
        ints(QStringLiteral("SELECT gid FROM groupTable WHERE flag = 1 AND cid = %1").arg(cid));
    QVERIFY(gids.contains(0x20)); // the diagram's chip button opens this tab

    // Every item is converted by the model (none would print "Software not implemented"), and
    // every Eid the model converts has its item.
    const QMap<int, Item> all = items(cid);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QVERIFY2(model.handles(it.key()), qPrintable(QString::number(it.key(), 16)));
        QVERIFY2(gids.contains(it->gid), qPrintable(QString::number(it.key(), 16)));
    }
    for (int eid : model.handledEids)
        QVERIFY2(all.contains(eid), qPrintable(QString::number(eid, 16)));

    // Option items: lists exist; initial values are option texts; formats give base 10 and accept
    // the initial values and both limits.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const Item& item = *it;
        if (item.oid >= 1 && item.oid < 0xF000) {
            const QStringList texts = options(item.oid);
            QVERIFY2(!texts.isEmpty(), qPrintable(item.name));
            QVERIFY2(item.value.isEmpty() || texts.contains(item.value), qPrintable(item.name));
        } else if (item.oid >= 0xF000) {
            QSqlQuery format(db);
            QVERIFY(format.exec(
                QStringLiteral("SELECT value, pattern FROM optionTable WHERE oid = %1 ORDER BY rowid")
                    .arg(item.oid)));
            QVERIFY(format.next());
            QCOMPARE(format.value(0).toInt(), 10);
            const QRegularExpression pattern(format.value(1).toString());
            QVERIFY(pattern.isValid());
            for (const QString& text : {item.value, item.min, item.max}) {
                if (!text.isEmpty())
                    QVERIFY2(pattern.match(text).hasMatch(), qPrintable(item.name + QLatin1Char(' ') + text));
            }
            if (!item.min.isEmpty() && !item.value.isEmpty())
                QVERIFY2(item.value.toFloat() >= item.min.toFloat() &&
                             item.value.toFloat() <= item.max.toFloat(),
                         qPrintable(item.name));
        }
    }
    QVERIFY(all.value(0x0101).min.toFloat() > 0.0f); // the crystal divides every frequency word
    // The data-rate item starts at 100 kbps: Direct Mode (or the item links) raise it to 300.
    QCOMPARE(all.value(0x0103).max, QStringLiteral("100"));

    if (model.handles(0x3701)) {
        // Clock routing selects "Clock" by text and the other selector by "0" (index 0).
        for (int eid : {0x3701, 0x3702}) {
            const QStringList texts = options(all.value(eid).oid);
            QVERIFY(texts.indexOf(QStringLiteral("Clock")) >= 3);
            QVERIFY(!texts.contains(QStringLiteral("0")));
            QCOMPARE(all.value(eid).enable, 1);
        }
        // The selector rule starts at key 0: steps and ratio disabled.
        for (int eid : {0x3703, 0x3704, 0x3705, 0x3706})
            QCOMPARE(all.value(eid).enable, 0);
        QVERIFY(options(all.value(0x3709).oid).size() <= 4);
    }
    if (model.handles(0x2002))
        QVERIFY(options(all.value(0x2002).oid).size() <= 8);
    if (model.handles(0x0102))
        QVERIFY(options(all.value(0x0102).oid).size() >= 3);

    // Power lists: the list of each table switch position is "n".."0" with n + 1 = the step table
    // size, and every key the list can give has a preset in every group the model can pick.
    QMap<int, QStringList> powerLists; // table switch index -> 0x0108 list
    if (model.handles(0x0107)) {
        QSqlQuery links(db);
        QVERIFY(links.exec(
            QStringLiteral(
                "SELECT \"index\", oid FROM itemsLinkTable WHERE cid = %1 AND activeEid = 263 AND eid = 264")
                .arg(cid)));
        while (links.next())
            powerLists.insert(links.value(0).toInt(), options(links.value(1).toInt()));
        QCOMPARE(powerLists.keys(), QList<int>({0, 1}));
        const QStringList initial = options(all.value(0x0108).oid);
        const int initialSwitch = options(all.value(0x0107).oid).indexOf(all.value(0x0107).value);
        QCOMPARE(initial, powerLists.value(initialSwitch));
    } else {
        powerLists.insert(0, options(all.value(0x0108).oid));
    }
    for (auto it = powerLists.cbegin(); it != powerLists.cend(); ++it) {
        const QStringList& list = it.value();
        QVERIFY(!list.isEmpty());
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list[i], QString::number(list.size() - 1 - i));
        if (const PowerStepTable* steps = model.stepTable(static_cast<quint8>(it.key())))
            QCOMPARE(list.size(), steps->size());
        for (float rf : {200.0f, 373.99f, 374.0f, 649.99f, 650.0f, 890.99f, 891.0f, 1000.0f}) {
            const int group = model.powerGroup(rf, static_cast<quint8>(it.key()));
            const QVector<int> index = ints(
                QStringLiteral("SELECT value FROM paramTable WHERE cid = %1 AND groups = 0 AND addr = %2")
                    .arg(cid)
                    .arg(group));
            QCOMPARE(index.size(), 1);
            QVERIFY(index.first() != 0);
            for (int n = 0; n < list.size(); ++n) {
                const int key = list.first().toInt() - n;
                const QVector<int> regs = ints(
                    QStringLiteral("SELECT addr FROM paramTable WHERE cid = %1 AND groups = %2 AND key = %3")
                        .arg(cid)
                        .arg(group)
                        .arg(key));
                QVERIFY2(!regs.isEmpty(), qPrintable(QStringLiteral("group %1 key %2").arg(group).arg(key)));
            }
        }
    }

    // The default preset: the first kind-0 index row names it, and it supplies every register
    // that the conversions only partly write or write only above 100 kbps.
    const QVector<int> kinds = ints(
        QStringLiteral("SELECT value FROM paramTable WHERE cid = %1 AND groups = 0 ORDER BY rowid").arg(cid));
    QVERIFY(!kinds.isEmpty());
    QCOMPARE(kinds.first(), 0);
    const QVector<int> defaultGroup =
        ints(QStringLiteral(
                 "SELECT addr FROM paramTable WHERE cid = %1 AND groups = 0 AND value = 0 ORDER BY rowid")
                 .arg(cid));
    QVERIFY(defaultGroup.first() != 0);
    const QVector<int> defaults =
        ints(QStringLiteral("SELECT addr FROM paramTable WHERE cid = %1 AND groups = %2")
                 .arg(cid)
                 .arg(defaultGroup.first()));
    for (int addr : {1, 3, 11, 14, 15, 16, 17, 27, 30, 31})
        QVERIFY2(defaults.contains(addr), qPrintable(QString::number(addr)));
}

void TstTxShippedData::registerTableHoldsEveryWrittenRegister_data()
{
    chip_data();
}

void TstTxShippedData::registerTableHoldsEveryWrittenRegister()
{
    QFETCH(QString, part);
    QFETCH(int, cid);
    const TxModel& model = modelOf(part);

    // One row per register: an address of one byte, a name, and the default preset's value.
    QMap<int, int> table; // address -> value
    QSqlQuery rows(db);
    QVERIFY(rows.exec(
        QStringLiteral("SELECT addr, value, remark FROM registerTable WHERE cid = %1 ORDER BY rowid")
            .arg(cid)));
    while (rows.next()) {
        const int addr = rows.value(0).toInt();
        QVERIFY2(addr >= 0 && addr <= 0xFF, qPrintable(QString::number(addr)));
        QVERIFY2(!table.contains(addr), qPrintable(QString::number(addr)));
        QVERIFY2(!rows.value(2).toString().trimmed().isEmpty(), qPrintable(QString::number(addr)));
        table.insert(addr, rows.value(1).toInt());
    }
    QVERIFY(!table.isEmpty());
    const int defaultGroup =
        ints(QStringLiteral(
                 "SELECT addr FROM paramTable WHERE cid = %1 AND groups = 0 AND value = 0 ORDER BY rowid")
                 .arg(cid))
            .value(0);
    QSqlQuery defaults(db);
    QVERIFY(defaults.exec(QStringLiteral("SELECT addr, value FROM paramTable WHERE cid = %1 AND groups = %2")
                              .arg(cid)
                              .arg(defaultGroup)));
    int defaultCount = 0;
    while (defaults.next()) {
        const int addr = defaults.value(0).toInt();
        QVERIFY2(table.contains(addr), qPrintable(QStringLiteral("default register %1").arg(addr)));
        QCOMPARE(table.value(addr), defaults.value(1).toInt());
        ++defaultCount;
    }
    QVERIFY(defaultCount > 0);

    // What the conversions write: every handled item at every option index, against the states of
    // the items they read (power table switch and power row, Direct Mode, modulation, rate, band).
    RecordingContext ctx;
    const TxRegisterMap map(model);
    ctx.values = {{0x0101, 26.0f}, {0x0104, 20.0f}, {0x3706, 1.0f}};
    for (int eid : model.handledEids) {
        for (int own = 0; own < 20; ++own) {
            for (int table = 0; table < 2; ++table) {
                for (int row : {0, 5, 13, 18, 19}) {
                    for (int mode = 0; mode < 3; ++mode) {
                        for (float rate : {9.6f, 60.0f, 115.2f, 300.0f}) {
                            for (float rf : {300.0f, 433.92f, 700.0f, 915.0f}) {
                                ctx.indexes = {{0x0107, table},
                                               {0x0108, row},
                                               {0x2001, mode % 2},
                                               {0x0102, mode},
                                               {eid, own}};
                                ctx.firstPowerOption = table ? 18 : 13;
                                ctx.values[0x0103] = rate;
                                ctx.values[0x0100] = rf;
                                map.convert(eid, ctx);
                            }
                        }
                    }
                }
            }
        }
    }
    QVERIFY(!ctx.written.empty());
    QVERIFY(!ctx.presets.empty());
    std::set<int> written = ctx.written;
    for (const auto& preset : ctx.presets) {
        for (int addr :
             ints(QStringLiteral("SELECT addr FROM paramTable WHERE cid = %1 AND groups = %2 AND key = %3")
                      .arg(cid)
                      .arg(preset.first)
                      .arg(preset.second)))
            written.insert(addr & 0xFF);
    }
    for (int addr : written)
        QVERIFY2(table.contains(addr), qPrintable(QStringLiteral("written register %1").arg(addr)));

    // The registers replaced for the NO ID CRC are shown too.
    S_ChipsTable chip;
    chip.cid = cid;
    chip.name = part;
    const std::unique_ptr<ChipWidget> page = pageOf(part, chip);
    const QMap<quint8, quint8> noId = page->regData().noIdRegs;
    for (auto it = noId.cbegin(); it != noId.cend(); ++it)
        QVERIFY2(table.contains(it.key()), qPrintable(QStringLiteral("no-ID register %1").arg(it.key())));
}

QTEST_MAIN(TstTxShippedData)
#include "tst_txshippeddata.moc"
