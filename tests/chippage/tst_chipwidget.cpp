/*
 * Exercises ChipWidget pages built from a test database. Each test loads the base SQL and the
 * chip-page fixture into a fresh database and may add rows with runSql. It then builds a
 * FixtureChipPage, or a plain ChipWidget, inside a holder widget. Edits on the page's EditItems
 * drive link rows that retune other items, selector items that emit packetIndexChanged, and a hook
 * whose calls the fixture records. Link chains are checked against a guard that stops repeats and
 * overly deep chains and prints a dock line, and the assembled register image is compared with an
 * independently computed CRC and its export comment lines.
 */
#include "chipwidget.h"
#include "edititem.h"
#include "fixturechippage.h"
#include "printwidget.h"
#include "testappfolder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// CRC-16/MCRF4XX written out bit by bit, independent of the product's table-free helper.
quint16 referenceCrc(const QByteArray& bytes)
{
    // Each input byte is XORed into the low byte and then shifted right eight times, XORing 0x8408
    // after any shift that drops a 1 bit. There is no final XOR, which the check value 0x6F91 for
    // "123456789" below confirms.
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc;
}

// Pads " * " plus the name with spaces to 59 characters, then appends "= " and the value with its
// unit; "Chip" gives " * Chip" (7 characters) plus 52 spaces. Only used with names of at most 56
// characters.
QString line(const QString& name, const QString& valueAndUnit)
{
    QString text = QStringLiteral(" * ") + name;
    text += QString(59 - text.size(), QLatin1Char(' '));
    return text + QStringLiteral("= ") + valueAndUnit + QLatin1Char('\n');
}

} // namespace

// One TestAppFolder serves the whole run; init gives each test a fresh database, and cleanup drops
// the page owned by holder.
class TestChipWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsItemsFromTheDatabase();
    void buildingReportsNothing();
    void replaysSelectorsAndLinkSources();
    void disabledSourceIsNotReplayed();
    void selectorShowsTabsAndAppliesLinks();
    void dataRateLinks_data();
    void dataRateLinks();
    void linksAreRestoredOnlyByIndexRows();
    void lineEditChangeRequestsNoTabsNorLinks();
    void reloadedOptionsFireNoFirstOptionLinks_data();
    void reloadedOptionsFireNoFirstOptionLinks();
    void linkChains_data();
    void linkChains();
    void linkChainDepthIsBounded();
    void registerImageAndExportLines();
    void plainPageHoldsOnlyTheDefaultPreset();
    void defaultPresetSelection_data();
    void defaultPresetSelection();
    void presetsFilterByGroupAndKey();
    void rowsAreReadOncePerPage();
    void registerHelpers();
    void exportLineLayout_data();
    void exportLineLayout();
    void rangeUpdateRelabelsSilently();

private:
    // Created once in initTestCase; it holds the admin file, the settings and the database.
    std::unique_ptr<TestAppFolder> folder;
    // Parent of the page under test, so resetting it deletes the page.
    std::unique_ptr<QWidget> holder;
    // Borrowed from holder and cleared in cleanup, so no test reaches a deleted page.
    FixtureChipPage* page = nullptr;
    void buildFixturePage();
};

namespace {

// Three more option items for the link chains: X, Y and Z, each "zero", "one" or "two".
const QString kChainItems = QStringLiteral(
    "INSERT INTO optionTable VALUES (21, 0, 'zero', ''), (21, 1, 'one', ''), (21, 2, 'two', '');"
    "INSERT INTO itemsTable VALUES (90, 1, 265, 21, 4, 0, 1, 'X', '', '', 'zero', '', '', 1);"
    "INSERT INTO itemsTable VALUES (90, 1, 266, 21, 4, 1, 1, 'Y', '', '', 'zero', '', '', 1);"
    "INSERT INTO itemsTable VALUES (90, 1, 267, 21, 5, 0, 1, 'Z', '', '', 'zero', '', '', 1);");

// "X1>Y:one" = when X takes option 1, Y is set to "one".
QString chainLinks(const QString& rules)
{
    // Each space-separated rule is read by position. Character 0 is the source letter, character 1
    // the option index (inserted as is), character 3 the target letter, and everything from
    // character 5 on is the text set on the target. A letter other than X, Y or Z maps to eid 0.
    const QMap<QChar, int> eids{{QLatin1Char('X'), 265}, {QLatin1Char('Y'), 266}, {QLatin1Char('Z'), 267}};
    QString sql;
    for (const QString& rule : rules.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        sql += QStringLiteral(
                   "INSERT INTO itemsLinkTable VALUES (90, 0, %1, %2, %3, 0, 2, '', '', '', '%4', '', '');")
                   .arg(eids.value(rule.at(0)))
                   .arg(rule.at(1))
                   .arg(eids.value(rule.at(3)))
                   .arg(rule.mid(5));
    }
    return sql;
}

// Dock lines of the link guard printed while the spy listened.
int guardLines(const QSignalSpy& dock)
{
    // Counts only printed lines that mention "Item link", so other dock output in the same window
    // is not counted as a stop.
    int lines = 0;
    for (const QList<QVariant>& args : dock) {
        if (args.at(0).toString().contains(QLatin1String("Item link")))
            ++lines;
    }
    return lines;
}

} // namespace

