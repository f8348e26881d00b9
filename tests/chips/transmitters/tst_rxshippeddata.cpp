// The shipped rows of the receivers against what their register maps, hooks and register dialog
// rely on.
#include "rxmodel.h"
#include "shippedrowstest.h"
#include "wz440registers.h"
#include "wz460registers.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

using Item = ShippedItem;

// The registers each page writes: its conversions' fields and every register of its default image.
const QVector<int> kWz440Registers = {1,  3,  4,  5,  6,  9,  10, 11, 12, 13, 14, 19,
                                      23, 28, 29, 35, 37, 39, 41, 85, 86, 89, 90};
const QVector<int> kWz460Extra = {15, 16, 17, 18, 24, 25, 26, 27, 36, 38, 40, 46, 48, 83, 87, 88};

QString hex(int eid)
{
    return QString::number(eid, 16);
}

} // namespace

class TstRxShippedData : public ShippedRowsTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void chip_data();
    void chip();
    void fixedChannels_data();
    void fixedChannels();
    void wz460Tabs();
    void wz460ItemRules();

private:
    QMap<int, int> preset(int cid, int group);
};

void TstRxShippedData::initTestCase()
{
    QVERIFY(openRows({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ440.sql"),
                      QStringLiteral("data/chips/WZ460.sql")}));
}

void TstRxShippedData::cleanupTestCase()
{
    closeRows();
}

QMap<int, int> TstRxShippedData::preset(int cid, int group)
{
    QMap<int, int> regs;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT addr, value FROM paramTable WHERE cid = %1 AND groups = %2")
                       .arg(cid)
                       .arg(group))) {
        while (query.next())
            regs.insert(query.value(0).toInt(), query.value(1).toInt());
    }
    return regs;
}

void TstRxShippedData::chip_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("chipTab");
    QTest::addColumn<QVector<int>>("defaultGroups");
    QTest::newRow("WZ440") << 11 << "WZ440" << 0x20 << QVector<int>{1};
    QTest::newRow("WZ460") << 10 << "WZ460" << 0x27
                           << QVector<int>{WZ460Registers::kModeDefaultGroup,
                                           WZ460Registers::kModeZeroDefaultGroup};
}

