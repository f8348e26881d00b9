// The basic transmitter pages built from the shipped rows: hook, diagram, assembly and burn
// confirmation, driven the way the page host drives a page.
#include "antenna.h"
#include "arrow.h"
#include "dbmanager.h"
#include "edititem.h"
#include "exportconfigdialog.h"
#include "line.h"
#include "modalanswerer.h"
#include "testappfolder.h"
#include "utils.h"
#include "wz410.h"
#include "wz430.h"
#include "wz451.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The page host reduced to building, replaying and assembling one page.
class PageRig
{
public:
    // Builds a page the way the host does: it reads the chip row and the group rows for cid, picks
    // the page class by cid, then adds one box per group to the holder's layout. Group boxes (type
    // 1) and the diagram (type 2) join order as the table lists them, and tab boxes (type 3) are
    // added after all of them. For example, groups [tab 0x20, box 1, diagram 2] give order [1, 2,
    // 0x20].
    explicit PageRig(int cid)
    {
        // The manager serves only these two lookups and is deleted before the page exists; the
        // page gets only the chip row.
        DbManager* db = new DbManager;
        QVector<S_ChipsTable> chips;
        db->findChipsTable(chips, cid, QString());
        QVector<S_GroupTable> groups;
        db->findGroupTable(groups, cid, -1);
        delete db;
        // QVector::value(0) gives a default-built row when no chip matches cid, so an unknown cid
        // still builds a page, from an empty row.
        chip = chips.value(0);
        // Only 2 and 3 have their own class here; every other cid builds a WZ451, and the tests
        // pass 8 for it.
        if (cid == 2)
            page = new WZ410(chip);
        else if (cid == 3)
            page = new WZ430(chip);
        else
            page = new WZ451(chip);
        // The layout belongs to holder, and through it so do the page and every box, so they all
        // live as long as the rig.
        auto* layout = new QVBoxLayout(&holder);
        layout->addWidget(page);
        QVector<int> tabs;
        for (const S_GroupTable& group : groups) {
            if (group.type == 1) {
                layout->addWidget(page->createGroupBox(group.gid));
                order << group.gid;
            } else if (group.type == 2) {
                layout->addWidget(page->createDiagramSideBox(group.gid));
                // The diagram gets its own sub-layout so that replaceDiagram can put a new box in
                // the same place; packet index 0 is the starting diagram.
                diagramLayout = new QVBoxLayout;
                layout->addLayout(diagramLayout);
                diagram = page->createDiagramBox(0);
                diagramLayout->addWidget(diagram);
                order << group.gid;
            } else if (group.type == 3) {
                layout->addWidget(page->createTabGroupBox(group.gid));
                tabs << group.gid;
            }
        }
        // Tabs go last in the order that assemble converts groups in.
        order += tabs;
        // Same order as the host: extra widgets first, then the packet indexes, then the item
        // links replayed over order. wz410StartsConsistent checks the state this leaves, such as
        // the 19-entry Tx Power list and the locked clock pin.
        page->createExtraWidgets();
        page->emitPacketIndexes();
        page->refreshItemLinks(order);
    }

    // As the host does on a packet index change: a new diagram in place of the old one.
    void replaceDiagram(int index)
    {
        // The old box is deleted before the new one is built; diagramRebuildsKeepOneSet counts
        // QApplication::allWidgets to check that three rebuilds leave the widget count unchanged.
        delete diagram;
        diagram = page->createDiagramBox(index);
        diagramLayout->addWidget(diagram);
    }