void TestChipWidget::initTestCase()
{
    // One application folder for the whole run: the settings singleton reads it once, with the
    // Eid labels switched on.
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->writeAdmin(QStringLiteral("admin"), QStringLiteral("123456")));
    QVERIFY(folder->writeConfig(configXml(QString(), QStringLiteral("<eid>true</eid>"),
                                          QStringLiteral("<user>admin</user><pwd>123456</pwd>"))));
}

void TestChipWidget::init()
{
    // Rebuilt before every test, so rows a test adds with runSql never reach the next one.
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/chippage.sql")}));
}

void TestChipWidget::cleanup()
{
    // Deleting the holder takes the page with it, and page is cleared as well.
    holder.reset();
    page = nullptr;
}

void TestChipWidget::buildFixturePage()
{
    holder = std::make_unique<QWidget>();
    page = new FixtureChipPage(pagetest::fixtureChip());
    // cid 90 is the fixture chip that the SQL rows use, so every built page reads the fixture's
    // items.
    QCOMPARE(page->chipInfo().cid, 90);
    pagetest::buildPage(page, holder.get());
}

void TestChipWidget::buildsItemsFromTheDatabase()
{
    buildFixturePage();
    // Eids come back in ascending order. Names carry the range and the eid in hex because the Eid
    // labels are switched on.
    const QList<int> eids = page->editItems().keys();
    QCOMPARE(eids, (QList<int>{0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0201, 0x0202, 0x0301,
                               0x0401}));

    EditItem* rf = page->getEditItem(0x0101);
    QCOMPARE(rf->name(), QStringLiteral("RF Frequency(300~928)(0x0101)"));
    QCOMPARE(rf->unit(), QStringLiteral("MHz"));
    QCOMPARE(rf->text(), QStringLiteral("433.92"));
    QVERIFY(rf->isValid());

    EditItem* power = page->getEditItem(0x0102);
    // Power is an option item: its line edit is hidden and it starts on option 2 of 4.
    QVERIFY(power->lineEdit()->isHidden());
    QCOMPARE(power->count(), 4);
    QCOMPARE(power->currentIndex(), 2);
    QCOMPARE(power->name(), QStringLiteral("Power(0x0102)"));

    EditItem* sync = page->getEditItem(0x0103);
    QCOMPARE(sync->base(), 16);
    // For this base-16 item, currentIndex returns the parsed value, 0xD391.
    QCOMPARE(sync->currentIndex(), 0xD391);
    auto* validator = qobject_cast<const QRegularExpressionValidator*>(sync->lineEdit()->validator());
    QVERIFY(validator);
    QCOMPARE(validator->regularExpression().pattern(), QStringLiteral("^(0x)?[0-9A-Fa-f]{0,4}$"));
    // The validator is owned by the page, not by the item's line edit.
    QCOMPARE(validator->parent(), page);

    // A format without a range leaves the item in base 10.
    QCOMPARE(page->getEditItem(0x0104)->base(), 10);

    EditItem* deviation = page->getEditItem(0x0105);
    // Deviation starts disabled yet still shows its default text.
    QVERIFY(!ChipWidget::isItemEnabled(deviation));
    QCOMPARE(deviation->text(), QStringLiteral("20"));

    // Grid positions come from the item rows. An unknown group gives a null layout, and an unknown
    // eid gives an empty row with eid 0 and a null item.
    QCOMPARE(page->groupLayout(1)->itemAtPosition(1, 1)->widget(), page->getEditItem(0x0104));
    QCOMPARE(page->groupLayout(2)->itemAtPosition(1, 0)->widget(), page->getEditItem(0x0202));
    QCOMPARE(page->groupLayout(3)->originCorner(), Qt::TopLeftCorner);
    QCOMPARE(page->groupLayout(99), nullptr);
    QCOMPARE(page->itemsRow(0x0301).gid, 3);
    QCOMPARE(page->itemsRow(0x7777).eid, 0);
    QCOMPARE(page->getEditItem(0x7777), nullptr);

    // The diagram box has no parent here, so unique_ptr deletes it.
    std::unique_ptr<QGroupBox> diagram(page->createDiagramBox(1));
    QCOMPARE(diagram->styleSheet(), QStringLiteral("QGroupBox{border:none}"));
}

