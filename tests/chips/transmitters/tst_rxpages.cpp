// The receiver pages in the page host, built from the shipped rows offscreen: diagrams, tab swaps,
// hook rules, default images by mode, and Set against the simulated board.
#include "antenna.h"
#include "arrow.h"
#include "boardfixture.h"
#include "chipwidget.h"
#include "dbmanager.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "printwidget.h"
#include "shippedpage.h"
#include "wz460.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWz460 = 10;
constexpr int kWz440 = 11;

S_ChipsTable chipRecord(int cid)
{
    QVector<S_ChipsTable> chips;
    DbManager db;
    db.findChipsTable(chips, cid, QString());
    return chips.value(0);
}

QMap<quint8, quint8> presetGroup(int cid, int group)
{
    QVector<S_ParamTable> rows;
    DbManager db;
    db.findParamTable(rows, cid, group, 255, 255);
    QMap<quint8, quint8> regs;
    for (const S_ParamTable& row : rows)
        regs.insert(quint8(row.addr), quint8(row.value));
    return regs;
}

// The page inside a host, as the main window shows it.
struct Rig
{
    explicit Rig(int cid) : host(std::make_unique<PageHost>(chipRecord(cid)))
    {
        page = host->findChild<ChipWidget*>();
        tabs = host->findChild<QTabWidget*>();
    }

    EditItem* item(int eid) const { return page->editItems().value(eid); }
    bool enabled(int eid) const { return ChipWidget::isItemEnabled(item(eid)); }
    void set(int eid, const QString& text) const { item(eid)->setText(text); }

    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i).trimmed();
        return texts;
    }
    QString currentTab() const { return tabs->tabText(tabs->currentIndex()).trimmed(); }

    // The diagram the host shows: the one box of the receivers' diagram style below the page.
    QGroupBox* diagram() const
    {
        QGroupBox* found = nullptr;
        for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
            if (box->styleSheet() == QLatin1String("QGroupBox{border:none; height:120px;}")) {
                if (found)
                    return nullptr;
                found = box;
            }
        }
        return found;
    }
    QStringList diagramButtons() const
    {
        QStringList texts;
        for (QPushButton* button : diagram()->findChildren<QPushButton*>())
            texts << button->text();
        return texts;
    }

    S_RegData assemble() const { return host->assembleConfig(); }

    std::unique_ptr<PageHost> host;
    ChipWidget* page = nullptr;
    QTabWidget* tabs = nullptr;
};

QStringList exportLines(const S_RegData& data)
{
    return data.comment.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString exportLine(const char* name, const char* value, const char* unit)
{
    QString text = ChipWidget::exportLine(QLatin1String(name), QLatin1String(value), QLatin1String(unit));
    text.chop(1);
    return text;
}

} // namespace

class TstRxPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wz440OpensFromShippedRows();
    void fixedChannelCrystals_data();
    void fixedChannelCrystals();
    void unconvertedItems();
    void wz460StartsInFskDirectMode();
    void wz460DefaultImageByMode();
    void wz460PacketModeFrameRow();
    void wz460SyncWordAndPayloadTitles();
    void wz460UartMarksItsPin();
    void wz460WakeOnRadioTimers();
    void wz460DiagramRebuildsKeepOneSet();
    void setSendsThePageImage_data();
    void setSendsThePageImage();

private:
    BoardFixture fixture;
};

void TstRxPages::initTestCase()
{
    QVERIFY(fixture.start({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ440.sql"),
                           QStringLiteral("data/chips/WZ460.sql")}));
}

void TstRxPages::cleanupTestCase()
{
    fixture.stop();
}