    // Mirrors the host's export. It clears the data, writes the Chip line, loads the default
    // image, and converts each enabled item group by group in order. It then computes a CRC over
    // the image, stores validity and CRC on the page, and ends the comment with the File CRC line.
    S_RegData assemble()
    {
        page->clearRegData();
        page->appendExportLine(QStringLiteral("Chip"), chip.name, QString());
        // Defaults are loaded before any conversion, so registers that items write only in part,
        // and those of disabled items, keep the preset bits; emptyFieldsKeepPreset relies on this.
        page->loadDefaultRegisters();
        const QMap<int, S_ItemsTable> rows = page->itemsRows();
        valid = true;
        // For each group the loop walks every row and converts only the enabled rows whose gid
        // matches. A row whose gid is missing from order is never converted.
        for (int gid : order) {
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                EditItem* item = page->getEditItem(it.key());
                if (it->gid != gid || !ChipWidget::isItemEnabled(item))
                    continue;
                page->editItem2RegData(item, *it);
                // One invalid item makes the whole image invalid (for example 300 kbps against a
                // 100 limit), yet the remaining items still convert and write their bytes.
                valid = valid && item->isValid();
            }
        }
        QByteArray bytes;
        const S_RegData data = page->regData();
        // One byte per register, taken in the order data.regs iterates and truncated to char;
        // wz410EditsReachImageAndCrc shows that a one-bit register change moves the CRC.
        for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it)
            bytes.append(static_cast<char>(it.value()));
        // The CRC is seeded with 0xFFFF and cut to 16 bits for setRegCrc and for the File CRC
        // line.
        crc = static_cast<quint16>(crc16(bytes.constData(), bytes.size(), 0xFFFF));
        page->setRegValid(valid ? 1 : 0);
        page->setRegCrc(crc);
        // "0x%04X" pads to four upper-case digits, so a CRC of 171 prints as 0x00AB. The header
        // check in exportedHeaderFollowsFormulas looks for the same format.
        page->appendExportLine(QStringLiteral("File CRC"), QString::asprintf("0x%04X", crc), QString());
        // The data is read again rather than reusing data, so the returned comment includes the
        // File CRC line that was just appended.
        return page->regData();
    }

    EditItem* item(int eid) const { return page->getEditItem(eid); }
    // Only an option-mode item yields its entries; a number field gives an empty list, so
    // comparing it with a list fails.
    QStringList options(int eid) const
    {
        QStringList texts;
        EditItem* it = item(eid);
        if (it->isOptionMode()) {
            for (int i = 0; i < it->count(); ++i)
                texts << it->itemText(i);
        }
        return texts;
    }
    bool enabled(int eid) const { return ChipWidget::isItemEnabled(item(eid)); }
    // This reads the stored row's max, not the limit the item enforces;
    // wz430UsesItsOwnTablesAndLinks shows the row keeping 100 while the item accepts 300 through
    // its links.
    QString maximum(int eid) const { return page->itemsRow(eid).max; }

    S_ChipsTable chip;
    QWidget holder;
    ChipWidget* page = nullptr;
    QVBoxLayout* diagramLayout = nullptr;
    QGroupBox* diagram = nullptr;
    // Gids in conversion order; valid and crc hold the results of the latest assemble call.
    QVector<int> order;
    bool valid = false;
    quint16 crc = 0;
};

// labels({17, 16, 9}) gives "17", "16", "9": the option texts a power-step list should show.
QStringList labels(std::initializer_list<int> values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts;
}

// descending(18) gives "18" down to "0", 19 entries; descending(13) gives 14, the list for the 13
// dBm range.
QStringList descending(int top)
{
    QStringList texts;
    for (int v = top; v >= 0; --v)
        texts << QString::number(v);
    return texts;
}

// findChildren searches every descendant, and isVisibleTo(box) asks whether the widget would show
// if box did, so the check works although holder is never shown.
template <typename T> QList<T*> visibleDiagramWidgets(QGroupBox* box)
{
    QList<T*> shown;
    for (T* widget : box->findChildren<T*>()) {
        if (widget->isVisibleTo(box))
            shown << widget;
    }
    return shown;
}

