// The design-B transceiver pages built from the shipped rows in the real page host: the hook's
// rules, the packet-format diagram, the shipped rows against the register rules, the group order
// the conversions rely on, and Set against the board simulator.
#include "antenna.h"
#include "arrow.h"
#include "boardfixture.h"
#include "dbmanager.h"
#include "designbregistermap.h"
#include "designbtransceiver.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "trxpagerig.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <set>

namespace {

// These are the chip ids that Rig, readShippedRegisters and setFrameText take to select a part.
const int kWZ510 = 14;
const int kWZ810 = 15;

// Any id other than kWZ810, including unknown ones, maps to WZ510.
DesignBModel modelOf(int cid)
{
    return cid == kWZ810 ? DesignBModel::WZ810 : DesignBModel::WZ510;
}

using Rig = TrxPageRig<DesignBTransceiver>;

} // namespace

// Each test builds a Rig for a chip id, drives its items through the real page, and then checks
// widgets, enabled states, or the image from assembleConfig. The fixture is started once with the
// base and both chip scripts and is shared by every test until cleanupTestCase stops it.
class TstDesignBPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void shippedRowsMatchTheRules_data();
    void shippedRowsMatchTheRules();
    void phaseStepFollowsTheRateOfTheSameAssembly();
    void formatRows_data();
    void formatRows();
    void reducedBlockDiagram();
    void dataPathRule_data();
    void dataPathRule();
    void pinRules();
    void dutyCycleItems();
    void fieldTitles_data();
    void fieldTitles();
    void syncWordLength();
    void hexItemsFollowTheirLength();
    void lengthAndAddress();
    void crcRange_data();
    void crcRange();
    void exportLines();
    void noStrayWindowsOrLeaks();
    void setSendsThePageImage_data();
    void setSendsThePageImage();

private:
    // Adds the chip id and class name columns shared by three _data slots.
    void chips();
    BoardFixture fixture;
};

// A failed start aborts initTestCase, and QtTest then skips every other test.
void TstDesignBPages::initTestCase()
{
    QVERIFY(fixture.start({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ510.sql"),
                           QStringLiteral("data/chips/WZ810.sql")}));
}

void TstDesignBPages::cleanupTestCase()
{
    fixture.stop();
}

void TstDesignBPages::chips()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("part");
    QTest::newRow("WZ510") << kWZ510 << "WZ510";
    QTest::newRow("WZ810") << kWZ810 << "WZ810";
}

void TstDesignBPages::shippedRowsMatchTheRules_data()
{
    chips();
}

// Every item of the page has a rule and every rule an item; the register dialog lists every
// register the page writes, with the default image's value; the lists the rules index match.
void TstDesignBPages::shippedRowsMatchTheRules()
{
    // The page's items and the register map's converted eids must match one for one, in the same
    // order.
    QFETCH(int, cid);
    QFETCH(QString, part);
    Rig rig(cid);
    QVERIFY(rig.page);
    QCOMPARE(QString::fromLatin1(rig.page->metaObject()->className()), part);

    const QVector<int> converted = DesignBRegisterMap(modelOf(cid)).convertedEids();
    const QList<int> onPage = rig.page->itemsRows().keys();
    QCOMPARE(QVector<int>(onPage.begin(), onPage.end()), converted);

    QMap<int, int> listed, preset;
    QVector<int> groups;
    // readShippedRegisters reports problems through QTest macros, so the test stops here instead
    // of comparing half-filled maps.
    readShippedRegisters(fixture.folder.databasePath(), cid, listed, preset, &groups);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(listed, preset);
    // The radio group comes first: the phase step and the rate slots read what the rate wrote.
    QCOMPARE(groups.value(0), 0x01);
    QVERIFY(groups.indexOf(0x01) < groups.indexOf(0x31));

    // The default items reproduce the default image.
    const S_RegData defaults = rig.host->assembleConfig();
    QCOMPARE(defaults.valid, quint8(1));
    for (auto r = defaults.regs.cbegin(); r != defaults.regs.cend(); ++r)
        QVERIFY2(preset.value(r.key(), -1) == r.value(),
                 qPrintable(QStringLiteral("register %1: %2, default %3").arg(r.key()).arg(r.value()).arg(preset.value(r.key(), -1))));

    // Every format's tabs, every option of every list item: all registers written are listed.
    const std::set<int> written = registersWrittenByEveryOption(rig, converted);
    for (int addr : written)
        QVERIFY2(listed.contains(addr), qPrintable(QStringLiteral("register %1 not listed").arg(addr)));

    const bool wz510 = cid == kWZ510;
    QCOMPARE(rig.item(0x1000)->count(), 5);
    QCOMPARE(rig.item(0x3402)->count(), 9);
    QCOMPARE(rig.item(0x3402)->itemText(7), QStringLiteral("0x04C11DB7"));
    // WZ810's 0x3500 list has one more option than WZ510's, which is why "Clock Out" sits at index
    // 8 instead of 7.
    QCOMPARE(rig.item(0x3500)->count(), wz510 ? 13 : 14);
    if (wz510) {
        QCOMPARE(rig.item(0x3501)->count(), 13);
        QCOMPARE(rig.item(0x3502)->count(), 12);
        QCOMPARE(rig.item(0x2000)->count(), 4);
        QCOMPARE(rig.item(0x2002)->count(), 3);
    }
    // The options that give pin code 9 are named so.
    QCOMPARE(rig.item(0x3500)->itemText(wz510 ? 7 : 8), QStringLiteral("Clock Out"));
}