void TstRxPages::wz440OpensFromShippedRows()
{
    Rig rig(kWz440);
    QCOMPARE(rig.page->metaObject()->className(), "WZ440");
    QCOMPARE(rig.tabTexts(), (QStringList{"Receiver", "Duty Cycle"}));
    QGroupBox* diagram = rig.diagram();
    QVERIFY(diagram);
    QCOMPARE(rig.diagramButtons(), QStringList{"WZ440"});
    QCOMPARE(diagram->findChildren<QPushButton*>().first()->size(), QSize(160, 40));
    QCOMPARE(diagram->findChildren<Arrow*>().size(), 1);
    QCOMPARE(diagram->findChildren<Antenna*>().size(), 1);

    // The chip button opens the receiver tab.
    rig.tabs->setCurrentIndex(1);
    findPushButton(diagram, QStringLiteral("WZ440"))->click();
    QCOMPARE(rig.currentTab(), QStringLiteral("Receiver"));

    // 433.92 MHz on 26 MHz, 9.6 kbps: synthesizer 42/207/132, rate code 3 and word 42, the slicer's
    // nibbles 7 and 10, timers 1000/10/20 ms at step 0, the RSSI threshold after the filter's 0xC0.
    const S_RegData data = rig.assemble();
    QCOMPARE(data.valid, quint8(1));
    const QMap<quint8, quint8> expected = {
        {1, 0x20},  {3, 0x00},  {4, 42},    {5, 207},   {6, 132},   {9, 0x08},  {10, 0xFF}, {11, 0x7C},
        {12, 0x3F}, {13, 0x01}, {14, 0x30}, {19, 0x80}, {23, 0x07}, {28, 42},   {29, 0x20}, {35, 63},
        {37, 0x0A}, {39, 0x01}, {41, 0x09}, {85, 200},  {86, 0x00}, {89, 0x7F}, {90, 0x02}};
    QCOMPARE(data.regs, expected);
    const QStringList lines = exportLines(data);
    QCOMPARE(lines.size(), 1 + 16 + 1);
    QVERIFY(lines.contains(exportLine("RF Frequency", "433.92", "MHz")));
    QVERIFY(lines.contains(exportLine("WOR Mode", "Normal", "")));
    QVERIFY(lines.last().startsWith(QLatin1String(" * File CRC")));
}

void TstRxPages::fixedChannelCrystals_data()
{
    QTest::addColumn<int>("cid");
    QTest::newRow("WZ440") << kWz440;
    QTest::newRow("WZ460") << kWz460;
}

void TstRxPages::fixedChannelCrystals()
{
    QFETCH(int, cid);
    Rig rig(cid);
    EditItem* rf = rig.item(0x0100);
    EditItem* crystal = rig.item(0x0101);
    // Custom channels: RF is typed, the crystal stays.
    QVERIFY(!rf->isOptionMode());
    rig.set(0x0100, QStringLiteral("315"));
    QCOMPARE(crystal->text(), QStringLiteral("26"));

    // Fixed channels: the RF item lists them and each picks its crystal.
    rig.set(0x0106, QStringLiteral("Fixed"));
    QVERIFY(rf->isOptionMode());
    QCOMPARE(rf->text(), QStringLiteral("433.92"));
    QCOMPARE(crystal->text(), QStringLiteral("27.1412"));
    const QStringList crystals = {"26.2774", "27.1412", "26.3236", "26.1522"};
    for (int channel : {2, 0, 3, 1}) {
        rf->setCurrentIndex(channel);
        QCOMPARE(crystal->text(), crystals.at(channel));
    }
    rf->setCurrentIndex(2);
    S_RegData data = rig.assemble();
    QCOMPARE(data.valid, quint8(1));
    QCOMPARE(data.regs.value(4), quint8(0));
    QCOMPARE(data.regs.value(5), quint8(0));
    QCOMPARE(data.regs.value(6), quint8(132));
    QCOMPARE(data.regs.value(3) & 0x0C, 0x08);
    QCOMPARE(data.regs.value(1) & 0x20, 0);

    // The channel-mode item's own change leaves the crystal to the RF item.
    crystal->setText(QStringLiteral("25"));
    rig.page->editItemChangedHook(rig.item(0x0106), rig.item(0x0106)->text(), 0);
    QCOMPARE(crystal->text(), QStringLiteral("25"));
    rf->setCurrentIndex(3);
    QCOMPARE(crystal->text(), QStringLiteral("26.1522"));

    if (cid == kWz460) {
        // WZ460 follows the channel only while the channel mode is enabled.
        rig.item(0x0106)->setEnabled(false);
        rf->setCurrentIndex(0);
        QCOMPARE(crystal->text(), QStringLiteral("26.1522"));
        rig.item(0x0106)->setEnabled(true);
    }

    // Back to custom channels: RF is a number again and the synthesizer owns registers 4 to 6.
    rig.set(0x0106, QStringLiteral("Custom"));
    QVERIFY(!rf->isOptionMode());
    QCOMPARE(rf->text(), QStringLiteral("433.92"));
    QCOMPARE(crystal->text(), QStringLiteral("26"));
    data = rig.assemble();
    QCOMPARE(data.regs.value(6), quint8(132));
    QVERIFY(data.regs.value(1) & 0x20);
}