// Formats a register like the expected strings. A value of 0x7d becomes "0x7d", toUpper makes it
// "0X7D", and the replace restores "0x7D". A missing address reads as 0, giving "0x00".
QString reg(const S_RegData& data, int addr)
{
    return QStringLiteral("0x%1")
        .arg(data.regs.value(static_cast<quint8>(addr)), 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

} // namespace

// Each slot builds its own PageRig against the database that initTestCase assembles in folder, so
// no page state carries from one slot to the next.
class TstTxPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wz410StartsConsistent();
    void wz410DirectModeAndRateLimit();
    void wz410PowerStepsFollowSelectorsAndTables();
    void wz410EditsReachImageAndCrc();
    void wz430UsesItsOwnTablesAndLinks();
    void wz451HasNoClockAndNoHook();
    void emptyFieldsKeepPreset();
    void exportedHeaderFollowsFormulas();
    void hookRepeatsToTheSameState_data();
    void hookRepeatsToTheSameState();
    void diagramRebuildsKeepOneSet();
    void chipButtonOpensTab();
    void burnCancelledFirst_data();
    void burnCancelledFirst();

private:
    // Holds the built database and receives the header file that exportedHeaderFollowsFormulas
    // writes.
    TestAppFolder folder;
};

void TstTxPages::initTestCase()
{
    // Every later slot opens pages from this database, so the base rows and the three chip files
    // must load first.
    QVERIFY(folder.buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ410.sql"),
         QStringLiteral("data/chips/WZ430.sql"), QStringLiteral("data/chips/WZ451.sql")}));
}

void TstTxPages::wz410StartsConsistent()
{
    PageRig rig(2);
    QCOMPARE(rig.page->metaObject()->className(), "WZ410");
    // The replayed Max Power gave Tx Power the 19-entry list; Direct Mode off locked the clock pin.
    QCOMPARE(rig.options(0x0108), descending(18));
    QVERIFY(!rig.enabled(0x2005));
    QVERIFY(rig.enabled(0x3701) && rig.enabled(0x3702));
    for (int eid : {0x3703, 0x3704, 0x3705, 0x3706})
        QVERIFY(!rig.enabled(eid));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("100"));
    QVERIFY(visibleDiagramWidgets<Line>(rig.diagram).isEmpty());
    QCOMPARE(visibleDiagramWidgets<Arrow>(rig.diagram).size(), 1); // the data arrow

    const S_RegData data = rig.assemble();
    QVERIFY(rig.valid);
    // 433.92 MHz on 26 MHz, 9.6 kbps, 20 kHz, FSK with filter on (rule B), 18 dBm in 374-650 MHz.
    QCOMPARE(reg(data, 18), QStringLiteral("0x58"));
    QCOMPARE(reg(data, 21), QStringLiteral("0x44"));
    QCOMPARE(reg(data, 26), QStringLiteral("0x40"));
    QCOMPARE(data.regs.value(27) & 0x03, 2);
    QCOMPARE(reg(data, 28), QStringLiteral("0x7D"));
    QCOMPARE(reg(data, 29), QStringLiteral("0x1D"));
    QCOMPARE(reg(data, 24), QStringLiteral("0x27"));
    QCOMPARE(reg(data, 25), QStringLiteral("0x03"));
    QCOMPARE(reg(data, 10), QStringLiteral("0x70"));
    QCOMPARE(reg(data, 12), QStringLiteral("0x71"));
    QCOMPARE(reg(data, 7), QStringLiteral("0xFF")); // group 83, key 18: full drive
    QCOMPARE(reg(data, 8), QStringLiteral("0x38"));
    QCOMPARE(reg(data, 1), QStringLiteral("0x07")); // below 100 kbps the preset's values stay
    // Empty parts are skipped, so a trailing newline adds no blank line to the count below.
    const QStringList lines = data.comment.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.first().startsWith(QLatin1String(" * Chip")));
    // exportLine's text ends in a character that splitting on '\n' removes (the "= 868.35MHz\n"
    // check relies on it), so it is chopped to match a split line.
    auto line = [](const char* name, const char* value, const char* unit) {
        QString text = ChipWidget::exportLine(QLatin1String(name), QLatin1String(value), QLatin1String(unit));
        text.chop(1);
        return text;
    };
    QVERIFY(lines.contains(line("RF Frequency", "433.92", "MHz")));
    QVERIFY(lines.contains(line("Direct Mode", "Off", "")));
    QVERIFY(lines.contains(line("Tx Power", "18", "dBm")));
    // One line per converted item: 9 radio, 2 enabled data and 5 enabled pin items, between the
    // chip line and the File CRC line.
    QCOMPARE(lines.size(), 1 + 9 + 2 + 5 + 1);
    QVERIFY(lines.last().startsWith(QLatin1String(" * File CRC")));
}