// Rate 100 kbps rewrites registers 139 (divider 2) and 146 (0x81) before the phase step reads
// them: clock 13000 / 4 = 3250, F = trunc(40 pi 4096 / 3250 + 0.5) = 158, G = 33, 64 / 2 = 32.
// From the preset's registers (2.4 kbps) F would be 0x09E8.
void TstDesignBPages::phaseStepFollowsTheRateOfTheSameAssembly()
{
    for (int cid : {kWZ510, kWZ810}) {
        Rig rig(cid);
        // Only the rate item is changed. The phase step values checked below must still follow it
        // within the same assembleConfig call.
        rig.item(0x0103)->setText(QStringLiteral("100"));
        const S_RegData data = rig.host->assembleConfig();
        QCOMPARE(int(data.regs.value(146)), 0x81);
        // The divider lives in bits 2:0 of register 139.
        QCOMPARE(int(data.regs.value(139)) & 7, 2);
        // F = 158 = 0x009E is split with its low byte in register 151 and its high byte in 152. G
        // = 33 = 0x21 goes into register 153.
        QCOMPARE(int(data.regs.value(151)), 0x9E);
        QCOMPARE(int(data.regs.value(152)), 0x00);
        QCOMPARE(int(data.regs.value(153)), 0x21);
        // 64 / 2 = 32 is written into the low six bits of register 149.
        QCOMPARE(int(data.regs.value(149)) & 0x3F, 32);
        QCOMPARE(int(data.regs.value(148)) & 1, 1);
        // Above 50 kbps registers 14 and 15 take their fast-rate values.
        QCOMPARE(int(data.regs.value(14)), 120);
        QCOMPARE(int(data.regs.value(15)), 36);
    }
}

// Tabs lists the index tabIndexActived must emit for each diagram button, in button order. Format
// 0 is direct mode, which has a single chip button opening tab 0x20 and no field labels.
void TstDesignBPages::formatRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QVector<int>>("tabs");
    QTest::newRow("1") << 1 << QStringList{"Preamble", "SyncWord", "Payload"} << QVector<int>{0x32, 0x33, 0x40};
    QTest::newRow("2") << 2 << QStringList{"Preamble", "SyncWord", "Payload", "CRC"}
                       << QVector<int>{0x32, 0x33, 0x41, 0x34};
    QTest::newRow("3") << 3 << QStringList{"Preamble", "SyncWord", "Payload", "CRC"}
                       << QVector<int>{0x32, 0x33, 0x42, 0x34};
    QTest::newRow("4") << 4
                       << QStringList{"Preamble", "SyncWord", "Length", "Address", "Seqnum", "FCS2", "Data", "CRC"}
                       << QVector<int>{0x32, 0x33, 0x44, 0x45, 0x46, 0x47, 0x43, 0x34};
    QTest::newRow("0") << 0 << QStringList{"WZ510"} << QVector<int>{0x20};
}

void TstDesignBPages::formatRows()
{
    QFETCH(int, index);
    QFETCH(QStringList, labels);
    QFETCH(QVector<int>, tabs);
    Rig rig(kWZ510);
    // Switching to another format first ensures that format(index) is a real change and builds the
    // target row afresh.
    rig.format(index == 4 ? 1 : 4);
    rig.format(index);
    // The field grid and the address button exist only in format 4, and their pointers are null in
    // every other format.
    QCOMPARE(bool(rig.w().fieldGrid), index == 4);
    QCOMPARE(bool(rig.w().addressButton), index == 4);
    if (index == 0) {
        QVERIFY(rig.shown(rig.w().antenna));
        QVERIFY(!rig.shown(rig.w().payloadTopBox));
    } else {
        QCOMPARE(rig.fieldLabels(), labels);
        QVERIFY(!rig.shown(rig.w().antenna));
    }
    if (index == 4)
        QCOMPARE(rig.gridOrder(), labels);

    // Every button opens its tab, named as the button; the chip button opens the direct-mode tab.
    QSignalSpy spy(rig.page, &ChipWidget::tabIndexActived);
    auto* tabWidget = rig.host->findChild<QTabWidget*>();
    QVERIFY(tabWidget);
    // Diagram buttons are collected from the box that holds the antenna in direct mode, or the
    // payload boxes otherwise.
    const QList<QPushButton*> buttons = index == 0 ? rig.w().antenna->parentWidget()->findChildren<QPushButton*>()
                                                   : rig.w().payloadTopBox->parentWidget()->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), tabs.size());
    for (int i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->click();
        QCOMPARE(spy.last().at(0).toInt(), tabs.at(i));
        QCOMPARE(tabWidget->tabText(tabWidget->currentIndex()).trimmed(),
                 index == 0 ? QStringLiteral("Direct") : buttons.at(i)->text());
    }
}

