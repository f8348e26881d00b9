// The design-A transceiver pages built from the shipped rows in the real page host: the hook's
// rules, the packet-format diagram, the shipped rows against the register rules, and Set against
// the board simulator.
#include "antenna.h"
#include "arrow.h"
#include "boardfixture.h"
#include "dbmanager.h"
#include "designaregistermap.h"
#include "designatransceiver.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "packetdiagram.h"
#include "pagehost.h"
#include "trxpagerig.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <set>

namespace {

// Maps a chip id to its model: ids 1, 9 and 12 name WZ500, WZ800 and WZ421, and any other id falls
// to WZ420, which is how id 13 reaches it in the rows below.
DesignAModel modelOf(int cid)
{
    switch (cid) {
    case 1:
        return DesignAModel::WZ500;
    case 9:
        return DesignAModel::WZ800;
    case 12:
        return DesignAModel::WZ421;
    default:
        return DesignAModel::WZ420;
    }
}

using Rig = TrxPageRig<DesignATransceiver>;

} // namespace

// Qt Test runs each private slot in turn, runs each `_data` slot first to fill its rows, and
// builds every page through `Rig` from the rows the fixture loaded.
class TstDesignAPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void shippedRowsMatchTheRules_data();
    void shippedRowsMatchTheRules();
    void formatRows_data();
    void formatRows();
    void rateRule_data();
    void rateRule();
    void dataPathRule_data();
    void dataPathRule();
    void pinExclusion();
    void fieldTitles_data();
    void fieldTitles();
    void lengthAndAddress();
    void crcRange();
    void noStrayWindowsOrLeaks();
    void diagramOutsideTheFormats_data();
    void diagramOutsideTheFormats();
    void diagramOfTheSecondDesign();
    void exportLinesAndSyncWord();
    void setSendsThePageImage_data();
    void setSendsThePageImage();

private:
    void chips();
    // Shared by every test: started once with the shipped SQL, it supplies the database path that
    // `readShippedRegisters` opens and the board that Set sends frames to.
    BoardFixture fixture;
};

void TstDesignAPages::initTestCase()
{
    // Loads the base rows and then each chip's rows into the fixture's database; if this fails, Qt
    // Test skips the test functions that follow.
    QVERIFY(fixture.start({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ420.sql"),
                           QStringLiteral("data/chips/WZ421.sql"), QStringLiteral("data/chips/WZ500.sql"),
                           QStringLiteral("data/chips/WZ800.sql")}));
}

void TstDesignAPages::cleanupTestCase()
{
    fixture.stop();
}

// Shared data rows: `part` is the class name the page built for `cid` must report, so a wrong
// id-to-page mapping fails at once.
void TstDesignAPages::chips()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("part");
    QTest::newRow("WZ420") << 13 << "WZ420";
    QTest::newRow("WZ421") << 12 << "WZ421";
    QTest::newRow("WZ500") << 1 << "WZ500";
    QTest::newRow("WZ800") << 9 << "WZ800";
}

void TstDesignAPages::shippedRowsMatchTheRules_data()
{
    chips();
}