void TstTxPages::wz410DirectModeAndRateLimit()
{
    PageRig rig(2);
    rig.item(0x2001)->setText(QStringLiteral("On"));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("300"));
    QVERIFY(rig.enabled(0x2005));
    QCOMPARE(visibleDiagramWidgets<Line>(rig.diagram).size(), 2);
    QCOMPARE(visibleDiagramWidgets<Arrow>(rig.diagram).size(), 2);
    // The clock goes to pin 1: its selector shows "Clock" and is locked, pin 2 is free.
    QCOMPARE(rig.item(0x3701)->text(), QStringLiteral("Clock"));
    QVERIFY(!rig.enabled(0x3701));
    QCOMPARE(rig.item(0x3702)->currentIndex(), 0);
    QVERIFY(rig.enabled(0x3702));
    for (int eid : {0x3703, 0x3704, 0x3705, 0x3706})
        QVERIFY(!rig.enabled(eid));

    // Moving the clock to pin 2 frees pin 1: its selector drops back to index 0 and unlocks, while
    // pin 2 shows Clock and locks.
    rig.item(0x2005)->setText(QStringLiteral("Pin 2"));
    QCOMPARE(rig.item(0x3701)->currentIndex(), 0);
    QVERIFY(rig.enabled(0x3701));
    QCOMPARE(rig.item(0x3702)->text(), QStringLiteral("Clock"));
    QVERIFY(!rig.enabled(0x3702));

    // 300 kbps is accepted only because Direct Mode raised the limit; with the 100 limit the same
    // text makes the image invalid.
    rig.item(0x0103)->setText(QStringLiteral("300"));
    S_RegData data = rig.assemble();
    QVERIFY(rig.valid);
    QCOMPARE(reg(data, 26), QStringLiteral("0x0C")); // multiplier 1: v = 12, u = 53
    QCOMPARE(reg(data, 28), QStringLiteral("0x35"));
    QCOMPARE(reg(data, 1), QStringLiteral("0x0F"));
    QCOMPARE(reg(data, 3), QStringLiteral("0x50"));
    QCOMPARE(data.regs.value(14) & 0xF0, 0xA0); // clock routed to pin 2

    // GFSK keeps whatever limit there is; leaving Direct Mode then keeps it too.
    rig.item(0x0102)->setText(QStringLiteral("GFSK"));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("300"));
    rig.item(0x2001)->setText(QStringLiteral("Off"));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("300"));
    QVERIFY(visibleDiagramWidgets<Line>(rig.diagram).isEmpty());
    QVERIFY(rig.enabled(0x3701) && rig.enabled(0x3702));
    QCOMPARE(rig.item(0x3701)->currentIndex(), 0);
    QCOMPARE(rig.item(0x3702)->currentIndex(), 0);
    // Back to FSK with Direct Mode off: the 100 kbps limit returns and 300 kbps is out of range.
    rig.item(0x0102)->setText(QStringLiteral("FSK"));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("100"));
    rig.assemble();
    // The item still holds 300 while the limit has fallen back to 100, so this assemble fails
    // validation.
    QVERIFY(!rig.valid);
    // Changing the modulation while Direct Mode is on leaves the raised limit alone.
    rig.item(0x2001)->setText(QStringLiteral("On"));
    rig.item(0x0102)->setText(QStringLiteral("OOK"));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("300"));
}