void TstRxPages::unconvertedItems()
{
    QSignalSpy printed(PrintWidget::instance(), &PrintWidget::printed);
    // WZ440 ignores an item it does not convert without a word.
    {
        Rig rig(kWz440);
        rig.page->clearRegData();
        S_ItemsTable row = rig.page->itemsRow(0x0105);
        row.eid = 0x0102;
        printed.clear();
        QVERIFY(!rig.page->editItem2RegData(rig.item(0x0105), row));
        QVERIFY(rig.page->regData().regs.isEmpty());
        QVERIFY(rig.page->regData().comment.isEmpty());
        QVERIFY(printed.isEmpty());
    }
    // WZ460 hands it to the base, which says so in the debug dock.
    {
        Rig rig(kWz460);
        rig.page->clearRegData();
        S_ItemsTable row = rig.page->itemsRow(0x0105);
        row.eid = 0x2505;
        printed.clear();
        QVERIFY(!rig.page->editItem2RegData(rig.item(0x0105), row));
        QVERIFY(rig.page->regData().regs.isEmpty());
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed.first().first().toString().contains(
            QLatin1String("[WZ460::editItem2RegData] : Software not implemented")));
    }
}

void TstRxPages::wz460StartsInFskDirectMode()
{
    Rig rig(kWz460);
    QCOMPARE(rig.page->metaObject()->className(), "WZ460");
    auto* page = qobject_cast<WZ460*>(rig.page);
    QVERIFY(page);
    // FSK replaced the OOK tab; direct mode shows no frame tabs.
    QCOMPARE(rig.tabTexts(), (QStringList{"FSK", "WOR", "Data Out"}));
    QCOMPARE(rig.item(0x0103)->name(), QStringLiteral("Data Rate(0.5~300)"));
    QVERIFY(rig.enabled(0x0104));
    // Block diagram: the chip button opens the data output tab; the frame row's boxes wait unseen.
    QCOMPARE(rig.diagramButtons(), QStringList{"WZ460"});
    QCOMPARE(rig.diagram()->findChildren<Arrow*>(), QList<Arrow*>{page->diagramDataArrow()});
    for (QGroupBox* box : {page->preambleBottom(), page->syncWordTop(), page->syncWordBottom(),
                           page->payloadTop(), page->payloadBottom()}) {
        QVERIFY(box);
        QVERIFY(!rig.diagram()->isAncestorOf(box));
        QVERIFY(!box->isVisibleTo(rig.host.get()));
    }
    findPushButton(rig.diagram(), QStringLiteral("WZ460"))->click();
    QCOMPARE(rig.currentTab(), QStringLiteral("Data Out"));

    // The data pin names the arrow; the arrow stays in the block diagram.
    rig.set(0x2701, QStringLiteral("GPIO2"));
    S_RegData data = rig.assemble();
    QCOMPARE(data.valid, quint8(1));
    // Narrow IF at 9.6 kbps in FSK: 166/201/132 with register 41 bit 3 clear; the band of 2 to 10 kbps.
    QCOMPARE(data.regs.value(4), quint8(166));
    QCOMPARE(data.regs.value(5), quint8(201));
    QCOMPARE(data.regs.value(6), quint8(132));
    QCOMPARE(data.regs.value(41) & 0x08, 0);
    QCOMPARE(data.regs.value(28), quint8(42));
    QCOMPARE(data.regs.value(16), quint8(200));
    // Data on GPIO2: register 48 whole, GPIO2's enable bits.
    QCOMPARE(data.regs.value(48), quint8(0x30));
    QCOMPARE(data.regs.value(46) & 0xF0, 0x50);

    // OOK swaps the tabs back, limits the rate and leaves the deviation out.
    rig.set(0x0102, QStringLiteral("OOK"));
    QCOMPARE(rig.tabTexts(), (QStringList{"OOK", "WOR", "Data Out"}));
    QCOMPARE(rig.currentTab(), QStringLiteral("OOK"));
    QCOMPARE(rig.item(0x0103)->name(), QStringLiteral("Data Rate(0.5~40)"));
    QVERIFY(!rig.enabled(0x0104));
    data = rig.assemble();
    QCOMPARE(data.regs.value(4), quint8(42));
    QCOMPARE(data.regs.value(41) & 0x08, 0x08);
    QCOMPARE(data.regs.value(14) & 0x70, 0x30);
    rig.set(0x0103, QStringLiteral("100"));
    QCOMPARE(rig.assemble().valid, quint8(0));
}