// Every item of the page has a rule and every rule an item; the register dialog lists every
// register the page writes, with the default image's value; the lists the rules index match.
void TstDesignAPages::shippedRowsMatchTheRules()
{
    QFETCH(int, cid);
    QFETCH(QString, part);
    Rig rig(cid);
    QVERIFY(rig.page);
    QCOMPARE(QString::fromLatin1(rig.page->metaObject()->className()), part);

    // The page must hold exactly the converted items and no others, and in the same sequence,
    // because the two lists are compared as vectors.
    const QVector<int> converted = DesignARegisterMap(modelOf(cid)).convertedEids();
    const QList<int> onPage = rig.page->itemsRows().keys();
    QCOMPARE(QVector<int>(onPage.begin(), onPage.end()), converted);

    QMap<int, int> listed, preset;
    readShippedRegisters(fixture.folder.databasePath(), cid, listed, preset);
    // `readShippedRegisters` fails through QVERIFY, which returns only from that helper, so the
    // test checks the failure flag itself before using the maps.
    if (QTest::currentTestFailed())
        return;
    // Each listed register must carry the value of preset group 1, so the register dialog shows
    // the default image; an address found in only one of the two maps also fails.
    QCOMPARE(listed, preset);

    // Every format's tabs, every option of every list item: all registers written are listed.
    const std::set<int> written = registersWrittenByEveryOption(rig, converted);
    // The message gives the unlisted address in decimal.
    for (int addr : written)
        QVERIFY2(listed.contains(addr), qPrintable(QStringLiteral("register %1 not listed").arg(addr)));

    // The sync-word length list offers eight entries labelled 1 to 8, so option index n stands for
    // n+1 bytes; the title rows below rely on this.
    QCOMPARE(rig.item(0x3201)->count(), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(rig.item(0x3201)->itemText(i), QString::number(i + 1));
    QCOMPARE(rig.item(0x3802)->count(), 9);
    // Models with radio extras offer three more entries here, 12 against 9.
    QCOMPARE(rig.item(0x3C00)->count(), designAHasRadioExtras(modelOf(cid)) ? 12 : 9);
    // Five packet formats, indexes 0 to 4, which the format loops in the helpers walk through.
    QCOMPARE(rig.item(0x1000)->count(), 5);
}

void TstDesignAPages::formatRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QVector<int>>("tabs");
    QTest::newRow("1") << 1 << QStringList{"Preamble", "SyncWord", "Payload"} << QVector<int>{0x31, 0x32, 0x37};
    QTest::newRow("2") << 2 << QStringList{"Preamble", "SyncWord", "Payload", "CRC"}
                       << QVector<int>{0x31, 0x32, 0x39, 0x38};
    QTest::newRow("3") << 3 << QStringList{"Preamble", "SyncWord", "Payload", "CRC"}
                       << QVector<int>{0x31, 0x32, 0x3A, 0x38};
    QTest::newRow("4") << 4
                       << QStringList{"Preamble", "SyncWord", "Length", "Address", "Seqnum", "FCS2", "Data", "CRC"}
                       << QVector<int>{0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x3B, 0x38};
    QTest::newRow("0") << 0 << QStringList{"WZ500"} << QVector<int>{0x27};
}

void TstDesignAPages::formatRows()
{
    QFETCH(int, index);
    QFETCH(QStringList, labels);
    QFETCH(QVector<int>, tabs);
    Rig rig(1);
    // Picks a different format first, so that the switch to `index` is a real change and rebuilds
    // the diagram even when `index` is already the current one.
    rig.format(index == 4 ? 1 : 4);
    rig.format(index);
    // Only format 4 builds the field grid and the length button; every other format leaves both
    // null.
    QCOMPARE(bool(rig.w().fieldGrid), index == 4);
    QCOMPARE(bool(rig.w().lengthButton), index == 4);
    // Format 0 shows the antenna block in place of the packet row, so the payload box must be
    // hidden there.
    if (index == 0) {
        QVERIFY(rig.w().antenna && rig.w().antenna->isVisibleTo(rig.host.get()));
        QVERIFY(!rig.w().payloadTopBox->isVisibleTo(rig.host.get()));
    } else {
        QCOMPARE(rig.fieldLabels(), labels);
        QVERIFY(!rig.w().antenna->isVisibleTo(rig.host.get()));
    }
    if (index == 4)
        QCOMPARE(rig.gridOrder(), labels);

    // Every button opens its tab; the chip button's direct-mode tab is shown only for index 0.
    QSignalSpy spy(rig.page, &ChipWidget::tabIndexActived);
    auto* tabWidget = rig.host->findChild<QTabWidget*>();
    QVERIFY(tabWidget);
    // Format 0's buttons sit beside the antenna and the others' beside the payload box; there must
    // be one button per expected tab id.
    const QList<QPushButton*> buttons = index == 0 ? rig.w().antenna->parentWidget()->findChildren<QPushButton*>()
                                                   : rig.w().payloadTopBox->parentWidget()->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), tabs.size());
    for (int i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->click();
        // The last emission's first argument is the tab id that the click asked for.
        QCOMPARE(spy.last().at(0).toInt(), tabs.at(i));
        // The shipped tabs are named as the buttons; the chip button opens the direct-mode tab.
        QCOMPARE(tabWidget->tabText(tabWidget->currentIndex()).trimmed(),
                 index == 0 ? QStringLiteral("Direct") : buttons.at(i)->text());
    }
}