void TstRxShippedData::chip()
{
    QFETCH(int, cid);
    QFETCH(QString, part);
    QFETCH(int, chipTab);
    QFETCH(QVector<int>, defaultGroups);
    const RxModel& model = cid == 11 ? WZ440Registers::model() : WZ460Registers::model();
    QCOMPARE(QString::fromLatin1(model.partNumber), part);

    // A receiver with Set, found under its own id; no one-time-programmable burn, no burner download.
    QSqlQuery chip(db);
    QVERIFY(chip.exec(
        QStringLiteral("SELECT kind, flags, name FROM chipsTable WHERE flag = 1 AND cid = %1").arg(cid)));
    QVERIFY(chip.next());
    QCOMPARE(chip.value(0).toInt(), 3);
    QVERIFY(chip.value(1).toInt() & 0x02);
    QCOMPARE(chip.value(1).toInt() & 0x18, 0);
    QCOMPARE(chip.value(2).toString(), part);
    QVERIFY(!chip.next());

    // One diagram group; the chip button's tab exists.
    QCOMPARE(
        ints(QStringLiteral("SELECT gid FROM groupTable WHERE flag = 1 AND type = 2 AND cid = %1").arg(cid))
            .size(),
        1);
    const QVector<int> gids =
        ints(QStringLiteral("SELECT gid FROM groupTable WHERE flag = 1 AND cid = %1").arg(cid));
    const QVector<int> tabs =
        ints(QStringLiteral("SELECT gid FROM groupTable WHERE flag = 1 AND type = 3 AND cid = %1").arg(cid));
    QVERIFY(tabs.contains(chipTab));

    // The page converts exactly the shipped items: none reaches the base's "Software not
    // implemented" line, none of the page's conversions lacks its item. Each item sits in the group
    // of its Eid's high byte (the tab the diagram opens for it).
    const QMap<int, Item> all = items(cid);
    QCOMPARE(QSet<int>(all.keyBegin(), all.keyEnd()), model.handledEids);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QVERIFY2(gids.contains(it->gid), qPrintable(hex(it.key())));
        QCOMPARE(it->gid, it.key() >> 8);
    }

    // Option lists exist and hold the initial values; formats accept the initial value and both
    // limits, and the value lies within them.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const Item& item = *it;
        if (item.oid >= 1 && item.oid < 0xF000) {
            const QStringList texts = options(item.oid);
            QVERIFY2(!texts.isEmpty(), qPrintable(item.name));
            QVERIFY2(texts.contains(item.value), qPrintable(item.name));
            continue;
        }
        QVERIFY2(item.oid >= 0xF000, qPrintable(item.name));
        QSqlQuery format(db);
        QVERIFY(
            format.exec(QStringLiteral("SELECT value, pattern FROM optionTable WHERE oid = %1 ORDER BY rowid")
                            .arg(item.oid)));
        QVERIFY(format.next());
        const int base = format.value(0).toInt();
        QCOMPARE(base, it.key() == 0x2403 ? 16 : 10);
        const QRegularExpression pattern(format.value(1).toString());
        QVERIFY(pattern.isValid());
        for (const QString& text : {item.value, item.min, item.max})
            QVERIFY2(pattern.match(text).hasMatch(), qPrintable(item.name + QLatin1Char(' ') + text));
        bool ok = false;
        const double value = base == 16 ? double(item.value.toUInt(&ok, 16)) : item.value.toDouble(&ok);
        QVERIFY(ok);
        const double min = base == 16 ? double(item.min.toUInt(nullptr, 16)) : item.min.toDouble();
        const double max = base == 16 ? double(item.max.toUInt(nullptr, 16)) : item.max.toDouble();
        QVERIFY2(value >= min && value <= max, qPrintable(item.name));
    }
    // Divisors never reach 0 through a valid value: crystal, rate and the timers.
    for (int eid : QVector<int>{0x0101, 0x0103} + model.timerEids)
        QVERIFY2(all.value(eid).min.toDouble() > 0.0, qPrintable(hex(eid)));
    // The timers fit the coarsest step: 65535 steps of 2^15 x 31.25 us.
    for (int eid : model.timerEids)
        QVERIFY(all.value(eid).max.toDouble() <= 65535.0 * 1024.0);
    // Two-bit fields take at most four options (the page masks larger indexes).
    for (int eid : {0x2001, 0x2007, 0x2101, 0x2104, 0x2201, 0x2501}) {
        if (all.contains(eid))
            QVERIFY2(options(all.value(eid).oid).size() <= 4, qPrintable(hex(eid)));
    }

    // Default images: every register the page writes, so that the fields it writes only in part and
    // the registers of disabled or hidden items start from known bits.
    QVector<int> written = kWz440Registers;
    if (cid == 10)
        written += kWz460Extra;
    std::sort(written.begin(), written.end());
    const QVector<int> index =
        ints(QStringLiteral(
                 "SELECT addr FROM paramTable WHERE cid = %1 AND groups = 0 AND value = 0 ORDER BY rowid")
                 .arg(cid));
    QCOMPARE(index, defaultGroups);
    for (int group : defaultGroups)
        QCOMPARE(preset(cid, group).keys().toVector(), written);
    // Register 1 bit 5 (synthesizer) is set until a fixed channel clears it.
    for (int group : defaultGroups)
        QVERIFY(preset(cid, group).value(1) & 0x20);

    // The register dialog's list: each register once, under a name, with the default image's value.
    QSqlQuery regs(db);
    QVERIFY(regs.exec(
        QStringLiteral("SELECT rid, addr, value, remark FROM registerTable WHERE cid = %1").arg(cid)));
    const QMap<int, int> defaults = preset(cid, defaultGroups.first());
    QVector<int> listed;
    QSet<int> rids;
    while (regs.next()) {
        rids.insert(regs.value(0).toInt());
        listed << regs.value(1).toInt();
        QCOMPARE(regs.value(2).toInt(), defaults.value(regs.value(1).toInt()));
        QVERIFY(!regs.value(3).toString().isEmpty());
    }
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, written);
    QCOMPARE(rids.size(), listed.size());
}

void TstRxShippedData::fixedChannels_data()
{
    QTest::addColumn<int>("cid");
    QTest::newRow("WZ440") << 11;
    QTest::newRow("WZ460") << 10;
}

void TstRxShippedData::fixedChannels()
{
    QFETCH(int, cid);
    const QMap<int, Item> all = items(cid);
    // The page reads the RF item's option index as the channel: at index 0 of the channel mode the
    // RF item must be a list of exactly the four channels; at any other index a number field again.
    QSqlQuery links(db);
    QVERIFY(links.exec(QStringLiteral("SELECT \"index\", oid, value FROM itemsLinkTable WHERE cid = %1 AND "
                                      "activeEid = 262 AND eid = 256 ORDER BY \"index\"")
                           .arg(cid)));
    QVERIFY(links.next());
    QCOMPARE(links.value(0).toInt(), 0);
    const QStringList channels = options(links.value(1).toInt());
    QCOMPARE(channels, (QStringList{"315", "433.92", "868.35", "915"}));
    QVERIFY(channels.contains(links.value(2).toString()));
    QVERIFY(links.next());
    QCOMPARE(links.value(0).toInt(), 1);
    QCOMPARE(links.value(1).toInt(), all.value(0x0100).oid);
    QVERIFY(!links.next());
    // Each channel lies in the crystal's band limits of the RF field.
    for (const QString& channel : channels) {
        QVERIFY(channel.toDouble() >= all.value(0x0100).min.toDouble());
        QVERIFY(channel.toDouble() <= all.value(0x0100).max.toDouble());
    }
    // Index 0 of the channel mode is the fixed-channel option.
    QCOMPARE(options(all.value(0x0106).oid).size(), 2);
}