// WZ810 has no clock output: antenna, spacer, chip button and data arrow only.
void TstDesignBPages::reducedBlockDiagram()
{
    Rig rig(kWZ810);
    rig.format(0);
    QVERIFY(!rig.w().clockArrow && !rig.w().clockLineV && !rig.w().clockLineH);
    QWidget* box = rig.w().antenna->parentWidget();
    QVERIFY(box);
    // Only the data arrow remains: no clock arrow and no Line widgets.
    QCOMPARE(box->findChildren<Arrow*>().size(), 1);
    QCOMPARE(box->findChildren<Line*>().size(), 0);
    const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("WZ810"));
    QSignalSpy spy(rig.page, &ChipWidget::tabIndexActived);
    buttons.first()->click();
    QCOMPARE(spy.last().at(0).toInt(), 0x20);
}

// The index is the option of item 0x2000. Even options show RFO with arrow direction 3, and odd
// options show RFI with direction 4. On WZ510, options 2 and 3 also bring in the clock path.
void TstDesignBPages::dataPathRule_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("antenna");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("clock");
    QTest::newRow("WZ510 0") << kWZ510 << 0 << "RFO" << 3 << false;
    QTest::newRow("WZ510 1") << kWZ510 << 1 << "RFI" << 4 << false;
    QTest::newRow("WZ510 2") << kWZ510 << 2 << "RFO" << 3 << true;
    QTest::newRow("WZ510 3") << kWZ510 << 3 << "RFI" << 4 << true;
    QTest::newRow("WZ810 0") << kWZ810 << 0 << "RFO" << 3 << false;
    QTest::newRow("WZ810 1") << kWZ810 << 1 << "RFI" << 4 << false;
}

void TstDesignBPages::dataPathRule()
{
    QFETCH(int, cid);
    QFETCH(int, index);
    QFETCH(QString, antenna);
    QFETCH(int, direction);
    QFETCH(bool, clock);
    Rig rig(cid);
    rig.format(0);
    const bool wz510 = cid == kWZ510;
    // Putting the WZ510 data pin on option 1 lets the test check that the clock pin is kept off
    // that same option.
    if (wz510)
        rig.item(0x2001)->setCurrentIndex(1);
    // Setting a different option first guarantees that the next setCurrentIndex fires the item's
    // change rule.
    rig.item(0x2000)->setCurrentIndex(index == 0 ? 1 : 0);
    rig.item(0x2000)->setCurrentIndex(index);
    QCOMPARE(rig.w().antenna->label(), antenna);
    QCOMPARE(rig.w().dataArrow->arrowDirection(), direction);
    if (!wz510) {
        QCOMPARE(rig.w().dataArrow->label(), QStringLiteral("Data(GPIO0)"));
        return;
    }
    QCOMPARE(rig.shown(rig.w().clockArrow), clock);
    QCOMPARE(rig.shown(rig.w().clockLineV), clock);
    QCOMPARE(rig.shown(rig.w().clockLineH), clock);
    QCOMPARE(rig.enabled(0x2002), clock);
    QCOMPARE(rig.w().dataArrow->label(), QStringLiteral("Data(GPIO1)"));
    // The clock arrow's label always carries the current text of the clock pin item.
    QCOMPARE(rig.w().clockArrow->label(), QStringLiteral("Clock(%1)").arg(rig.item(0x2002)->text()));
    if (clock) {
        // The clock pin was reset to option 0 with the data pin's option 1 unavailable.
        QCOMPARE(rig.item(0x2002)->currentIndex(), 0);
        QVERIFY(!rig.optionEnabled(0x2002, 1));
        QVERIFY(rig.optionEnabled(0x2002, 0));
        QVERIFY(rig.optionEnabled(0x2002, 2));
        // Another data pin moves the exclusion.
        rig.item(0x2001)->setCurrentIndex(0);
        QVERIFY(!rig.optionEnabled(0x2002, 0));
        QVERIFY(rig.optionEnabled(0x2002, 1));
        QCOMPARE(rig.item(0x2002)->currentIndex(), 1);
        QCOMPARE(rig.w().clockArrow->label(), QStringLiteral("Clock(GPIO1)"));
        QCOMPARE(rig.w().dataArrow->label(), QStringLiteral("Data(GPIO0)"));
    }
}