void TstRxPages::wz460DefaultImageByMode()
{
    Rig rig(kWz460);
    const QMap<quint8, quint8> fsk = presetGroup(kWz460, 1);
    const QMap<quint8, quint8> ook = presetGroup(kWz460, 2);
    QVERIFY(!fsk.isEmpty());
    QVERIFY(fsk != ook);
    // The preset index names group 1 first; OOK must still take group 2.
    for (const char* mode : {"OOK", "FSK", "OOK"}) {
        rig.set(0x0102, QLatin1String(mode));
        rig.page->clearRegData();
        rig.page->loadDefaultRegisters();
        QCOMPARE(rig.page->regData().regs, QLatin1String(mode) == QLatin1String("FSK") ? fsk : ook);
    }
    // The base keeps to the preset index.
    rig.page->clearRegData();
    rig.page->ChipWidget::loadDefaultRegisters();
    QCOMPARE(rig.page->regData().regs, fsk);
}

void TstRxPages::wz460PacketModeFrameRow()
{
    Rig rig(kWz460);
    auto* page = qobject_cast<WZ460*>(rig.page);
    rig.set(0x1000, QStringLiteral("Packet"));
    QCOMPARE(rig.tabTexts(), (QStringList{"FSK", "WOR", "Preamble", "SyncWord", "Payload", "GPIO"}));
    QCOMPARE(rig.diagramButtons(), (QStringList{"Preamble", "Syncword", "Payload"}));
    for (QPushButton* button : rig.diagram()->findChildren<QPushButton*>())
        QCOMPARE(button->size(), QSize(160, 40));
    // The arrow of this face is made but not shown.
    QVERIFY(page->diagramDataArrow());
    QVERIFY(!rig.diagram()->isAncestorOf(page->diagramDataArrow()));
    QVERIFY(!page->diagramDataArrow()->isVisibleTo(rig.host.get()));
    // The host replayed the shown items: the boxes carry their titles.
    QCOMPARE(page->preambleBottom()->title(), QStringLiteral("16 bits"));
    QCOMPARE(page->syncWordBottom()->title(), QStringLiteral("16 bits"));
    QCOMPARE(page->syncWordTop()->title(), QStringLiteral("0xD391"));
    QCOMPARE(page->payloadBottom()->title(), QStringLiteral("16 Bytes"));
    QVERIFY(!page->payloadTop()->isVisibleTo(rig.diagram()));
    for (QGroupBox* box :
         {page->preambleBottom(), page->syncWordTop(), page->syncWordBottom(), page->payloadBottom()})
        QVERIFY(box->isVisibleTo(rig.diagram()));

    // The field buttons open their tabs.
    const QStringList fields = {"Preamble", "Syncword", "Payload"};
    const QStringList tabs = {"Preamble", "SyncWord", "Payload"};
    for (int i = 0; i < fields.size(); ++i) {
        findPushButton(rig.diagram(), fields.at(i))->click();
        QCOMPARE(rig.currentTab(), tabs.at(i));
    }

    // The packet items reach the image: sync word, payload length, packet bit.
    S_RegData data = rig.assemble();
    QCOMPARE(data.valid, quint8(1));
    QCOMPARE(data.regs.value(23) & 0x80, 0x80);
    QCOMPARE(data.regs.value(24), quint8(0x91));
    QCOMPARE(data.regs.value(25), quint8(0xD3));
    QCOMPARE(data.regs.value(38), quint8(16));
    QVERIFY(exportLines(data).contains(exportLine("SyncWord Value", "0xD391", "")));
    QVERIFY(exportLines(data).contains(exportLine("WOR", "Off", "")));
    rig.set(0x2506, QStringLiteral("20"));
    QCOMPARE(rig.assemble().regs.value(38), quint8(20));

    // Back to direct mode: the block diagram, and OOK's tab stays swapped by the mode.
    rig.set(0x0102, QStringLiteral("OOK"));
    rig.set(0x1000, QStringLiteral("Direct"));
    QCOMPARE(rig.tabTexts(), (QStringList{"OOK", "WOR", "Data Out"}));
    QCOMPARE(rig.diagramButtons(), QStringList{"WZ460"});
    data = rig.assemble();
    QCOMPARE(data.regs.value(23) & 0x80, 0);
    // The hidden packet tabs convert nothing: the payload length is the OOK preset's again.
    QCOMPARE(data.regs.value(38), presetGroup(kWz460, 2).value(38));
    QCOMPARE(data.regs.value(38), quint8(16));
}