void TstDesignAPages::rateRule_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("deviation");
    QTest::addColumn<int>("filter");
    // Each row gives a rate, the deviation the hook must write and the filter index it must pick.
    // For example, 226 gives 56.5 (a quarter) and filter 0, while 225 gives 112.5 (a half) and
    // filter 1; text with no number gives deviation 0.
    QTest::newRow("300") << "300" << "75" << 0;
    QTest::newRow("226") << "226" << "56.5" << 0;
    QTest::newRow("225") << "225" << "112.5" << 0;
    QTest::newRow("150") << "150" << "75" << 1;
    QTest::newRow("100") << "100" << "50" << 1;
    QTest::newRow("40") << "40" << "40" << 1;
    QTest::newRow("15") << "15" << "30" << 1;
    QTest::newRow("2.4") << "2.4" << "4.8" << 1;
    QTest::newRow("1") << "1" << "2.5" << 1;
    QTest::newRow("0.5") << "0.5" << "2.5" << 1;
    QTest::newRow("0.1") << "0.1" << "0.5" << 1;
    QTest::newRow("no number") << "." << "0" << 1;
}

void TstDesignAPages::rateRule()
{
    QFETCH(QString, rate);
    QFETCH(QString, deviation);
    QFETCH(int, filter);
    // Runs on WZ420 (13) and WZ500 (1) to show that both models apply the same rule.
    for (int cid : {13, 1}) {
        Rig rig(cid);
        // Starts the filter at the other index, so the comparison below shows that the hook moved
        // it.
        rig.item(0x0106)->setCurrentIndex(filter == 0 ? 1 : 0);
        rig.item(0x0103)->setText(rate);
        QCOMPARE(rig.item(0x0104)->text(), deviation);
        QCOMPARE(rig.item(0x0106)->currentIndex(), filter);
        // In OOK (mode index 2) the rate leaves deviation and filter alone.
        rig.item(0x0102)->setCurrentIndex(2);
        // Deviation 33 and the flipped filter are set by hand, then a new rate of 77 is typed;
        // both must survive.
        rig.item(0x0104)->setText(QStringLiteral("33"));
        rig.item(0x0106)->setCurrentIndex(1 - filter);
        rig.item(0x0103)->setText(QStringLiteral("77"));
        QCOMPARE(rig.item(0x0104)->text(), QStringLiteral("33"));
        QCOMPARE(rig.item(0x0106)->currentIndex(), 1 - filter);
    }
}

void TstDesignAPages::dataPathRule_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("antenna");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("clock");
    // Columns: chip id, data-path index, the antenna label, the data arrow's direction value, and
    // whether the clock path shows.
    QTest::newRow("WZ420 0") << 13 << 0 << "RFI" << 4 << false;
    QTest::newRow("WZ420 1") << 13 << 1 << "RFI" << 4 << true;
    QTest::newRow("WZ421 1") << 12 << 1 << "RFI" << 4 << true;
    QTest::newRow("WZ500 0") << 1 << 0 << "RFO" << 3 << false;
    QTest::newRow("WZ500 1") << 1 << 1 << "RFI" << 4 << false;
    QTest::newRow("WZ500 2") << 1 << 2 << "RFO" << 3 << true;
    QTest::newRow("WZ800 3") << 9 << 3 << "RFI" << 4 << true;
}

void TstDesignAPages::dataPathRule()
{
    QFETCH(int, cid);
    QFETCH(int, index);
    QFETCH(QString, antenna);
    QFETCH(int, direction);
    QFETCH(bool, clock);
    Rig rig(cid);
    rig.format(0);
    // Selects another index first, so that choosing `index` fires the hook even if it is already
    // selected.
    rig.item(0x2000)->setCurrentIndex(index == 0 ? 1 : 0);
    rig.item(0x2000)->setCurrentIndex(index);
    QCOMPARE(rig.w().antenna->label(), antenna);
    QCOMPARE(rig.w().dataArrow->arrowDirection(), direction);
    QCOMPARE(rig.w().clockArrow->isVisibleTo(rig.host.get()), clock);
    QCOMPARE(rig.w().clockLineV->isVisibleTo(rig.host.get()), clock);
    QCOMPARE(rig.w().clockLineH->isVisibleTo(rig.host.get()), clock);
    // The clock-pin item is enabled exactly when the clock arrow and its two lines show.
    QCOMPARE(ChipWidget::isItemEnabled(rig.item(0x2002)), clock);
    QCOMPARE(rig.w().dataArrow->label(), QStringLiteral("Data(GPIO1)"));
    // The clock arrow's label follows the clock-pin item's current text, whether or not the path
    // shows.
    QCOMPARE(rig.w().clockArrow->label(), QStringLiteral("Clock(%1)").arg(rig.item(0x2002)->text()));
    if (clock) {
        // The clock pin was reset: option 0 is the data pin's, so the selection moved to option 1.
        QCOMPARE(rig.item(0x2002)->currentIndex(), 1);
        QVERIFY(!rig.optionEnabled(0x2002, 0));
        QVERIFY(rig.optionEnabled(0x2002, 2));
    }
}