// On WZ510, 0x3503 is enabled by 0x3501 at option 7 or 0x3502 at option 6, and disabled otherwise.
// Option 6 taken by 0x3500 is disabled in 0x3501, and the reverse also holds. On WZ810, 0x3500 at
// option 8 enables 0x3503 and option 7 does not.
void TstDesignBPages::pinRules()
{
    Rig rig(kWZ510);
    rig.format(1);
    QVERIFY(!rig.enabled(0x3503));
    rig.item(0x3500)->setCurrentIndex(6);
    QVERIFY(!rig.optionEnabled(0x3501, 6));
    QVERIFY(rig.optionEnabled(0x3500, 6));
    rig.item(0x3501)->setCurrentIndex(7);
    QVERIFY(rig.enabled(0x3503));
    rig.item(0x3501)->setCurrentIndex(1);
    QVERIFY(!rig.enabled(0x3503));
    rig.item(0x3502)->setCurrentIndex(6);
    QVERIFY(rig.enabled(0x3503));
    // Freeing the first pin frees option 6 of the second; the second taking it closes the first's.
    rig.item(0x3500)->setCurrentIndex(0);
    QVERIFY(rig.optionEnabled(0x3501, 6));
    rig.item(0x3501)->setCurrentIndex(6);
    QVERIFY(!rig.optionEnabled(0x3500, 6));

    Rig wz810(kWZ810);
    wz810.format(2);
    wz810.item(0x3500)->setCurrentIndex(8);
    QVERIFY(wz810.enabled(0x3503));
    wz810.item(0x3500)->setCurrentIndex(7);
    QVERIFY(!wz810.enabled(0x3503));
}

// Wake mode 1 enables items 0x3118 and 0x3119 and resets 0x3119 to option 0. Mode 2 disables
// option 1 of the exit condition 0x3111 and keeps option 2. Mode 3 disables both options and both
// items.
void TstDesignBPages::dutyCycleItems()
{
    Rig rig(kWZ510);
    EditItem* wake = rig.item(0x3110);
    wake->setCurrentIndex(1);
    QVERIFY(rig.enabled(0x3118) && rig.enabled(0x3119));
    QCOMPARE(rig.item(0x3119)->currentIndex(), 0);
    wake->setCurrentIndex(2);
    QVERIFY(!rig.optionEnabled(0x3111, 1));
    QVERIFY(rig.optionEnabled(0x3111, 2));
    // With the wake mode at 2 the exit condition keeps the extend item available.
    rig.item(0x3111)->setCurrentIndex(3);
    QVERIFY(rig.enabled(0x3113));
    wake->setCurrentIndex(3);
    QVERIFY(!rig.enabled(0x3118) && !rig.enabled(0x3119));
    QVERIFY(!rig.optionEnabled(0x3111, 1) && !rig.optionEnabled(0x3111, 2));
    wake->setCurrentIndex(0);
    QVERIFY(rig.optionEnabled(0x3111, 1) && rig.optionEnabled(0x3111, 2));
    QVERIFY(!rig.enabled(0x3118) && !rig.enabled(0x3119));
    rig.item(0x3111)->setCurrentIndex(0);
    QVERIFY(!rig.enabled(0x3113) && !rig.enabled(0x3116));
    // Exit option 1 enables 0x3113. 0x3116 follows only when 0x3113 is off option 0, and 0x3118
    // and 0x3119 also follow when 0x3113 is at option 2.
    rig.item(0x3111)->setCurrentIndex(1);
    QVERIFY(rig.enabled(0x3113));
    QCOMPARE(rig.item(0x3113)->currentIndex(), 0);
    rig.item(0x3113)->setCurrentIndex(1);
    QVERIFY(rig.enabled(0x3116));
    QVERIFY(!rig.enabled(0x3118) && !rig.enabled(0x3119)); // wake mode is not 1
    rig.item(0x3113)->setCurrentIndex(2);
    QVERIFY(rig.enabled(0x3116) && rig.enabled(0x3118) && rig.enabled(0x3119));

    // Rate slots: a prefix of the three, only while the command is at 1.
    const auto slotsEnabled = [&rig]() {
        return QVector<bool>{rig.enabled(0x3137), rig.enabled(0x3138), rig.enabled(0x3139)};
    };
    // While 0x3101 is not at 1, no slot opens. Once it is at 1, option n of 0x3131 enables the
    // first n slots.
    rig.item(0x3131)->setCurrentIndex(2);
    QCOMPARE(slotsEnabled(), (QVector<bool>{false, false, false}));
    rig.item(0x3101)->setCurrentIndex(1);
    rig.item(0x3131)->setCurrentIndex(3);
    QCOMPARE(slotsEnabled(), (QVector<bool>{true, true, true}));
    rig.item(0x3131)->setCurrentIndex(2);
    QCOMPARE(slotsEnabled(), (QVector<bool>{true, true, false}));
    rig.item(0x3131)->setCurrentIndex(0);
    QCOMPARE(slotsEnabled(), (QVector<bool>{false, false, false}));
    // An enabled slot reaches the image: slot 1 at 9.6 kbps writes register 216 bit 4.
    rig.item(0x3131)->setCurrentIndex(1);
    QVERIFY(rig.host->assembleConfig().regs.value(216) & 0x10);
}