void TstRxShippedData::wz460Tabs()
{
    const int cid = 10;
    const QVector<int> tabs =
        ints(QStringLiteral("SELECT gid FROM groupTable WHERE flag = 1 AND type = 3 AND cid = %1").arg(cid));
    auto shown = [&](int index) {
        return ints(
            QStringLiteral("SELECT gid FROM tabLinkTable WHERE cid = %1 AND eid = 4096 AND \"index\" = %2 "
                           "ORDER BY rowid")
                .arg(cid)
                .arg(index));
    };
    // The data-mode item selects the tabs and is itself on no tab.
    QCOMPARE(ints(QStringLiteral("SELECT DISTINCT eid FROM tabLinkTable WHERE cid = %1").arg(cid)),
             QVector<int>{0x1000});
    QVERIFY(!tabs.contains(items(cid).value(0x1000).gid));
    QCOMPARE(options(items(cid).value(0x1000).oid).size(), 2);
    const QVector<int> direct = shown(0);
    const QVector<int> packet = shown(1);
    QVector<int> reached = direct + packet;
    // Both data modes show the OOK tab, which the page swaps for the FSK tab by the demodulation.
    QVERIFY(direct.contains(0x20) && packet.contains(0x20));
    QVERIFY(!direct.contains(0x21) && !packet.contains(0x21));
    reached << 0x21;
    for (int gid : tabs)
        QVERIFY2(reached.contains(gid), qPrintable(hex(gid)));
    for (int gid : reached)
        QVERIFY2(tabs.contains(gid), qPrintable(hex(gid)));
    // The frame fields' tabs only in packet mode; the chip button's tab in direct mode.
    for (int gid : {0x23, 0x24, 0x25}) {
        QVERIFY(packet.contains(gid));
        QVERIFY(!direct.contains(gid));
    }
    QVERIFY(direct.contains(0x27));
    // The data pin (direct mode) and the pin functions (packet mode) never write the pins together;
    // the UART pin converts before the pin functions, whose UART pin the page locks.
    QVERIFY(!packet.contains(0x27));
    QVERIFY(!direct.contains(0x28));
    QVERIFY(packet.indexOf(0x25) < packet.indexOf(0x28));
}

void TstRxShippedData::wz460ItemRules()
{
    const QMap<int, Item> all = items(10);
    auto list = [&](int eid) { return options(all.value(eid).oid); };
    // The two preamble items mirror each other by index.
    QCOMPARE(list(0x2203), list(0x2301));
    // The UART rule marks a pin by the exact text "Uart Tx".
    for (int eid : {0x2801, 0x2802, 0x2803})
        QVERIFY2(list(eid).contains(QStringLiteral("Uart Tx")), qPrintable(hex(eid)));
    // Index 0 of the sync length is the 16-bit word.
    QCOMPARE(list(0x2401).size(), 2);
    QCOMPARE(list(0x2401).first(), QStringLiteral("16"));
    // Every baud rate gives register 83 a divider within a byte over the whole crystal range.
    for (const QString& baud : list(0x2503)) {
        QVERIFY(baud.toInt() > 0);
        for (const QString& crystal : {all.value(0x0101).min, all.value(0x0101).max}) {
            const double divider = (crystal.toDouble() * 1e6 + 500000.0) / baud.toDouble() - 1.0;
            QVERIFY2(divider >= 1.0 && divider < 256.0, qPrintable(baud + QLatin1Char(' ') + crystal));
        }
    }
    // The UART pin list names the three selectors in order.
    QCOMPARE(list(0x2504), (QStringList{"GPIO1", "GPIO2", "GPIO3"}));
    // The UART's items follow its switch; they start as the switch starts (off).
    QCOMPARE(all.value(0x2502).value, QStringLiteral("Off"));
    QCOMPARE(all.value(0x2503).enable, 0);
    QCOMPARE(all.value(0x2504).enable, 0);
    // The hook's starting state with WOR off in direct mode: sync wait, extend and wait time locked.
    QCOMPARE(all.value(0x2200).value, QStringLiteral("Off"));
    QCOMPARE(all.value(0x1000).value, QStringLiteral("Direct"));
    for (int eid : {0x2204, 0x2209, 0x220A})
        QCOMPARE(all.value(eid).enable, 0);
    QCOMPARE(all.value(0x2208).enable, 1);
}

QTEST_MAIN(TstRxShippedData)
#include "tst_rxshippeddata.moc"