void TstDesignAPages::pinExclusion()
{
    // WZ420 with data path 1, a path that shows the clock (see the "WZ420 1" data row).
    Rig rig(13);
    rig.format(0);
    rig.item(0x2000)->setCurrentIndex(1);
    // Putting the data pin on option 2 labels the data arrow GPIO3 and disables that same entry in
    // the clock list, while options 0 and 1 stay free.
    rig.item(0x2001)->setCurrentIndex(2);
    QVERIFY(!rig.optionEnabled(0x2002, 2));
    QVERIFY(rig.optionEnabled(0x2002, 0));
    QVERIFY(rig.optionEnabled(0x2002, 1));
    QCOMPARE(rig.w().dataArrow->label(), QStringLiteral("Data(GPIO3)"));
    // Moving the clock to option 0 is allowed and relabels the clock arrow GPIO1.
    rig.item(0x2002)->setCurrentIndex(0);
    QCOMPARE(rig.w().clockArrow->label(), QStringLiteral("Clock(GPIO1)"));
    // With the clock pin disabled its options stay as they are.
    rig.item(0x2000)->setCurrentIndex(0);
    rig.item(0x2001)->setCurrentIndex(0);
    QVERIFY(!rig.optionEnabled(0x2002, 2));
    QVERIFY(rig.optionEnabled(0x2002, 0));

    // WZ800's data list offers GPIO1 and GPIO3; its second entry is the third pin for the clock too.
    Rig wz800(9);
    wz800.format(0);
    // WZ800 data path 3 also shows the clock, so the exclusion rule applies.
    wz800.item(0x2000)->setCurrentIndex(3);
    wz800.item(0x2001)->setCurrentIndex(1);
    QVERIFY(!wz800.optionEnabled(0x2002, 2));
    QVERIFY(wz800.optionEnabled(0x2002, 1));
}