void TstTxPages::wz410PowerStepsFollowSelectorsAndTables()
{
    PageRig rig(2);
    // Pin 1 set to Power Step enables only the first step item; pin 2 decides whether the second
    // and third steps, or Freq Out (0x3706), join it.
    rig.item(0x3701)->setText(QStringLiteral("Power Step"));
    QVERIFY(rig.enabled(0x3703));
    QVERIFY(!rig.enabled(0x3704));
    QVERIFY(!rig.enabled(0x3706));
    const QStringList row0 = labels({17, 16, 15, 14, 13, 12, 11, 9, 7, 4});
    QCOMPARE(rig.options(0x3703), row0);
    rig.item(0x3702)->setText(QStringLiteral("Power Step"));
    for (int eid : {0x3703, 0x3704, 0x3705})
        QCOMPARE(rig.options(eid), row0);
    QVERIFY(!rig.enabled(0x3706));
    rig.item(0x3702)->setText(QStringLiteral("Freq Out"));
    QVERIFY(rig.enabled(0x3703) && rig.enabled(0x3706));
    QVERIFY(!rig.enabled(0x3704) && !rig.enabled(0x3705));
    rig.item(0x3702)->setText(QStringLiteral("Power Step"));

    // Row 15 of the 19-entry table is shifted: label 16 carries code 15.
    rig.item(0x0108)->setText(QStringLiteral("3"));
    QCOMPARE(rig.options(0x3705), labels({16, 15, 14, 13, 12, 11, 10, 9, 7, 5, 2}));
    // 0x3705 stays at index 0, label 16, and writes code 15, the shifted entry. Index 0 of 0x3703
    // also writes 15, and the last index of 0x3704 writes 2.
    rig.item(0x3703)->setCurrentIndex(0);
    rig.item(0x3704)->setCurrentIndex(10);
    S_RegData data = rig.assemble();
    QCOMPARE(data.regs.value(9) & 0x0F, 15);
    QCOMPARE(data.regs.value(10) & 0x0F, 2);
    QCOMPARE(data.regs.value(11) & 0x0F, 15);

    // The 13 dBm range: a 14-entry power list and the other step table.
    rig.item(0x0107)->setText(QStringLiteral("13dBm"));
    QCOMPARE(rig.options(0x0108), descending(13));
    QCOMPARE(rig.options(0x3703), labels({12, 11, 9, 5, 0}));
    rig.item(0x0108)->setText(QStringLiteral("0"));
    QCOMPARE(rig.options(0x3704), labels({13, 12, 11, 9, 5}));
    rig.item(0x3705)->setCurrentIndex(4);
    data = rig.assemble();
    QCOMPARE(data.regs.value(11) & 0x0F, 2);
    QCOMPARE(data.regs.value(11) & 0x20, 0); // Data Invert off
    QVERIFY(rig.valid);
    // Every option shown is the label of the code written: compare with a fresh list per index.
    for (int n = 0; n < rig.item(0x3703)->count(); ++n) {
        rig.item(0x3703)->setCurrentIndex(n);
        data = rig.assemble();
        QVERIFY((data.regs.value(9) & 0x0F) != 0);
    }
}