void TestChipWidget::buildingReportsNothing()
{
    holder = std::make_unique<QWidget>();
    page = new FixtureChipPage(pagetest::fixtureChip(), holder.get());
    QSignalSpy changed(page, &ChipWidget::editChanged);
    QSignalSpy settled(page, &ChipWidget::changeSettled);
    // The group boxes are made directly, without buildPage, to check that building alone emits
    // nothing; unique_ptr owns them.
    std::unique_ptr<QGroupBox> a(page->createGroupBox(1));
    std::unique_ptr<QGroupBox> b(page->createDiagramSideBox(2));
    std::unique_ptr<QGroupBox> c(page->createTabGroupBox(3));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(settled.count(), 0);
    QVERIFY(page->hookCalls.isEmpty());
    // The hook sees the first real change.
    page->getEditItem(0x0101)->setText(QStringLiteral("868"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(settled.count(), 1);
    QCOMPARE(page->hookCalls.size(), 1);
    QCOMPARE(page->hookCalls.at(0).eid, 0x0101);
    // A line-edit item reports index -1.
    QCOMPARE(page->hookCalls.at(0).index, -1);
}

void TestChipWidget::replaysSelectorsAndLinkSources()
{
    holder = std::make_unique<QWidget>();
    page = new FixtureChipPage(pagetest::fixtureChip());
    auto* layout = new QVBoxLayout(holder.get());
    layout->addWidget(page);
    layout->addWidget(page->createGroupBox(1));
    layout->addWidget(page->createDiagramSideBox(2));
    layout->addWidget(page->createTabGroupBox(3));
    QSignalSpy packets(page, &ChipWidget::packetIndexChanged);
    // Only the selector 0x0201 emits, with its current index 0.
    page->emitPacketIndexes();
    QCOMPARE(packets.count(), 1);
    QCOMPARE(packets.at(0).at(0).toInt(), 0x0201);
    QCOMPARE(packets.at(0).at(1).toInt(), 0);

    page->hookCalls.clear();
    packets.clear();
    // Replays the link sources of groups 1, 2 and 3 through the hook, here 0x0201 before 0x0202.
    page->refreshItemLinks({1, 2, 3});
    QVector<int> replayed;
    for (const auto& call : qAsConst(page->hookCalls)) {
        if (call.eid == 0x0201 || call.eid == 0x0202)
            replayed.append(call.eid);
    }
    QCOMPARE(replayed, (QVector<int>{0x0201, 0x0202}));
    // The selector's replay requests its tabs again.
    QCOMPARE(packets.count(), 1);
    // Its links ran: the Address item got the format of index 0.
    auto* validator =
        qobject_cast<const QRegularExpressionValidator*>(page->getEditItem(0x0104)->lineEdit()->validator());
    QVERIFY(validator);
    QCOMPARE(validator->regularExpression().pattern(), QStringLiteral("^[0-9]{0,3}$"));
}

// A disabled source is skipped while the others are still replayed.
void TestChipWidget::disabledSourceIsNotReplayed()
{
    buildFixturePage();
    page->getEditItem(0x0202)->setEnabled(false);
    page->hookCalls.clear();
    page->refreshItemLinks({1, 2, 3});
    bool dataRate = false;
    bool packet = false;
    for (const auto& call : qAsConst(page->hookCalls)) {
        dataRate |= call.eid == 0x0202;
        packet |= call.eid == 0x0201;
    }
    QVERIFY(!dataRate);
    QVERIFY(packet);
    // A group that is not on the page is not replayed either.
    page->hookCalls.clear();
    page->getEditItem(0x0202)->setEnabled(true);
    // With group 2 left out of the list, no source is replayed at all.
    page->refreshItemLinks({1, 3});
    QVERIFY(page->hookCalls.isEmpty());
}

// Option 1 of the packet selector turns Address into a two-option list and applies a range link to
// Sync Word.
void TestChipWidget::selectorShowsTabsAndAppliesLinks()
{
    buildFixturePage();
    QSignalSpy packets(page, &ChipWidget::packetIndexChanged);
    EditItem* packet = page->getEditItem(0x0201);
    EditItem* address = page->getEditItem(0x0104);
    EditItem* sync = page->getEditItem(0x0103);

    packet->setCurrentIndex(1);
    QCOMPARE(packets.count(), 1);
    QCOMPARE(packets.at(0).at(0).toInt(), 0x0201);
    QCOMPARE(packets.at(0).at(1).toInt(), 1);
    QVERIFY(address->lineEdit()->isHidden());
    QCOMPARE(address->count(), 2);
    QCOMPARE(address->text(), QStringLiteral("Unicast"));
    // Range link on a base-16 item: both bounds in base 16, the value above them stays, invalid.
    QCOMPARE(sync->name(), QStringLiteral("Sync Word(0~255)(0x0103)"));
    QCOMPARE(sync->base(), 16);
    QCOMPARE(sync->text(), QStringLiteral("D391"));
    // D391 is above the new maximum of 255 and is left in place, so the item is invalid, while the
    // row's stored maximum stays FFFF.
    QVERIFY(!sync->isValid());
    QCOMPARE(page->itemsRow(0x0103).max, QStringLiteral("FFFF"));
    sync->setText(QStringLiteral("FF"));
    QVERIFY(sync->isValid());

    packet->setCurrentIndex(0);
    QCOMPARE(packets.count(), 2);
    QCOMPARE(packets.at(1).at(1).toInt(), 0);
    // Option 0 turns Address back into a base-10 line edit holding 12.
    QVERIFY(!address->lineEdit()->isHidden());
    QCOMPARE(address->count(), 0);
    QCOMPARE(address->text(), QStringLiteral("12"));
    QCOMPARE(address->base(), 10);
    // Nothing undoes the range link of the other option.
    QCOMPARE(sync->name(), QStringLiteral("Sync Word(0~255)(0x0103)"));
}

// Each row gives the Data Rate index set first, the index set second, and Deviation's expected
// enable state, name, text and unit. Index 2 (9.6) retunes Deviation and enables it. Index 1 (2.4)
// after 2 keeps everything but the unit, 1 after 0 keeps it disabled, and 0 after 2 restores the
// original.
void TestChipWidget::dataRateLinks_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::newRow("9.6 retunes") << 0 << 2 << true << "Wide Deviation(5~50)(0x0105)"
                                 << "25"
                                 << "kHz";
    QTest::newRow("2.4 after 9.6 keeps all but the unit") << 2 << 1 << true << "Wide Deviation(5~50)(0x0105)"
                                                          << "25"
                                                          << "Hz";
    QTest::newRow("2.4 after 1.2 keeps it disabled") << 0 << 1 << false << "Deviation(1~300)(0x0105)"
                                                     << "20"
                                                     << "Hz";
    QTest::newRow("1.2 after 9.6 restores") << 2 << 0 << false << "Deviation(1~300)(0x0105)"
                                            << "20"
                                            << "kHz";
}

void TestChipWidget::dataRateLinks()
{
    QFETCH(int, from);
    QFETCH(int, index);
    QFETCH(bool, enabled);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, unit);
    buildFixturePage();
    EditItem* rate = page->getEditItem(0x0202);
    EditItem* deviation = page->getEditItem(0x0105);
    rate->setCurrentIndex(from);
    rate->setCurrentIndex(index);
    QCOMPARE(ChipWidget::isItemEnabled(deviation), enabled);
    QCOMPARE(deviation->name(), name);
    QCOMPARE(deviation->unit(), unit);
    QCOMPARE(deviation->text(), text);
    QVERIFY(deviation->isValid());
}