// A value written as "#n" selects option n, and any other value is item text. An empty replayed
// column means the title must be unchanged after a rebuild. Trailing spaces in "0x8005 " and "Off
// " are part of the expected titles. "2A5F7" at 16 bits keeps only 0xA5F7, and "1A" at 16 bits
// pads to 0x001A.
void TstDesignBPages::fieldTitles_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("format");
    QTest::addColumn<QVector<int>>("eids");
    QTest::addColumn<QStringList>("values"); // text, or "#n" for an option index
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("replayed"); // the title after a rebuild and the host's replay, when it differs
    const int b = kWZ510;
    const int c = kWZ810;
    QTest::newRow("preamble on") << b << 1 << QVector<int>{0x3203, 0x3200} << QStringList{"5", "#1"}
                                 << "preambleTop" << "0x05" << true << "";
    QTest::newRow("preamble length") << b << 1 << QVector<int>{0x3201} << QStringList{"12"} << "preambleBottom"
                                     << "12 byte" << true << "";
    QTest::newRow("preamble off") << c << 2 << QVector<int>{0x3200} << QStringList{"#0"} << "preambleTop" << ""
                                  << false << "";
    QTest::newRow("preamble off bottom") << c << 2 << QVector<int>{0x3200} << QStringList{"#0"}
                                         << "preambleBottom" << "Off" << true << "8 byte";
    QTest::newRow("sync value") << b << 3 << QVector<int>{0x3302} << QStringList{"0x12D4"} << "syncWordTop"
                                << "0x12D4" << true << "";
    QTest::newRow("sync off") << c << 3 << QVector<int>{0x3300} << QStringList{"#0"} << "syncWordBottom" << "Off"
                              << true << "16 bit";
    QTest::newRow("crc polynomial") << b << 2 << QVector<int>{0x3402} << QStringList{"#5"} << "crcTop" << "0x8005 "
                                    << true << "";
    QTest::newRow("crc length") << b << 2 << QVector<int>{0x3401} << QStringList{"#3"} << "crcBottom" << "4 byte"
                                << true << "";
    QTest::newRow("crc off") << c << 4 << QVector<int>{0x3400} << QStringList{"#0"} << "crcBottom" << "Off "
                             << true << "2 byte";
    QTest::newRow("fifo size, format 1") << b << 1 << QVector<int>{0x3003} << QStringList{"#1"} << "payloadBottom"
                                         << "128 byte" << true << "";
    QTest::newRow("fifo size, format 1 at 0") << c << 1 << QVector<int>{0x3003, 0x3003} << QStringList{"#1", "#0"}
                                              << "payloadBottom" << "64 byte" << true << "";
    QTest::newRow("encode, format 1") << b << 1 << QVector<int>{0x4001} << QStringList{"#1"} << "payloadTop"
                                      << "Manchester" << true << "";
    QTest::newRow("payload length") << c << 2 << QVector<int>{0x4100} << QStringList{"48"} << "payloadBottom"
                                    << "48 byte" << true << "";
    QTest::newRow("fifo, format 3") << b << 3 << QVector<int>{0x4200} << QStringList{"#1"} << "payloadBottom"
                                    << "FIFO 128 byte" << true << "";
    QTest::newRow("data length") << b << 4 << QVector<int>{0x4300} << QStringList{"100"} << "payloadBottom"
                                 << "100 byte" << true << "";
    QTest::newRow("data hides the top") << b << 4 << QVector<int>{0x4300} << QStringList{"100"} << "payloadTop" << ""
                                        << false << "";
    QTest::newRow("length off") << b << 4 << QVector<int>{0x4400} << QStringList{"#0"} << "lengthBottom" << "Off"
                                << true << "";
    QTest::newRow("length 2 bytes") << b << 4 << QVector<int>{0x4400, 0x4402, 0x4401}
                                    << QStringList{"#1", "#1", "#1"} << "lengthTop" << "LSB First" << true << "";
    QTest::newRow("address 16 bits") << c << 4 << QVector<int>{0x4500, 0x4503, 0x4502}
                                     << QStringList{"#1", "2A5F7", "#1"} << "addressTop" << "0xA5F7" << true << "";
    QTest::newRow("address bottom") << c << 4 << QVector<int>{0x4500, 0x4502} << QStringList{"#1", "#2"}
                                    << "addressBottom" << "3 byte" << true << "";
    QTest::newRow("seqnum 8 bits") << b << 4 << QVector<int>{0x4600, 0x4602, 0x4603} << QStringList{"#1", "#0", "1A"}
                                   << "seqnumTop" << "0x1A" << true << "";
    QTest::newRow("seqnum 16 bits") << b << 4 << QVector<int>{0x4600, 0x4602, 0x4603, 0x4601}
                                    << QStringList{"#1", "#0", "1A", "#1"} << "seqnumTop" << "0x001A" << true << "";
    QTest::newRow("seqnum auto") << c << 4 << QVector<int>{0x4600, 0x4602} << QStringList{"#1", "#1"} << "seqnumTop"
                                 << "Auto Increase" << true << "";
    QTest::newRow("fcs2 on") << b << 4 << QVector<int>{0x4700} << QStringList{"#1"} << "fcs2Bottom" << "On" << true << "";
    QTest::newRow("fcs2 off") << b << 4 << QVector<int>{0x4700} << QStringList{"#0"} << "fcs2Top" << "" << false << "";
}