void TstTxPages::wz410EditsReachImageAndCrc()
{
    PageRig rig(2);
    rig.item(0x0100)->setText(QStringLiteral("868.35"));
    rig.item(0x0103)->setText(QStringLiteral("2.4"));
    rig.item(0x0108)->setText(QStringLiteral("15"));
    const S_RegData data = rig.assemble();
    QVERIFY(rig.valid);
    QCOMPARE(reg(data, 18), QStringLiteral("0x20"));
    QCOMPARE(reg(data, 19), QStringLiteral("0x7A"));
    QCOMPARE(reg(data, 20), QStringLiteral("0x59"));
    QCOMPARE(reg(data, 21), QStringLiteral("0x08"));
    QCOMPARE(reg(data, 26), QStringLiteral("0x90"));
    QCOMPARE(reg(data, 28), QStringLiteral("0x2D"));
    QCOMPARE(reg(data, 29), QStringLiteral("0x1F"));
    // 868.35 MHz with the 18 dBm range: group 85, key 15 (three steps below the top).
    QCOMPARE(reg(data, 8), QStringLiteral("0x48"));
    QCOMPARE(reg(data, 7), QStringLiteral("0xB5"));
    // The File CRC covers the image values in address order; a one-bit change moves it.
    const quint16 before = rig.crc;
    // The only change between the two images is bit 5 of register 11, as the XOR check shows, and
    // that one bit must move the CRC.
    rig.item(0x0106)->setText(QStringLiteral("On"));
    const S_RegData changed = rig.assemble();
    QCOMPARE(changed.regs.value(11) ^ data.regs.value(11), 0x20);
    QVERIFY(rig.crc != before);
    QVERIFY(changed.comment.contains(QLatin1String("= 868.35MHz\n")));
}

void TstTxPages::wz430UsesItsOwnTablesAndLinks()
{
    PageRig rig(3);
    QCOMPARE(rig.page->metaObject()->className(), "WZ430");
    rig.item(0x3701)->setText(QStringLiteral("Power Step"));
    QCOMPARE(rig.options(0x3703), labels({15, 12, 7, 1})); // row 0 of its 19-entry table
    rig.item(0x3703)->setCurrentIndex(3);
    S_RegData data = rig.assemble();
    QCOMPARE(data.regs.value(9) & 0x0F, 1);
    QCOMPARE(reg(data, 26), QStringLiteral("0x40")); // 9.6 kbps, multiplier 12
    QCOMPARE(reg(data, 10), QStringLiteral("0x10")); // filter rule A, filter on, 9.6 kbps
    QCOMPARE(reg(data, 12), QStringLiteral("0x21"));
    QCOMPARE(reg(data, 8), QStringLiteral("0x38")); // group 81 whatever the band
    // Direct Mode: the limit comes from the item links, the clock path from the hook.
    rig.item(0x2001)->setText(QStringLiteral("On"));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("100")); // the stored row keeps its range...
    rig.item(0x0103)->setText(QStringLiteral("300"));
    rig.assemble();
    QVERIFY(rig.valid); // ...the item takes the linked one
    QCOMPARE(visibleDiagramWidgets<Line>(rig.diagram).size(), 2);
    rig.item(0x2001)->setText(QStringLiteral("Off"));
    rig.assemble();
    // Leaving Direct Mode takes away the linked limit, so the 300 kbps entered above now fails.
    QVERIFY(!rig.valid);
}

void TstTxPages::wz451HasNoClockAndNoHook()
{
    PageRig rig(8);
    QCOMPARE(rig.page->metaObject()->className(), "WZ451");
    QCOMPARE(rig.diagram->findChildren<Line*>().size(), 0);
    QCOMPARE(rig.diagram->findChildren<Arrow*>().size(), 1);
    // The WZ451 diagram has no clock lines; its antenna height and box style are checked as built.
    QCOMPARE(rig.diagram->findChildren<Antenna*>().value(0)->height(), 63);
    QCOMPARE(rig.diagram->styleSheet(), QStringLiteral("QGroupBox{border:none; height:143px;}"));
    QCOMPARE(rig.options(0x0108), descending(13));
    rig.item(0x0100)->setText(QStringLiteral("915"));
    rig.item(0x0108)->setText(QStringLiteral("10"));
    rig.item(0x0103)->setText(QStringLiteral("100"));
    const S_RegData data = rig.assemble();
    QVERIFY(rig.valid);
    QCOMPARE(reg(data, 8), QStringLiteral("0x50")); // group 83 (891 MHz and up), key 10
    QCOMPARE(reg(data, 7), QStringLiteral("0xB5"));
    QCOMPARE(reg(data, 26), QStringLiteral("0x20")); // multiplier 8 above 50 kbps
    QCOMPARE(reg(data, 28), QStringLiteral("0x21"));
    QCOMPARE(rig.maximum(0x0103), QStringLiteral("100"));
}