void TestChipWidget::linksAreRestoredOnlyByIndexRows()
{
    buildFixturePage();
    EditItem* rate = page->getEditItem(0x0202);
    EditItem* deviation = page->getEditItem(0x0105);
    rate->setCurrentIndex(2);
    QVERIFY(ChipWidget::isItemEnabled(deviation));
    // 49 is inside 5~50 and 60 is not. Once 1.2 restores the 1~300 range, 250 is valid after the
    // item is enabled again.
    deviation->setText(QStringLiteral("49"));
    QVERIFY(deviation->isValid());
    deviation->setText(QStringLiteral("60"));
    QVERIFY(!deviation->isValid());
    // "keep" leaves the enable state and only swaps the unit.
    rate->setCurrentIndex(1);
    QVERIFY(ChipWidget::isItemEnabled(deviation));
    QCOMPARE(deviation->unit(), QStringLiteral("Hz"));
    QCOMPARE(deviation->text(), QStringLiteral("60"));
    rate->setCurrentIndex(0);
    QVERIFY(!ChipWidget::isItemEnabled(deviation));
    QCOMPARE(deviation->name(), QStringLiteral("Deviation(1~300)(0x0105)"));
    QCOMPARE(deviation->text(), QStringLiteral("20"));
    QCOMPARE(deviation->unit(), QStringLiteral("kHz"));
    deviation->setEnabled(true);
    deviation->setText(QStringLiteral("250"));
    QVERIFY(deviation->isValid());
}