void TstDesignAPages::fieldTitles_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QVector<int>>("eids");
    QTest::addColumn<QStringList>("values"); // text, or "#n" for an option index
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("syncValue");
    QTest::addColumn<QString>("replayed"); // the title after a rebuild and the host's replay, when it differs
    // Each row sets its items in the given order and then checks one box's title. For example,
    // "ABCD" then length option 0 (1 byte) keeps the low byte 0xCD, and in the next row "5A" at 2
    // bytes is padded to 0x005A.
    QTest::newRow("sync 1 byte") << 13 << QVector<int>{0x3202, 0x3201} << QStringList{"ABCD", "#0"}
                                 << "syncWordTop" << "0xCD" << "0xCD" << "";
    QTest::newRow("sync 2 bytes") << 13 << QVector<int>{0x3201, 0x3202, 0x3201} << QStringList{"#0", "5A", "#1"}
                                  << "syncWordTop" << "0x005A" << "0x005A" << "";
    QTest::newRow("sync 8 bytes") << 1 << QVector<int>{0x3202, 0x3201} << QStringList{"123", "#7"}
                                  << "syncWordTop" << "0x0000000000000123" << "0x0000000000000123" << "";
    // "2A5F7" at 16 bits keeps the low four hex digits 0xA5F7, and at 8 bits (next row) keeps
    // 0xF7.
    QTest::newRow("address 16 bits") << 13 << QVector<int>{0x3400, 0x3404, 0x3402} << QStringList{"#1", "2A5F7", "#1"}
                                     << "addressTop" << "0xA5F7" << "" << "";
    QTest::newRow("address 8 bits") << 13 << QVector<int>{0x3400, 0x3404, 0x3402} << QStringList{"#1", "2A5F7", "#0"}
                                    << "addressTop" << "0xF7" << "" << "";
    QTest::newRow("seqnum WZ420 8 bits") << 13 << QVector<int>{0x3500, 0x3503} << QStringList{"#1", "1A2B"}
                                         << "seqnumTop" << "0x2B" << "" << "";
    QTest::newRow("seqnum WZ800 8 bits") << 9 << QVector<int>{0x3500, 0x3503} << QStringList{"#1", "1A2B"}
                                         << "seqnumTop" << "0x2B" << "" << "";
    // Unlike WZ420 and WZ800, WZ500 with only 0x3500 switched on shows all of 0x1A2B.
    QTest::newRow("seqnum WZ500 8 bits") << 1 << QVector<int>{0x3500, 0x3503} << QStringList{"#1", "1A2B"}
                                         << "seqnumTop" << "0x1A2B" << "" << "";
    QTest::newRow("seqnum WZ500 16 bits") << 1 << QVector<int>{0x3500, 0x3501, 0x3503}
                                          << QStringList{"#1", "#1", "3C4D5"} << "seqnumTop" << "0xC4D5" << "" << "";
    QTest::newRow("seqnum WZ421 16 bits") << 12 << QVector<int>{0x3500, 0x3501, 0x3503}
                                          << QStringList{"#1", "#1", "3C4D5"} << "seqnumTop" << "0xC4D5" << "" << "";
    QTest::newRow("preamble AA") << 1 << QVector<int>{0x3100, 0x3102} << QStringList{"#1", "AA"}
                                 << "preambleTop" << "0xAA" << "" << "";
    QTest::newRow("preamble 5") << 1 << QVector<int>{0x3100, 0x3102} << QStringList{"#1", "5"}
                                << "preambleTop" << "0x05" << "" << "";
    QTest::newRow("WZ420 preamble length") << 13 << QVector<int>{0x3104} << QStringList{"6"}
                                           << "preambleBottom" << "6 byte" << "" << "";
    QTest::newRow("data length") << 9 << QVector<int>{0x3B00} << QStringList{"48"} << "payloadBottom" << "48 byte"
                                 << "" << "";
    // After a rebuild and replay, the CRC bottom title reads "2 byte" instead of "Off".
    QTest::newRow("crc off") << 13 << QVector<int>{0x3800} << QStringList{"#0"} << "crcBottom" << "Off" << "" << "2 byte";
    QTest::newRow("crc polynomial") << 13 << QVector<int>{0x3800, 0x3802} << QStringList{"#1", "#5"} << "crcTop"
                                    << "0x8005" << "" << "";
    QTest::newRow("fcs2 WZ500 ack") << 1 << QVector<int>{0x3600, 0x3602} << QStringList{"#1", "#1"} << "fcs2Top"
                                    << "Auto Ack" << "" << "";
}

void TstDesignAPages::fieldTitles()
{
    QFETCH(int, cid);
    QFETCH(QVector<int>, eids);
    QFETCH(QStringList, values);
    QFETCH(QString, box);
    QFETCH(QString, title);
    QFETCH(QString, syncValue);
    QFETCH(QString, replayed);
    Rig rig(cid);
    // Format 4 builds every field box, so each name in the map below has a widget.
    rig.format(4);
    for (int i = 0; i < eids.size(); ++i) {
        EditItem* it = rig.item(eids.at(i));
        if (values.at(i).startsWith(QLatin1Char('#')))
            it->setCurrentIndex(values.at(i).mid(1).toInt());
        else
            it->setText(values.at(i));
    }
    const PacketDiagramWidgets& w = rig.w();
    const QMap<QString, QGroupBox*> boxes = {
        {"syncWordTop", w.syncWordTopBox}, {"addressTop", w.addressTopBox},    {"seqnumTop", w.seqnumTopBox},
        {"preambleTop", w.preambleTopBox}, {"preambleBottom", w.preambleBottomBox},
        {"payloadBottom", w.payloadBottomBox}, {"crcBottom", w.crcBottomBox}, {"crcTop", w.crcTopBox},
        {"fcs2Top", w.fcs2TopBox}};
    // An unknown box name yields null here and fails the QVERIFY.
    QGroupBox* b = boxes.value(box);
    QVERIFY(b);
    QCOMPARE(b->title(), title);
    // Top boxes must also be visible; bottom boxes are checked by title alone.
    if (box.endsWith(QLatin1String("Top")))
        QVERIFY(b->isVisibleTo(rig.host.get()));
    if (!syncValue.isEmpty())
        QCOMPARE(rig.item(0x3202)->text(), syncValue);
    // A rebuild of the row and the host's replay give the same titles.
    rig.format(2);
    // Going through format 2 rebuilds the row; the host then replays the items onto the new
    // widgets.
    rig.format(4);
    // `boxes` holds the pointers taken before the rebuild, so the map is filled again from the
    // current widgets.
    const QMap<QString, QGroupBox*> again = {
        {"syncWordTop", rig.w().syncWordTopBox}, {"addressTop", rig.w().addressTopBox},
        {"seqnumTop", rig.w().seqnumTopBox},     {"preambleTop", rig.w().preambleTopBox},
        {"preambleBottom", rig.w().preambleBottomBox}, {"payloadBottom", rig.w().payloadBottomBox},
        {"crcBottom", rig.w().crcBottomBox},     {"crcTop", rig.w().crcTopBox},
        {"fcs2Top", rig.w().fcs2TopBox}};
    // The replay runs the field's other items after its switch; their rules do not look at it.
    QCOMPARE(again.value(box)->title(), replayed.isEmpty() ? title : replayed);
}