void TstDesignBPages::fieldTitles()
{
    QFETCH(int, cid);
    QFETCH(int, format);
    QFETCH(QVector<int>, eids);
    QFETCH(QStringList, values);
    QFETCH(QString, box);
    QFETCH(QString, title);
    QFETCH(bool, shown);
    QFETCH(QString, replayed);
    Rig rig(cid);
    rig.format(format);
    for (int i = 0; i < eids.size(); ++i)
        rig.set(eids.at(i), values.at(i));
    const auto boxes = [&rig]() {
        const PacketDiagramWidgets& w = rig.w();
        return QMap<QString, QGroupBox*>{
            {"preambleTop", w.preambleTopBox}, {"preambleBottom", w.preambleBottomBox},
            {"syncWordTop", w.syncWordTopBox}, {"syncWordBottom", w.syncWordBottomBox},
            {"crcTop", w.crcTopBox},           {"crcBottom", w.crcBottomBox},
            {"payloadTop", w.payloadTopBox},   {"payloadBottom", w.payloadBottomBox},
            {"lengthTop", w.lengthTopBox},     {"lengthBottom", w.lengthBottomBox},
            {"addressTop", w.addressTopBox},   {"addressBottom", w.addressBottomBox},
            {"seqnumTop", w.seqnumTopBox},     {"fcs2Top", w.fcs2TopBox},
            {"fcs2Bottom", w.fcs2BottomBox}};
    };
    // The box map is rebuilt after each format change because a rebuild replaces the group box
    // widgets.
    QGroupBox* b = boxes().value(box);
    QVERIFY(b);
    QCOMPARE(rig.shown(b), shown);
    if (shown)
        QCOMPARE(b->title(), title);
    // A rebuild of the row and the host's replay give the same state.
    rig.format(format == 1 ? 2 : 1);
    rig.format(format);
    b = boxes().value(box);
    QCOMPARE(rig.shown(b), shown);
    // The replay runs the field's other items after its switch; their rules do not look at it.
    if (shown)
        QCOMPARE(b->title(), replayed.isEmpty() ? title : replayed);
}

// The sync word's length rewrites the value to its bits and sets the value's maximum.
void TstDesignBPages::syncWordLength()
{
    Rig rig(kWZ510);
    rig.format(1);
    // A 32-bit length pads the text to 0xA1B2C3D4. 16 keeps the low 16 bits, 0xC3D4, and 64
    // zero-pads to sixteen digits. 4 keeps only 0x4, and the maximum becomes one F per four bits.
    rig.item(0x3302)->setText(QStringLiteral("A1B2C3D4"));
    rig.item(0x3301)->setText(QStringLiteral("32"));
    QCOMPARE(rig.item(0x3302)->text(), QStringLiteral("0xA1B2C3D4"));
    rig.item(0x3301)->setText(QStringLiteral("16"));
    QCOMPARE(rig.item(0x3302)->text(), QStringLiteral("0xC3D4"));
    QCOMPARE(rig.page->itemsRow(0x3302).max, QStringLiteral("FFFF"));
    QCOMPARE(rig.w().syncWordBottomBox->title(), QStringLiteral("16 bit"));
    QCOMPARE(rig.w().syncWordTopBox->title(), QStringLiteral("0xC3D4"));
    rig.item(0x3301)->setText(QStringLiteral("64"));
    QCOMPARE(rig.page->itemsRow(0x3302).max, QStringLiteral("FFFFFFFFFFFFFFFF"));
    QCOMPARE(rig.item(0x3302)->text(), QStringLiteral("0x000000000000C3D4"));
    rig.item(0x3301)->setText(QStringLiteral("4"));
    QCOMPARE(rig.item(0x3302)->text(), QStringLiteral("0x4"));
    QCOMPARE(rig.page->itemsRow(0x3302).max, QStringLiteral("F"));
    // The value's bytes go least significant first from register 51; the length into 59.
    const S_RegData data = rig.host->assembleConfig();
    QCOMPARE(int(data.regs.value(51)), 0x04);
    QCOMPARE(int(data.regs.value(52)), 0x00);
    QCOMPARE(int(data.regs.value(59)) & 0x3F, 3);
}