void TestChipWidget::lineEditChangeRequestsNoTabsNorLinks()
{
    // A line-edit source with link rows for its "index": user edits must never fire them.
    QVERIFY(folder->runSql(QStringLiteral(
        "INSERT INTO tabLinkTable VALUES (90, 0, 257, 0, 4, '');"
        "INSERT INTO itemsLinkTable VALUES (90, 0, 257, 0, 263, 0, 2, '', '', '', 'on', '', '');")));
    buildFixturePage();
    QSignalSpy packets(page, &ChipWidget::packetIndexChanged);
    QSignalSpy changed(page, &ChipWidget::editChanged);
    page->hookCalls.clear();
    // Cycle B (0x0107) is set to off first, so the link's "on" would show if it ran.
    page->getEditItem(0x0107)->setText(QStringLiteral("off"));
    page->hookCalls.clear();
    changed.clear();
    page->getEditItem(0x0101)->setText(QStringLiteral("0"));
    QCOMPARE(packets.count(), 0);
    QCOMPARE(page->getEditItem(0x0107)->text(), QStringLiteral("off"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(page->hookCalls.size(), 1);
    // The only hook call is the line edit's own change, with index -1 and the typed text.
    QCOMPARE(page->hookCalls.at(0).index, -1);
    QCOMPARE(page->hookCalls.at(0).text, QStringLiteral("0"));
}

// Each row gives the item switched to option 1, Address's text afterwards and the tab indexes
// Address requests. Packet option 1 reloads Address with a chosen value, Unicast, which emits its
// tab. Data Rate 2.4 loads the list through a link without a value, so Address shows Broadcast and
// emits nothing.
void TestChipWidget::reloadedOptionsFireNoFirstOptionLinks_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("address");      // the Address item's text afterwards
    QTest::addColumn<QVector<int>>("packets"); // tabs requested by the Address item
    QTest::newRow("list with a value") << 0x0201 << "Unicast" << QVector<int>{1};
    QTest::newRow("list without a value") << 0x0202 << "Broadcast" << QVector<int>{};
}

void TestChipWidget::reloadedOptionsFireNoFirstOptionLinks()
{
    QFETCH(int, source);
    QFETCH(QString, address);
    QFETCH(QVector<int>, packets);
    // Address (0x0104) becomes a selector with a link on its first option; Data Rate 2.4 loads
    // its list without choosing a value.
    QVERIFY(folder->runSql(QStringLiteral(
        "INSERT INTO tabLinkTable VALUES (90, 0, 260, 0, 3, ''), (90, 0, 260, 1, 4, '');"
        "INSERT INTO itemsLinkTable VALUES (90, 0, 260, 0, 263, 0, 2, '', '', '', 'on', '', '');"
        "INSERT INTO itemsLinkTable VALUES (90, 0, 514, 1, 260, 19, 2, '', '', '', '', '', '');")));
    buildFixturePage();
    QSignalSpy tabs(page, &ChipWidget::packetIndexChanged);
    page->hookCalls.clear();

    page->getEditItem(source)->setCurrentIndex(1);
    EditItem* target = page->getEditItem(0x0104);
    QVERIFY(target->isOptionMode());
    QCOMPARE(target->count(), 2);
    QCOMPARE(target->text(), address);
    QVector<int> requested;
    for (const QList<QVariant>& args : qAsConst(tabs)) {
        if (args.at(0).toInt() == 0x0104)
            requested << args.at(1).toInt();
    }
    QCOMPARE(requested, packets);
    // The link of the first option did not run: Cycle B is still off.
    QCOMPARE(page->getEditItem(0x0107)->text(), QStringLiteral("off"));
    // No hook call from Address may carry index 0, since reloading must not count as choosing the
    // first option.
    for (const FixtureChipPage::HookCall& call : qAsConst(page->hookCalls)) {
        if (call.eid == 0x0104)
            QVERIFY2(call.index != 0, qPrintable(call.text));
    }
    // Choosing the first option afterwards is a real change and runs its links.
    target->setCurrentIndex(packets.isEmpty() ? 1 : 0);
    target->setCurrentIndex(0);
    QCOMPARE(page->getEditItem(0x0107)->text(), QStringLiteral("on"));
}

// Each row gives the rules in chainLinks notation, then X, Y and Z after X is set to option 1,
// then the guard's dock lines. In the first row, X1 sets Y to one, Y1 sets X to two and X2 sets Z
// to two; X is reached twice with different values, so the chain runs on. In the third row, X is
// set to one a second time, and the guard stops it with Z untouched. In the last row, Y1 sets X to
// the value it already holds, a no-change that needs no stop.
void TestChipWidget::linkChains_data()
{
    QTest::addColumn<QString>("links");
    QTest::addColumn<QString>("expected"); // X, Y, Z after X is set to option 1
    QTest::addColumn<int>("stops");        // dock lines of the guard
    QTest::newRow("back to the start with another value, then on") << "X1>Y:one Y1>X:two X2>Z:two"
                                                                   << "two,one,two" << 0;
    QTest::newRow("longer way back, every item twice") << "X1>Y:one Y1>Z:one Z1>X:two X2>Y:two Y2>Z:two"
                                                       << "two,two,two" << 0;
    QTest::newRow("same item with the same value again") << "X1>Y:one Y1>X:two X2>Y:two Y2>X:one"
                                                         << "one,two,zero" << 1;
    QTest::newRow("two items flipping each other") << "X1>Y:one Y1>X:zero X0>Y:zero Y0>X:one"
                                                   << "one,zero,zero" << 1;
    QTest::newRow("a link setting the value the source holds") << "X1>Y:one Y1>X:one Y1>Z:two"
                                                               << "one,one,two" << 0;
}

void TestChipWidget::linkChains()
{
    QFETCH(QString, links);
    QFETCH(QString, expected);
    QFETCH(int, stops);
    QVERIFY(folder->runSql(kChainItems + chainLinks(links)));
    buildFixturePage();
    EditItem* x = page->getEditItem(265);
    EditItem* y = page->getEditItem(266);
    EditItem* z = page->getEditItem(267);
    QVERIFY(x && y && z);
    // The build has replayed the link sources; each run starts from every item at "zero".
    const auto reset = [&] {
        for (EditItem* item : {z, y, x}) {
            const QSignalBlocker quiet(item);
            item->setCurrentIndex(0);
        }
    };
    reset();
    // The dock spy counts guard lines, and the settled handler records X, Y and Z each time a
    // chain ends.
    QSignalSpy dock(PrintWidget::instance(), &PrintWidget::printed);
    QSignalSpy changed(page, &ChipWidget::editChanged);
    QStringList settled;
    connect(page, &ChipWidget::changeSettled, page, [&] {
        settled << QStringList({x->text(), y->text(), z->text()}).join(QLatin1Char(','));
    });
    page->hookCalls.clear();

    x->setCurrentIndex(1);
    QCOMPARE(QStringList({x->text(), y->text(), z->text()}).join(QLatin1Char(',')), expected);
    QCOMPARE(guardLines(dock), stops);
    // Every change reached the hook and the page, a stopped one too; the chain settled once, at its end.
    QVERIFY(page->hookCalls.size() >= 2);
    QCOMPARE(changed.count(), page->hookCalls.size());
    QCOMPARE(page->hookCalls.last().eid, 265);
    QCOMPARE(page->hookCalls.last().index, 1);
    QCOMPARE(settled, QStringList{expected});

    // Nothing stays in progress: the same start runs the whole chain again from a reset page.
    reset();
    dock.clear();
    x->setCurrentIndex(1);
    QCOMPARE(QStringList({x->text(), y->text(), z->text()}).join(QLatin1Char(',')), expected);
    QCOMPARE(guardLines(dock), stops);
    QCOMPARE(settled, (QStringList{expected, expected}));
}

void TestChipWidget::linkChainDepthIsBounded()
{
    // A chain of distinct items, each setting the next: it never repeats, so only the depth stops it.
    const int length = ChipWidget::maxLinkDepth + 8;
    QString sql = QStringLiteral("INSERT INTO optionTable VALUES (21, 0, 'zero', ''), (21, 1, 'one', '');");
    // Item L<i> has eid 0x0120 + i. Each link sets the next item to "one" when its source takes
    // option 1, and the last item has no link.
    for (int i = 0; i < length; ++i) {
        sql +=
            QStringLiteral(
                "INSERT INTO itemsTable VALUES (90, 1, %1, 21, %2, 2, 1, 'L%3', '', '', 'zero', '', '', 1);")
                .arg(0x0120 + i)
                .arg(10 + i)
                .arg(i);
        if (i + 1 < length)
            sql +=
                QStringLiteral(
                    "INSERT INTO itemsLinkTable VALUES (90, 0, %1, 1, %2, 0, 2, '', '', '', 'one', '', '');")
                    .arg(0x0120 + i)
                    .arg(0x0121 + i);
    }
    QVERIFY(folder->runSql(sql));
    buildFixturePage();
    QSignalSpy dock(PrintWidget::instance(), &PrintWidget::printed);

    page->getEditItem(0x0120)->setCurrentIndex(1);
    // The first maxLinkDepth changes run their links; the next item is set but its links wait.
    QStringList texts;
    for (int i = 0; i < length; ++i)
        texts << page->getEditItem(0x0120 + i)->text();
    // With depth D, the first item and the D items its links set read "one", D + 1 in all, and the
    // first "zero" comes right after them. The guard prints one line naming the item at 0x0120 +
    // D.
    QCOMPARE(texts.count(QStringLiteral("one")), ChipWidget::maxLinkDepth + 1);
    QCOMPARE(texts.indexOf(QStringLiteral("zero")), ChipWidget::maxLinkDepth + 1);
    QCOMPARE(guardLines(dock), 1);
    QVERIFY(dock.first().at(0).toString().contains(
        QString::asprintf("[Eid:0x%04X]", 0x0120 + ChipWidget::maxLinkDepth)));

    // A chain shorter than the bound runs to its end.
    for (int i = 0; i < length; ++i) {
        const QSignalBlocker quiet(page->getEditItem(0x0120 + i));
        page->getEditItem(0x0120 + i)->setCurrentIndex(0);
    }
    dock.clear();
    // Starting D items before the end, the chain covers only the last D items and ends on its own,
    // so no guard line appears.
    page->getEditItem(0x0120 + length - ChipWidget::maxLinkDepth)->setCurrentIndex(1);
    QCOMPARE(page->getEditItem(0x0120 + length - 1)->text(), QStringLiteral("one"));
    QCOMPARE(guardLines(dock), 0);
}

void TestChipWidget::registerImageAndExportLines()
{
    buildFixturePage();
    // Assembled over groups 1, 2 and 3; the image's CRC covers the register values in ascending
    // address order.
    const S_RegData data = pagetest::assemble(page, {1, 2, 3});
    const QMap<quint8, quint8> expected{{0x00, 0x12}, {0x01, 0x06}, {0x02, 0x9F}, {0x03, 0x00}, {0x05, 0xCD},
                                        {0x08, 0xD3}, {0x09, 0x91}, {0x10, 0x44}, {0x20, 0x3F}};
    QCOMPARE(data.regs, expected);
    QCOMPARE(data.valid, quint8(1));

    const QByteArray values("\x12\x06\x9F\x00\xCD\xD3\x91\x44\x3F", 9);
    const quint16 fileCrc = referenceCrc(values);
    QCOMPARE(referenceCrc("123456789"), quint16(0x6F91));
    QCOMPARE(data.crc, fileCrc);
    QByteArray noId = values;
    // The NO ID CRC uses the same bytes with positions 5 and 6, which are addresses 0x08 and 0x09,
    // set to 0.
    noId[5] = 0;
    noId[6] = 0;
    const QString expectedComment =
        line(QStringLiteral("Chip"), QStringLiteral("ZX9000")) +
        line(QStringLiteral("RF Frequency"), QStringLiteral("433.92MHz")) +
        line(QStringLiteral("Power"), QStringLiteral("10dBm")) +
        line(QStringLiteral("Sync Word (hex)"), QStringLiteral("D391")) +
        line(QStringLiteral("NO ID CRC"), QString::asprintf("0x%04X", referenceCrc(noId))) +
        line(QStringLiteral("File CRC"), QString::asprintf("0x%04X", fileCrc));
    QCOMPARE(data.comment, expectedComment);

    // A disabled item converts nothing; enabling it adds its field on top of what is there.
    EditItem* deviation = page->getEditItem(0x0105);
    deviation->setEnabled(true);
    deviation->setText(QStringLiteral("45"));
    const S_RegData again = pagetest::assemble(page, {1, 2, 3});
    // Deviation's 45 lands at 0x0A.
    QCOMPARE(again.regs.value(0x0A), quint8(45));
    // Out of range while enabled makes the configuration invalid.
    page->getEditItem(0x0101)->setText(QStringLiteral("1000"));
    QCOMPARE(pagetest::assemble(page, {1, 2, 3}).valid, quint8(0));
    // Disabling the page (as the host does during an operation) changes nothing of the image.
    page->getEditItem(0x0101)->setText(QStringLiteral("433.92"));
    holder->setEnabled(false);
    const S_RegData disabled = pagetest::assemble(page, {1, 2, 3});
    QCOMPARE(disabled.regs, again.regs);
    QCOMPARE(disabled.valid, quint8(1));
}

// A plain ChipWidget adds only the default preset: three registers, no NO ID CRC line, and a final
// File CRC line over 12 CD 44.
void TestChipWidget::plainPageHoldsOnlyTheDefaultPreset()
{
    holder = std::make_unique<QWidget>();
    ChipWidget* plain = new ChipWidget(pagetest::fixtureChip());
    pagetest::buildPage(plain, holder.get());
    const S_RegData data = pagetest::assemble(plain, {1, 2, 3});
    const QMap<quint8, quint8> expected{{0x00, 0x12}, {0x05, 0xCD}, {0x10, 0x44}};
    QCOMPARE(data.regs, expected);
    QVERIFY(!data.comment.contains(QStringLiteral("NO ID CRC")));
    QVERIFY(data.comment.endsWith(line(
        QStringLiteral("File CRC"), QString::asprintf("0x%04X", referenceCrc(QByteArray("\x12\xCD\x44"))))));
}

// Each row replaces paramTable's group-0 rows. expected is the loaded registers as hex "AA=VV"
// pairs, and is empty when nothing loads.
void TestChipWidget::defaultPresetSelection_data()
{
    QTest::addColumn<QString>("indexRows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first value-0 row") << "(90,0,0,1,1,'P'),(90,0,0,3,0,'D'),(90,0,0,2,0,'E')"
                                       << "07=77";
    QTest::newRow("group 0 stops the scan") << "(90,0,0,0,0,'none'),(90,0,0,2,0,'D')"
                                            << "";
    QTest::newRow("only power tables") << "(90,0,0,1,1,'P')"
                                       << "";
    QTest::newRow("other chip's rows") << "(91,0,0,2,0,'D')"
                                       << "";
}

void TestChipWidget::defaultPresetSelection()
{
    QFETCH(QString, indexRows);
    QFETCH(QString, expected);
    QVERIFY(folder->runSql(
        QStringLiteral("DELETE FROM paramTable WHERE groups = 0; INSERT INTO paramTable VALUES ") +
        indexRows + QLatin1Char(';')));
    ChipWidget plain(pagetest::fixtureChip());
    // Loads the default preset from the rewritten rows into a page that was never built.
    plain.loadDefaultRegisters();
    QStringList pairs;
    const QMap<quint8, quint8> regs = plain.regData().regs;
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        pairs << QString::asprintf("%02X=%02X", it.key(), it.value());
    QCOMPARE(pairs.join(QLatin1Char(',')), expected);
}

void TestChipWidget::presetsFilterByGroupAndKey()
{
    ChipWidget plain(pagetest::fixtureChip());
    // Presets are filtered by group and key; a negative key selects its own row, and a key without
    // rows gives an empty map.
    QCOMPARE(plain.regPreset(1, 20), (QMap<quint8, quint8>{{0x20, 0x7F}}));
    QCOMPARE(plain.regPreset(1, -10), (QMap<quint8, quint8>{{0x20, 0x0F}}));
    QCOMPARE(plain.regPreset(1, 5), (QMap<quint8, quint8>{}));
    QCOMPARE(plain.regPreset(2, 0), (QMap<quint8, quint8>{{0x00, 0x12}, {0x05, 0xAB}, {0x10, 0x44}}));
    // regPresetGroup(2) differs from regPreset(2, 0) only at 0x05.
    QCOMPARE(plain.regPresetGroup(2), (QMap<quint8, quint8>{{0x00, 0x12}, {0x05, 0xCD}, {0x10, 0x44}}));
    // An empty preset leaves the register map empty, and applying group 1 key 0 then sets 0x20 to
    // 0x1F.
    plain.applyRegPreset({});
    QVERIFY(plain.regData().regs.isEmpty());
    plain.applyRegPreset(plain.regPreset(1, 0));
    QCOMPARE(plain.regGet(0x20), quint8(0x1F));
}

void TestChipWidget::rowsAreReadOncePerPage()
{
    // Database changes made after the build do not reach the page, because links, tab links,
    // options and presets come from rows read when it was made.
    buildFixturePage();
    // Rows stored after the page was made: a new default preset, no links, no power table, new options.
    QVERIFY(folder->runSql(
        QStringLiteral("UPDATE paramTable SET value = 0x34 WHERE cid = 90 AND groups = 2 AND addr = 0;"
                       "UPDATE paramTable SET value = 0x2F WHERE cid = 90 AND groups = 1 AND key = 0;"
                       "DELETE FROM itemsLinkTable; DELETE FROM tabLinkTable;"
                       "DELETE FROM optionTable WHERE oid = 19;")));
    QSignalSpy packets(page, &ChipWidget::packetIndexChanged);
    EditItem* rate = page->getEditItem(0x0202);
    rate->setCurrentIndex(2);
    QCOMPARE(page->getEditItem(0x0105)->name(), QStringLiteral("Wide Deviation(5~50)(0x0105)"));
    page->getEditItem(0x0201)->setCurrentIndex(1);
    QCOMPARE(packets.count(), 1);
    QCOMPARE(page->getEditItem(0x0104)->text(), QStringLiteral("Unicast"));
    // Address 0x00 still holds the preset's 0x12, not the 0x34 now stored.
    QCOMPARE(pagetest::assemble(page, {1, 2, 4}).regs.value(0x00), quint8(0x12));
    QCOMPARE(page->regPreset(1, 0), (QMap<quint8, quint8>{{0x20, 0x1F}}));

    // Stored presets are read again on request; the rest of the page's rows stay as they were.
    page->rereadPresets();
    QCOMPARE(pagetest::assemble(page, {1, 2, 4}).regs.value(0x00), quint8(0x34));
    QCOMPARE(page->regPreset(1, 0), (QMap<quint8, quint8>{{0x20, 0x2F}}));
    // Links still come from the first read, so index 0 restores Deviation's name.
    rate->setCurrentIndex(0);
    QCOMPARE(page->getEditItem(0x0105)->name(), QStringLiteral("Deviation(1~300)(0x0105)"));
}

// clearRegData empties the registers and the comment but keeps the valid flag, the CRC and the
// no-id registers.
void TestChipWidget::registerHelpers()
{
    ChipWidget plain(pagetest::fixtureChip());
    QCOMPARE(plain.regGet(0x44), quint8(0));
    plain.regSet(0x44, 0x5A);
    QCOMPARE(plain.regGet(0x44), quint8(0x5A));
    // Merging overwrites 0x44 and adds 0x01.
    plain.mergeRegisters({{0x44, 0x01}, {0x01, 0x02}});
    QCOMPARE(plain.regData().regs, (QMap<quint8, quint8>{{0x01, 0x02}, {0x44, 0x01}}));
    plain.setNoIdReg(33, 0);
    plain.setRegValid(1);
    plain.setRegCrc(0xBEEF);
    plain.appendExportLine(QStringLiteral("X"), QStringLiteral("1"), QString());
    plain.clearRegData();
    const S_RegData data = plain.regData();
    QVERIFY(data.regs.isEmpty());
    QVERIFY(data.comment.isEmpty());
    QCOMPARE(data.valid, quint8(1));
    QCOMPARE(data.crc, quint16(0xBEEF));
    QCOMPARE(data.noIdRegs, (QMap<quint8, quint8>{{33, 0}}));
}

// Each row gives a name and the exact expected line. Names fill up to column 59 before "= ". A
// 56-character name fits exactly, and a longer one keeps its first 56 characters before "= " with
// the rest placed ahead of the value.
void TestChipWidget::exportLineLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short") << "RF Frequency"
                           << " * RF Frequency                                            = 433.92MHz\n";
    QTest::newRow("56 characters") << QString(56, QLatin1Char('n'))
                                   << QStringLiteral(" * ") + QString(56, QLatin1Char('n')) + "= 433.92MHz\n";
    QTest::newRow("longer name is split") << QString(60, QLatin1Char('n'))
                                          << QStringLiteral(" * ") + QString(56, QLatin1Char('n')) + "= " +
                                                 QString(4, QLatin1Char('n')) + "433.92MHz\n";
}