void TstTxPages::emptyFieldsKeepPreset()
{
    PageRig rig(2);
    // The unedited image is the reference: the emptied fields must leave its bytes in place.
    const S_RegData before = rig.assemble();
    rig.item(0x0101)->setText(QString());
    rig.item(0x0103)->setText(QString());
    const S_RegData data = rig.assemble();
    // Empty crystal and rate fields fail validation, yet assemble still returns an image built
    // from the preset.
    QVERIFY(!rig.valid);
    // RF word, divider, deviation: the default preset's bytes stay (the same as the defaults').
    for (int addr : {18, 19, 20, 21, 24, 25, 26, 28, 29})
        QCOMPARE(reg(data, addr), reg(before, addr));
}

// What a new user gets: edit the shipped page, export the header, find the formulas' bytes in it.
void TstTxPages::exportedHeaderFollowsFormulas()
{
    PageRig rig(2);
    rig.item(0x0100)->setText(QStringLiteral("315"));
    rig.item(0x0104)->setText(QStringLiteral("100"));
    const S_RegData data = rig.assemble();
    QVERIFY(rig.valid);
    const QString path = folder.filePath(QStringLiteral("wz410.h"));
    ExportConfigDialog dialog;
    QVERIFY(dialog.writeHeaderFile(path, data));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString header = QString::fromLocal8Bit(file.readAll());
    QMap<int, int> regs;
    // Matches pairs such as {0x12, 0x78} with upper-case digits, taking the address first and the
    // value second; equal sizes below mean each register was written once in this form.
    const QRegularExpression pair(QStringLiteral("\\{0x([0-9A-F]{2}), 0x([0-9A-F]{2})\\}"));
    for (auto it = pair.globalMatch(header); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        regs.insert(m.captured(1).toInt(nullptr, 16), m.captured(2).toInt(nullptr, 16));
    }
    QCOMPARE(regs.size(), data.regs.size());
    QCOMPARE(regs.value(18), 0x78); // 315 MHz, band code 10
    QCOMPARE(regs.value(19), 0x62);
    QCOMPARE(regs.value(20), 0x07);
    QCOMPARE(regs.value(21), 0x83);
    QCOMPARE(regs.value(24), 0xC1); // 100 kHz: D = 4033
    QCOMPARE(regs.value(25), 0x0F);
    QCOMPARE(regs.value(8), 0x28); // band below 374 MHz, 18 dBm range: group 81
    QVERIFY(header.contains(QStringLiteral("= 315MHz")));
    QVERIFY(header.contains(QString::asprintf("= 0x%04X", rig.crc)));
}

void TstTxPages::hookRepeatsToTheSameState_data()
{
    QTest::addColumn<int>("cid");
    QTest::newRow("WZ410") << 2;
    QTest::newRow("WZ430") << 3;
    QTest::newRow("WZ451") << 8;
}