// Option 1 of 0x4502 widens 0x4503 and 0x4504 to four hex digits, and option 0 cuts 0x4503 back to
// its low byte, 0x34. Item 0x4601 does the same for 0x4603, so "ABC" becomes 0x0ABC and then 0xBC.
void TstDesignBPages::hexItemsFollowTheirLength()
{
    Rig rig(kWZ810);
    rig.format(4);
    rig.item(0x4503)->setText(QStringLiteral("1234"));
    rig.item(0x4504)->setText(QStringLiteral("FF"));
    rig.item(0x4502)->setCurrentIndex(1);
    QCOMPARE(rig.item(0x4503)->text(), QStringLiteral("0x1234"));
    QCOMPARE(rig.item(0x4504)->text(), QStringLiteral("0x00FF"));
    rig.item(0x4502)->setCurrentIndex(0);
    QCOMPARE(rig.item(0x4503)->text(), QStringLiteral("0x34"));
    rig.item(0x4603)->setText(QStringLiteral("ABC"));
    rig.item(0x4601)->setCurrentIndex(1);
    QCOMPARE(rig.item(0x4603)->text(), QStringLiteral("0x0ABC"));
    rig.item(0x4601)->setCurrentIndex(0);
    QCOMPARE(rig.item(0x4603)->text(), QStringLiteral("0xBC"));
}

// 0x4501 is enabled only while both the length item 0x4400 and the address item 0x4500 are on.
// With length off, 0x4300 allows up to 65536. With length on, 0x4401 at 0 limits it to 256, while
// 0x4401 at 1 allows 65536 and shows the top length box.
void TstDesignBPages::lengthAndAddress()
{
    Rig rig(kWZ510);
    rig.format(4);
    const QStringList lengthFirst{"Preamble", "SyncWord", "Length", "Address", "Seqnum", "FCS2", "Data", "CRC"};
    const QStringList addressFirst{"Preamble", "SyncWord", "Address", "Length", "Seqnum", "FCS2", "Data", "CRC"};
    rig.item(0x4400)->setCurrentIndex(0);
    rig.item(0x4500)->setCurrentIndex(1);
    QVERIFY(!rig.enabled(0x4501));
    QCOMPARE(rig.page->itemsRow(0x4300).max, QStringLiteral("65536"));
    rig.item(0x4400)->setCurrentIndex(1);
    QVERIFY(rig.enabled(0x4501));
    QCOMPARE(rig.page->itemsRow(0x4300).max, QStringLiteral("256"));
    rig.item(0x4401)->setCurrentIndex(1);
    QCOMPARE(rig.page->itemsRow(0x4300).max, QStringLiteral("65536"));
    QVERIFY(rig.shown(rig.w().lengthTopBox));

    rig.item(0x4501)->setCurrentIndex(1);
    QCOMPARE(rig.gridOrder(), addressFirst);
    rig.item(0x4501)->setCurrentIndex(0);
    QCOMPARE(rig.gridOrder(), lengthFirst);
    rig.item(0x4501)->setCurrentIndex(1);
    // The rebuilt row starts in its own order; the replay swaps it again.
    rig.format(3);
    QVERIFY(!rig.w().fieldGrid);
    rig.format(4);
    QCOMPARE(rig.gridOrder(), addressFirst);

    rig.item(0x4401)->setCurrentIndex(0);
    QVERIFY(!rig.shown(rig.w().lengthTopBox));
    QCOMPARE(rig.page->itemsRow(0x4300).max, QStringLiteral("256"));
    rig.item(0x4500)->setCurrentIndex(0);
    QVERIFY(!rig.enabled(0x4501));
    QVERIFY(!rig.shown(rig.w().addressTopBox));
    QCOMPARE(rig.w().addressBottomBox->title(), QStringLiteral("Off"));
}

// Switching the CRC on offers the CRC range in format 4 and takes nothing away in the other formats:
// once offered, the range stays enabled and keeps writing register 62 bit 4.
void TstDesignBPages::crcRange_data()
{
    chips();
}