void TstDesignAPages::lengthAndAddress()
{
    // WZ420 at format 4, where the order item 0x3401 is enabled only while both length 0x3300 and
    // address 0x3400 are on.
    Rig rig(13);
    rig.format(4);
    const QStringList lengthFirst{"Preamble", "SyncWord", "Length", "Address", "Seqnum", "FCS2", "Data", "CRC"};
    const QStringList addressFirst{"Preamble", "SyncWord", "Address", "Length", "Seqnum", "FCS2", "Data", "CRC"};
    rig.item(0x3300)->setCurrentIndex(0);
    rig.item(0x3400)->setCurrentIndex(1);
    QVERIFY(!ChipWidget::isItemEnabled(rig.item(0x3401)));
    rig.item(0x3300)->setCurrentIndex(1);
    QVERIFY(ChipWidget::isItemEnabled(rig.item(0x3401)));
    // With length on, the data item's maximum is 65536 and the length top box stays hidden until
    // 0x3301 is switched on.
    QCOMPARE(rig.page->itemsRow(0x3B00).max, QStringLiteral("65536"));
    QVERIFY(!rig.w().lengthTopBox->isVisibleTo(rig.host.get()));

    // Option 1 puts Address before Length in the grid, and option 0 puts them back.
    rig.item(0x3401)->setCurrentIndex(1);
    QCOMPARE(rig.gridOrder(), addressFirst);
    rig.item(0x3401)->setCurrentIndex(0);
    QCOMPARE(rig.gridOrder(), lengthFirst);
    rig.item(0x3401)->setCurrentIndex(1);
    // The rebuilt row starts in its own order; the replay swaps it again.
    rig.format(3);
    rig.format(4);
    // After the rebuild and replay the grid keeps the Address-first order.
    QCOMPARE(rig.gridOrder(), addressFirst);

    rig.item(0x3301)->setCurrentIndex(1);
    QVERIFY(rig.w().lengthTopBox->isVisibleTo(rig.host.get()));
    // The length top box's title is item 0x3303's text with its unit.
    QCOMPARE(rig.w().lengthTopBox->title(), rig.item(0x3303)->textWithUnit());

    rig.item(0x3400)->setCurrentIndex(0);
    QVERIFY(!ChipWidget::isItemEnabled(rig.item(0x3401)));
    rig.item(0x3300)->setCurrentIndex(0);
    rig.item(0x3300)->setCurrentIndex(1);
    // Now that 0x3301 is on, turning length on again gives a data maximum of 256 rather than the
    // 65536 seen earlier; that value stays after length is turned off, and the bottom box reads
    // Off.
    QCOMPARE(rig.page->itemsRow(0x3B00).max, QStringLiteral("256"));
    QVERIFY(!ChipWidget::isItemEnabled(rig.item(0x3401)));
    rig.item(0x3300)->setCurrentIndex(0);
    QCOMPARE(rig.page->itemsRow(0x3B00).max, QStringLiteral("256"));
    QCOMPARE(rig.w().lengthBottomBox->title(), QStringLiteral("Off"));
}