void TstRxPages::wz460SyncWordAndPayloadTitles()
{
    Rig rig(kWz460);
    auto* page = qobject_cast<WZ460*>(rig.page);
    rig.set(0x1000, QStringLiteral("Packet"));
    EditItem* value = rig.item(0x2403);

    // A typed word titles the field at the chosen width; the item keeps what was typed.
    rig.set(0x2403, QStringLiteral("1A2B3C4D"));
    QCOMPARE(page->syncWordTop()->title(), QStringLiteral("0x3C4D"));
    QCOMPARE(value->text(), QStringLiteral("1A2B3C4D"));
    rig.set(0x2401, QStringLiteral("32"));
    QCOMPARE(value->text(), QStringLiteral("0x1A2B3C4D"));
    QCOMPARE(page->syncWordTop()->title(), QStringLiteral("0x1A2B3C4D"));
    QCOMPARE(page->syncWordBottom()->title(), QStringLiteral("32 bits"));
    S_RegData data = rig.assemble();
    QCOMPARE(data.regs.value(27), quint8(0x1A));
    QCOMPARE(data.regs.value(23) & 0x40, 0x40);
    rig.set(0x2401, QStringLiteral("16"));
    QCOMPARE(value->text(), QStringLiteral("0x3C4D"));
    QCOMPARE(page->syncWordTop()->title(), QStringLiteral("0x3C4D"));
    data = rig.assemble();
    QCOMPARE(data.regs.value(24), quint8(0x4D));
    QCOMPARE(data.regs.value(26), quint8(0x00));

    // The preamble items mirror each other and title the preamble.
    rig.set(0x2301, QStringLiteral("24"));
    QCOMPARE(rig.item(0x2203)->text(), QStringLiteral("24"));
    QCOMPARE(page->preambleBottom()->title(), QStringLiteral("24 bits"));
    rig.set(0x2203, QStringLiteral("8"));
    QCOMPARE(rig.item(0x2301)->text(), QStringLiteral("8"));
    QCOMPARE(page->preambleBottom()->title(), QStringLiteral("8 bits"));

    // Manchester coding shows the payload's top box, the length titles the bottom one.
    rig.set(0x2501, QStringLiteral("Standard"));
    QVERIFY(page->payloadTop()->isVisibleTo(rig.diagram()));
    QCOMPARE(page->payloadTop()->title(), QStringLiteral("Manchester"));
    rig.set(0x2501, QStringLiteral("Off"));
    QVERIFY(!page->payloadTop()->isVisibleTo(rig.diagram()));
    rig.set(0x2506, QStringLiteral("20"));
    QCOMPARE(page->payloadBottom()->title(), QStringLiteral("20 Bytes"));
}