void TstDesignBPages::crcRange()
{
    QFETCH(int, cid);
    Rig rig(cid);
    // Each call assembles a fresh image and returns bit 4 of register 62.
    const auto rangeBit = [&rig]() { return (rig.host->assembleConfig().regs.value(62) >> 4) & 1; };
    rig.format(4);
    // Turning the CRC off and then on fires its rule, even if it was already on.
    rig.item(0x3400)->setCurrentIndex(0);
    rig.item(0x3400)->setCurrentIndex(1);
    QVERIFY(rig.enabled(0x3407));
    rig.item(0x3407)->setCurrentIndex(1);
    QCOMPARE(rangeBit(), 1);
    // Another format keeps the range as it was, and so does the CRC switched off and on again.
    rig.format(2);
    QVERIFY(rig.enabled(0x3407));
    QCOMPARE(rangeBit(), 1);
    rig.item(0x3400)->setCurrentIndex(0);
    rig.item(0x3400)->setCurrentIndex(1);
    QVERIFY(rig.enabled(0x3407));
    QCOMPARE(rangeBit(), 1);
    // Outside format 4 the CRC never offers a range that is not offered yet.
    rig.item(0x3407)->setEnabled(false);
    rig.item(0x3400)->setCurrentIndex(0);
    rig.item(0x3400)->setCurrentIndex(1);
    QVERIFY(!rig.enabled(0x3407));
    rig.format(4);
    QVERIFY(rig.enabled(0x3407));
}

// Export lines carry the labels of the rules; the preamble-detect switch has none.
void TstDesignBPages::exportLines()
{
    Rig rig(kWZ510);
    rig.format(4);
    // Export lines appear in the assembled config's comment text, in the form built by
    // ChipWidget::exportLine.
    const QString comment = rig.host->assembleConfig().comment;
    QVERIFY(comment.contains(ChipWidget::exportLine(QStringLiteral("Preamble length"), QStringLiteral("8"),
                                                    QStringLiteral("byte"))));
    QVERIFY(comment.contains(ChipWidget::exportLine(QStringLiteral("CRC Endian"), QStringLiteral("Big Endian"),
                                                    QString())));
    QVERIFY(comment.contains(ChipWidget::exportLine(QStringLiteral("Sleep Time"), QStringLiteral("100"),
                                                    QStringLiteral("ms"))));
    QVERIFY(!comment.contains(QStringLiteral("Preamble Detect")));
    QVERIFY(!comment.contains(QStringLiteral("not implemented")));
}

// Hiding and showing diagram widgets never opens a window of its own, and rebuilds do not pile up.
void TstDesignBPages::noStrayWindowsOrLeaks()
{
    Rig rig(kWZ510);
    // Each pair is an eid and the option the check switches it to while watching for new windows
    // and leftover widgets.
    checkNoStrayWindowsOrLeaks(rig, {{0x4600, 1}, {0x4400, 1}});
}

void TstDesignBPages::setSendsThePageImage_data()
{
    chips();
}

void TstDesignBPages::setSendsThePageImage()
{
    QFETCH(int, cid);
    Rig rig(cid);
    QVERIFY(rig.host);
    // connectForSet reports failures through QTest macros, so the test returns before clicking Set
    // on an unconnected rig.
    connectForSet(rig, fixture);
    if (QTest::currentTestFailed())
        return;
    rig.item(0x0100)->setText(QStringLiteral("315"));
    rig.item(0x0104)->setText(QStringLiteral("20"));
    const S_RegData data = rig.host->assembleConfig();
    QCOMPARE(data.valid, quint8(1));
    // 315 MHz: synthesizer word 0x03076278 with band bits 10; deviation 20 kHz: 807.
    QCOMPARE(int(data.regs.value(0)), 0x78);
    // The word's top byte 0x03 with band bits 10 in bits 7:6 gives 0x80 | 0x03 = 0x83.
    QCOMPARE(int(data.regs.value(3)), 0x83);
    QCOMPARE(int(data.regs.value(10)) & 0x0F, 8);
    // 807 = 0x0327 is stored least significant first: 0x27 in register 128 and 0x03 in register
    // 129.
    QCOMPARE(int(data.regs.value(128)), 0x27);
    QCOMPARE(int(data.regs.value(129)), 0x03);
    const QStringList frames = clickSet(rig, fixture);
    // The image is longer than one frame of the link: the items run on in a second write frame.
    QCOMPARE(frames.size(), 2);
    // The second frame carries a two-character "2|" prefix, which is stripped before the frames
    // are joined with a space and compared with setFrameText's text for the whole image.
    QVERIFY(frames.at(1).startsWith(QLatin1String("2|")));
    QCOMPARE(frames.at(0) + QLatin1Char(' ') + frames.at(1).mid(2), setFrameText(cid, data));
}

QTEST_MAIN(TstDesignBPages)
#include "tst_designbpages.moc"