void TstDesignAPages::crcRange()
{
    // WZ500 at format 4; item 0x3807 is enabled only while CRC 0x3800 is on, and format 3 disables
    // it even with CRC on.
    Rig rig(1);
    rig.format(4);
    rig.item(0x3800)->setCurrentIndex(1);
    QVERIFY(ChipWidget::isItemEnabled(rig.item(0x3807)));
    rig.item(0x3800)->setCurrentIndex(0);
    QVERIFY(!ChipWidget::isItemEnabled(rig.item(0x3807)));
    rig.item(0x3800)->setCurrentIndex(1);
    rig.format(3);
    QVERIFY(!ChipWidget::isItemEnabled(rig.item(0x3807)));
    // Format 1: the FIFO size names the payload box.
    rig.format(1);
    // FIFO option 1 titles the format-1 payload box "256 byte".
    rig.item(0x3003)->setCurrentIndex(1);
    QCOMPARE(rig.w().payloadBottomBox->title(), QStringLiteral("256 byte"));
    rig.format(2);
    const QString before = rig.w().payloadBottomBox->title();
    // In format 2 a change of FIFO size leaves the payload title as it was.
    rig.item(0x3003)->setCurrentIndex(0);
    QCOMPARE(rig.w().payloadBottomBox->title(), before);
}

// Hiding and showing diagram widgets never opens a window of its own, and rebuilds do not pile up.
void TstDesignAPages::noStrayWindowsOrLeaks()
{
    Rig rig(1);
    // WZ500 with the extra seqnum switch, applied at format 1 by the helper.
    checkNoStrayWindowsOrLeaks(rig, {{0x3500, 1}});
}

void TstDesignAPages::diagramOutsideTheFormats_data()
{
    QTest::addColumn<int>("index");
    // Both indexes lie outside formats 0 to 4.
    QTest::newRow("5") << 5;
    QTest::newRow("-1") << -1;
}

// An index past the four formats gives an empty borderless box; the members are still new.
void TstDesignAPages::diagramOutsideTheFormats()
{
    QFETCH(int, index);
    Rig rig(13);
    rig.format(4);
    // QPointer becomes null if the old box is deleted, so the inequality check below stays
    // meaningful either way.
    QPointer<QGroupBox> oldTop = rig.w().preambleTopBox.data();
    // The box comes back without a parent, so the unique_ptr owns and deletes it.
    std::unique_ptr<QGroupBox> box(rig.page->createDiagramBox(index));
    QVERIFY(box && !box->parent());
    QCOMPARE(box->styleSheet(), QStringLiteral("QGroupBox{border:none; height:143px;}"));
    QVERIFY(box->findChildren<QWidget*>().isEmpty());
    // The call still refreshes the members: a new preamble box, arrows and antenna, but no grid
    // and no length or address button.
    QVERIFY(rig.w().preambleTopBox && rig.w().preambleTopBox != oldTop);
    QVERIFY(rig.w().dataArrow && rig.w().clockArrow && rig.w().antenna);
    QVERIFY(!rig.w().fieldGrid && !rig.w().lengthButton && !rig.w().addressButton);
    // The hook finds no grid to swap columns in, and nothing it shows becomes a window.
    rig.item(0x3300)->setCurrentIndex(1);
    rig.item(0x3400)->setCurrentIndex(1);
    rig.item(0x3401)->setCurrentIndex(1);
    rig.item(0x3500)->setCurrentIndex(1);
    // The seqnum box must stay hidden within the page and must not become a window of its own.
    QVERIFY(!rig.w().seqnumTopBox->isVisibleTo(rig.page));
    QVERIFY(!rig.w().seqnumTopBox->isWindow());
}

// The same diagram serves the second design: its tab ids, and the block without a clock path.
void TstDesignAPages::diagramOfTheSecondDesign()
{
    // A bare ChipWidget with no host or database serves only as the source of the tab signal.
    S_ChipsTable chip;
    chip.cid = 15;
    chip.name = QStringLiteral("WZ810");
    ChipWidget page(chip);
    PacketDiagramWidgets w;
    // The block built without a clock path has one button, no clock arrow or lines, and a first
    // label of height 0.
    std::unique_ptr<QGroupBox> block(PacketDiagram::build(&page, PacketDiagram::designBWithoutClock(), w, 0));
    QVERIFY(w.dataArrow && w.antenna);
    QVERIFY(!w.clockArrow && !w.clockLineV && !w.clockLineH);
    QCOMPARE(block->findChildren<QPushButton*>().size(), 1);
    QCOMPARE(block->findChildren<QLabel*>().value(0)->height(), 0);

    QSignalSpy spy(&page, &ChipWidget::tabIndexActived);
    block->findChildren<QPushButton*>().first()->click();
    // Builds for indexes 2 and 4 reuse the same `w`, so the spy gathers the clicks of all three
    // builds in order.
    std::unique_ptr<QGroupBox> row(PacketDiagram::build(&page, PacketDiagram::designB(), w, 2));
    for (QPushButton* b : row->findChildren<QPushButton*>())
        b->click();
    std::unique_ptr<QGroupBox> full(PacketDiagram::build(&page, PacketDiagram::designB(), w, 4));
    for (QPushButton* b : full->findChildren<QPushButton*>())
        b->click();
    QVector<int> ids;
    for (const QList<QVariant>& args : spy)
        ids << args.at(0).toInt();
    // The ids are 0x20 from the block, then four from the index-2 row, then eight from the index-4
    // row.
    QCOMPARE(ids, (QVector<int>{0x20, 0x32, 0x33, 0x41, 0x34, 0x32, 0x33, 0x44, 0x45, 0x46, 0x47, 0x43, 0x34}));
    // After the index-4 build, `w` holds a grid and a clock arrow again.
    QVERIFY(w.fieldGrid && w.clockArrow);
}