void TstRxPages::wz460UartMarksItsPin()
{
    Rig rig(kWz460);
    rig.set(0x1000, QStringLiteral("Packet"));
    QVERIFY(!rig.enabled(0x2503) && !rig.enabled(0x2504));

    rig.set(0x2502, QStringLiteral("On"));
    QVERIFY(rig.enabled(0x2503) && rig.enabled(0x2504));
    QCOMPARE(rig.item(0x2803)->text(), QStringLiteral("Uart Tx"));
    QVERIFY(!rig.enabled(0x2803));
    QVERIFY(rig.enabled(0x2801) && rig.enabled(0x2802));
    S_RegData data = rig.assemble();
    QCOMPARE(data.valid, quint8(1));
    QCOMPARE(data.regs.value(48) & 0xF0, 0x80);
    QCOMPARE(data.regs.value(46) & 0xA0, 0xA0);
    QCOMPARE(data.regs.value(3) & 0x01, 0x01);
    QCOMPARE(data.regs.value(83), quint8(229));

    // Another UART pin moves the marker and frees the pin it leaves.
    rig.set(0x2504, QStringLiteral("GPIO1"));
    QCOMPARE(rig.item(0x2801)->text(), QStringLiteral("Uart Tx"));
    QVERIFY(!rig.enabled(0x2801));
    QCOMPARE(rig.item(0x2803)->currentIndex(), 0);
    QVERIFY(rig.enabled(0x2803) && rig.enabled(0x2802));
    data = rig.assemble();
    QCOMPARE(data.regs.value(36) & 0xF0, 0x80);
    QCOMPARE(data.regs.value(48) & 0xF0, 0x00);
    rig.set(0x2504, QStringLiteral("GPIO2"));
    QCOMPARE(rig.item(0x2802)->text(), QStringLiteral("Uart Tx"));
    QCOMPARE(rig.item(0x2801)->currentIndex(), 0);
    QVERIFY(rig.enabled(0x2801) && !rig.enabled(0x2802));

    // UART off: the marked pin returns to its first option and every pin is free.
    rig.set(0x2502, QStringLiteral("Off"));
    QVERIFY(!rig.enabled(0x2503) && !rig.enabled(0x2504));
    QCOMPARE(rig.item(0x2802)->currentIndex(), 0);
    for (int eid : {0x2801, 0x2802, 0x2803})
        QVERIFY(rig.enabled(eid));
    data = rig.assemble();
    QCOMPARE(data.regs.value(3) & 0x01, 0);
    QCOMPARE(data.regs.value(48) & 0x0F, 0x00);
}

void TstRxPages::wz460WakeOnRadioTimers()
{
    Rig rig(kWz460);
    // Direct mode: WOR on offers no sync wait and no extend time.
    rig.set(0x2200, QStringLiteral("On"));
    QVERIFY(!rig.enabled(0x2204) && !rig.enabled(0x2209));
    S_RegData data = rig.assemble();
    QCOMPARE(data.regs.value(3) & 0xC0, 0xC0);
    QCOMPARE(data.regs.value(29) & 0x80, 0x80);
    QCOMPARE(data.regs.value(28), quint8(42)); // below 10 kbps WOR sets its own rate word
    QCOMPARE(data.regs.value(16), quint8(246));

    // Packet mode: both come back.
    rig.set(0x1000, QStringLiteral("Packet"));
    QVERIFY(rig.enabled(0x2204) && rig.enabled(0x2209));
    QVERIFY(rig.enabled(0x2208) && !rig.enabled(0x220A));
    // Waiting for the sync word trades the Rx time for the wait time, unless a WOR mode extends.
    rig.set(0x2204, QStringLiteral("On"));
    QVERIFY(!rig.enabled(0x2208) && rig.enabled(0x220A));
    data = rig.assemble();
    QCOMPARE(data.regs.value(86) & 0x04, 0x04);
    QCOMPARE(data.regs.value(89), quint8(0x7F));
    rig.set(0x2201, QStringLiteral("RSSI Extend"));
    QVERIFY(rig.enabled(0x2208));
    rig.set(0x2201, QStringLiteral("Normal"));
    QVERIFY(!rig.enabled(0x2208) && rig.enabled(0x220A));

    // WOR off: sync wait back to off and locked, the timers back to the Rx time.
    rig.set(0x2200, QStringLiteral("Off"));
    QCOMPARE(rig.item(0x2204)->text(), QStringLiteral("Off"));
    QVERIFY(!rig.enabled(0x2204) && !rig.enabled(0x2209));
    QVERIFY(rig.enabled(0x2208) && !rig.enabled(0x220A));
    // The sync wait rules act only while WOR is on.
    rig.page->editItemChangedHook(rig.item(0x2204), QStringLiteral("On"), 1);
    QVERIFY(rig.enabled(0x2208) && !rig.enabled(0x220A));
}