void TestChipWidget::exportLineLayout()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ChipWidget::exportLine(name, QStringLiteral("433.92"), QStringLiteral("MHz")), expected);
}

// Changing a bound relabels the item and stores the bound in its row without emitting editChanged.
// 433.92 is above the new maximum of 400, so the item becomes invalid. An empty minimum leaves
// only "<400" in the label.
void TestChipWidget::rangeUpdateRelabelsSilently()
{
    buildFixturePage();
    EditItem* rf = page->getEditItem(0x0101);
    QSignalSpy reports(rf, &EditItem::editChanged);
    page->setItemMaximum(0x0101, QStringLiteral("400"), 10);
    QCOMPARE(rf->name(), QStringLiteral("RF Frequency(300~400)(0x0101)"));
    QCOMPARE(page->itemsRow(0x0101).max, QStringLiteral("400"));
    QVERIFY(!rf->isValid());
    page->setItemMinimum(0x0101, QString(), 10);
    QCOMPARE(rf->name(), QStringLiteral("RF Frequency(<400)(0x0101)"));
    QCOMPARE(reports.count(), 0);
    page->setItemMaximum(0x7777, QStringLiteral("1"), 10);
    // The unknown eid adds no item, so 11 remain.
    QCOMPARE(page->editItems().size(), 11);
}

QTEST_MAIN(TestChipWidget)
#include "tst_chipwidget.moc"