void TstDesignAPages::exportLinesAndSyncWord()
{
    // WZ500 at format 4; sync length option 3 means 4 bytes.
    Rig rig(1);
    rig.format(4);
    rig.item(0x3201)->setCurrentIndex(3);
    rig.item(0x3202)->setText(QStringLiteral("AABBCCDD"));
    // The value's own rule leaves the typed text; the length rule rewrites it to its bytes.
    QCOMPARE(rig.item(0x3202)->text(), QStringLiteral("AABBCCDD"));
    rig.item(0x3201)->setCurrentIndex(1);
    // Shrinking to option 1 (2 bytes) keeps the low bytes, so AABBCCDD becomes 0xCCDD.
    QCOMPARE(rig.item(0x3202)->text(), QStringLiteral("0xCCDD"));
    rig.item(0x3201)->setCurrentIndex(3);
    rig.item(0x3202)->setText(QStringLiteral("0xAABBCCDD"));
    // The assembled image holds the sync word most significant byte first, with 0xAA in register
    // 117 and 0xDD in register 120, and register 116's low three bits equal the length option 3.
    const S_RegData data = rig.host->assembleConfig();
    QCOMPARE(data.regs.value(117), quint8(0xAA));
    QCOMPARE(data.regs.value(120), quint8(0xDD));
    QCOMPARE(data.regs.value(116) & 0x07, 3);
    QVERIFY(data.comment.contains(ChipWidget::exportLine(QStringLiteral("SyncWord Length"), "4", "byte")));
    QVERIFY(data.comment.contains(ChipWidget::exportLine(QStringLiteral("SyncWord Value"), "0xAABBCCDD", "")));
    // The RF Frequency and Auto Ack lines come from the page's default values, since the test
    // leaves those items alone.
    QVERIFY(data.comment.contains(ChipWidget::exportLine(QStringLiteral("RF Frequency"), "433.92", "MHz")));
    QVERIFY(data.comment.contains(ChipWidget::exportLine(QStringLiteral("Auto Ack"), "Off", "")));
}

void TstDesignAPages::setSendsThePageImage_data()
{
    chips();
}

void TstDesignAPages::setSendsThePageImage()
{
    QFETCH(int, cid);
    Rig rig(cid);
    // `host` stays null if the database has no row for this chip.
    QVERIFY(rig.host);
    // `connectForSet` fails through QVERIFY inside the helper, hence the check on the failure flag
    // after it.
    connectForSet(rig, fixture);
    if (QTest::currentTestFailed())
        return;
    rig.item(0x0103)->setText(QStringLiteral("100"));
    const S_RegData data = rig.host->assembleConfig();
    // The image must be marked valid (1) before it is sent.
    QCOMPARE(data.valid, quint8(1));
    // Rate 100 kbps with deviation 50 kHz: band row "below 150" and the data filter at option 1.
    QCOMPARE(data.regs.value(114), quint8(0x81));
    QCOMPARE(data.regs.value(56), quint8(0xD1));
    const QStringList frames = clickSet(rig, fixture);
    // The board must receive exactly one frame, and it must match the frame text for this chip and
    // the image assembled above.
    QCOMPARE(frames, QStringList{setFrameText(cid, data)});
}

QTEST_MAIN(TstDesignAPages)
#include "tst_designapages.moc"