void TstRxPages::wz460DiagramRebuildsKeepOneSet()
{
    Rig rig(kWz460);
    auto* page = qobject_cast<WZ460*>(rig.page);
    const QWidgetList topBefore = QApplication::topLevelWidgets();
    rig.set(0x1000, QStringLiteral("Packet"));
    rig.set(0x1000, QStringLiteral("Direct"));
    const int widgets = QApplication::allWidgets().size();
    for (const char* mode : {"Packet", "Direct", "Packet", "Direct"})
        rig.set(0x1000, QLatin1String(mode));
    QCOMPARE(QApplication::allWidgets().size(), widgets);
    // The members name the latest set; the hook reaches them after every rebuild.
    QVERIFY(rig.diagram()->isAncestorOf(page->diagramDataArrow()));
    rig.set(0x2506, QStringLiteral("32"));
    QCOMPARE(page->payloadBottom()->title(), QStringLiteral("32 Bytes"));
    // A box the host never placed, then deleted: the hook meets no stale widget.
    delete rig.page->createDiagramBox(1);
    rig.set(0x2501, QStringLiteral("Inverted"));
    rig.set(0x2701, QStringLiteral("GPIO3"));
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(topBefore.contains(widget) || !widget->isVisible());
}

void TstRxPages::setSendsThePageImage_data()
{
    QTest::addColumn<int>("cid");
    QTest::newRow("WZ440") << kWz440;
    QTest::newRow("WZ460") << kWz460;
}

void TstRxPages::setSendsThePageImage()
{
    QFETCH(int, cid);
    Rig rig(cid);
    connect(SerialManager::instance(), &SerialManager::connectChanged, rig.host.get(),
            qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    QVERIFY(fixture.connectBoard());
    QPushButton* set = findPushButton(*rig.host, QStringLiteral("Set"));
    QVERIFY(set);
    QVERIFY(QTest::qWaitFor([set]() { return set->isEnabled(); }, 3000));
    // A receiver has no burn and no burner download on its page.
    QVERIFY(!findPushButton(*rig.host, QStringLiteral("Burn")));
    QVERIFY(!findPushButton(*rig.host, QStringLiteral("Download")));

    rig.set(0x0103, QStringLiteral("4.8"));
    const S_RegData data = rig.assemble();
    QCOMPARE(data.valid, quint8(1));
    // Mode 0's table: (26000 / 128) / 4.8; FSK's band of 2 to 10 kbps: (26000 / 64) / 4.8.
    QCOMPARE(data.regs.value(28), quint8(cid == kWz440 ? 42 : 84));
    ModalAnswerer answerer;
    QSignalSpy finished(rig.host.get(), &PageHost::setBtnClickedFinished);
    const int before = fixture.board->frameCount();
    set->click();
    QCOMPARE(framesSince(*fixture.board, before), QStringList{setFrameText(cid, data)});
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().at(1).toBool());
    QVERIFY(answerer.seen().isEmpty());
}

QTEST_MAIN(TstRxPages)
#include "tst_rxpages.moc"