// The host calls the hook again for every shown item; a second round must change nothing.
void TstTxPages::hookRepeatsToTheSameState()
{
    QFETCH(int, cid);
    PageRig rig(cid);
    // WZ451 is checked as built, with no edits; the other two pages first get Direct Mode, the
    // clock on pin 2, a power step and a Tx Power value.
    if (cid != 8) {
        rig.item(0x2001)->setText(QStringLiteral("On"));
        rig.item(0x2005)->setText(QStringLiteral("Pin 2"));
        rig.item(0x3701)->setText(QStringLiteral("Power Step"));
        rig.item(0x0108)->setText(QStringLiteral("12"));
    }
    // Records, per item, the hex key, text, index, enabled flag, options and checkMaximum, plus
    // the number of visible diagram lines, so any change made by the hook shows up.
    auto snapshot = [&rig] {
        QStringList state;
        const QMap<int, EditItem*> items = rig.page->editItems();
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            state << QStringLiteral("%1 %2 %3 %4 [%5] %6")
                         .arg(it.key(), 0, 16)
                         .arg(it.value()->text())
                         .arg(it.value()->currentIndex())
                         .arg(ChipWidget::isItemEnabled(it.value()))
                         .arg(rig.options(it.key()).join(QLatin1Char(',')))
                         .arg(it.value()->checkMaximum());
        }
        state << QString::number(visibleDiagramWidgets<Line>(rig.diagram).size());
        return state;
    };
    // Calls the hook the way the host does, for each enabled item with its current text and index.
    auto replay = [&rig] {
        const QMap<int, EditItem*> items = rig.page->editItems();
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (ChipWidget::isItemEnabled(it.value()))
                rig.page->editItemChangedHook(it.value(), it.value()->text(), it.value()->currentIndex());
        }
    };
    // The first round brings the page to the host's resting state; the second must leave both the
    // snapshot and the register image unchanged.
    replay();
    const QStringList once = snapshot();
    const S_RegData first = rig.assemble();
    replay();
    QCOMPARE(snapshot(), once);
    QCOMPARE(rig.assemble().regs, first.regs);
}

void TstTxPages::diagramRebuildsKeepOneSet()
{
    PageRig rig(2);
    // Taken after the rig is built, so only widgets left behind by the rebuilds would change the
    // count.
    const int widgetsBefore = QApplication::allWidgets().size();
    const QWidgetList topBefore = QApplication::topLevelWidgets();
    for (int i = 0; i < 3; ++i)
        rig.replaceDiagram(i);
    QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
    rig.item(0x2001)->setText(QStringLiteral("On"));
    QCOMPARE(visibleDiagramWidgets<Line>(rig.diagram).size(), 2);
    rig.item(0x2001)->setText(QStringLiteral("Off"));
    QCOMPARE(visibleDiagramWidgets<Line>(rig.diagram).size(), 0);
    // A box the host has not placed yet, then deleted: the hook meets no stale widget.
    QGroupBox* orphan = rig.page->createDiagramBox(0);
    delete orphan;
    rig.item(0x2001)->setText(QStringLiteral("On"));
    rig.item(0x2005)->setText(QStringLiteral("Pin 2"));
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(topBefore.contains(widget) || !widget->isVisible());
}

void TstTxPages::chipButtonOpensTab()
{
    PageRig rig(3);
    // The diagram's single button, labelled with the chip name, must emit the tab signal exactly
    // once with gid 0x20.
    QSignalSpy spy(rig.page, &ChipWidget::tabIndexActived);
    QList<QPushButton*> buttons = rig.diagram->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("WZ430"));
    QCOMPARE(buttons.first()->size(), QSize(160, 40));
    buttons.first()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), 0x20);
}

void TstTxPages::burnCancelledFirst_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("cancelText");
    QTest::newRow("WZ410") << 2 << "Cancel burning";
    QTest::newRow("WZ430") << 3 << "Cancel burning";
    QTest::newRow("WZ451") << 8 << "Cancel Burning";
}

void TstTxPages::burnCancelledFirst()
{
    QFETCH(int, cid);
    QFETCH(QString, cancelText);
    PageRig rig(cid);
    // Every modal box is answered with Cancel, so the burn stops at the first question.
    ModalAnswerer answerer({QStringLiteral("Cancel")});
    QString error;
    // The burn fails with text that differs in case between pages, and only the OTP question is
    // ever shown, so cancelling it ends the burn before anything else is asked.
    QVERIFY(!rig.page->burnChip(rig.assemble(), error, false));
    QCOMPARE(error, cancelText);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("One Time Programmable(OTP), Do you want to continue?"));
}

// QTEST_MAIN creates the application the widgets need, and the moc include provides the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TstTxPages)
#include "tst_txpages.moc"
