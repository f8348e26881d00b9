/*
 * A test page for the fixture chip converts four Eids into register writes itself, hands every
 * other Eid to ChipWidget, and records each change-hook call for the tests to inspect. The
 * pagetest helpers stand in for the page host. fixtureChip reads the chip row, and buildPage lays
 * out the group boxes and replays links. assemble resets the register data, loads defaults,
 * converts the enabled items of the given groups in order, and appends the CRC lines. fileCrc
 * feeds the register values into crc16 in ascending address order, with some values optionally
 * replaced.
 */
#include "fixturechippage.h"

#include "dbmanager.h"
#include "edititem.h"
#include "utils.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

FixtureChipPage::FixtureChipPage(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent)
{
    // The two registers the sync word fills are declared no-ID, with value 0x00.
    setNoIdReg(0x08, 0x00);
    setNoIdReg(0x09, 0x00);
}

bool FixtureChipPage::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    switch (item->eid()) {
    case 0x0101: {
        // Frequency in kHz over three registers, high byte first.
        const quint32 khz = quint32(item->toFloat() * 1000.0f + 0.5f);
        // The +0.5f rounds to the nearest kHz: 433.92 gives 433920 = 0x069F00, so 0x01 gets 0x06,
        // 0x02 gets 0x9F and 0x03 gets 0x00; anything above 0xFFFFFF loses its top byte in the
        // casts.
        regSet(0x01, quint8(khz >> 16));
        regSet(0x02, quint8(khz >> 8));
        regSet(0x03, quint8(khz));
        appendExportLine(item);
        return true;
    }
    case 0x0102:
        // The stored value of the current option picks the preset that applyRegPreset writes.
        applyRegPreset(regPreset(1, item->itemValue(item->currentIndex(), 0)));
        appendExportLine(item);
        return true;
    case 0x0103: {
        const uint sync = item->toUInt(0);
        // High byte to 0x08, low byte to 0x09: 0x2DD4 writes 0x2D, then 0xD4; bits above 16 are
        // dropped, and the export line uses a fixed label instead of the item's own.
        regSet(0x08, quint8(sync >> 8));
        regSet(0x09, quint8(sync));
        appendExportLine(QStringLiteral("Sync Word (hex)"), item);
        return true;
    }
    // Mask 0xC0 keeps bits 6 and 7 of the current value, so defaults must be loaded first:
    // register 0xC5 with value 10 becomes 0xC0 | 0x0A = 0xCA.
    case 0x0105:
        // Read-modify-write of a field: bits 0..5 of register 0x0A.
        regSet(0x0A, quint8((regGet(0x0A) & 0xC0) | (item->toUInt(10) & 0x3F)));
        appendExportLine(item);
        return true;
    default:
        return ChipWidget::editItem2RegData(item, row);
    }
}

void FixtureChipPage::editItemChangedHook(EditItem* item, QString text, int index)
{
    // Kept in call order, so a test can check which Eid changed, with which text and index.
    hookCalls.append({item->eid(), text, index});
}

namespace pagetest {

S_ChipsTable fixtureChip()
{
    QVector<S_ChipsTable> chips;
    DbManager db;
    // chips.value(0) gives a default-constructed row when the database has no chip 90.
    db.findChipsTable(chips, 90, QString());
    return chips.value(0);
}

void buildPage(ChipWidget* page, QWidget* holder)
{
    // The page goes first, then a column with the boxes in the host's order: type 1, side box 2,
    // diagram 0, tabs 3 and 4. Extra widgets, packet indexes and link replay come after all the
    // boxes are built.
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(page);
    auto* column = new QVBoxLayout;
    layout->addLayout(column);
    column->addWidget(page->createGroupBox(1));
    column->addWidget(page->createDiagramSideBox(2));
    column->addWidget(page->createDiagramBox(0));
    column->addWidget(page->createTabGroupBox(3));
    column->addWidget(page->createTabGroupBox(4));
    page->createExtraWidgets();
    page->emitPacketIndexes();
    page->refreshItemLinks({1, 2, 3});
}

S_RegData assemble(ChipWidget* page, const QVector<int>& gids)
{
    // Register data starts empty and defaults load before any conversion, so converted items
    // overwrite default registers and read-modify-write steps see the defaults.
    page->clearRegData();
    page->appendExportLine(QStringLiteral("Chip"), page->chipInfo().name, QString());
    page->loadDefaultRegisters();
    const QMap<int, S_ItemsTable> rows = page->itemsRows();
    const QMap<int, EditItem*> items = page->editItems();
    // valid starts false on a page without items; any enabled invalid item clears it, and skipped
    // disabled items never count.
    bool valid = !items.isEmpty();
    // Groups are converted in the order given, and items within a group in ascending key order
    // because QMap iterates sorted; a later write to the same register wins.
    for (int gid : gids) {
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (it.value().gid != gid)
                continue;
            EditItem* item = items.value(it.key());
            if (!ChipWidget::isItemEnabled(item))
                continue;
            if (!item->isValid())
                valid = false;
            page->editItem2RegData(item, it.value());
        }
    }
    // The file CRC covers the registers as converted, and its line comes last, after the optional
    // NO ID CRC line.
    const S_RegData data = page->regData();
    const quint16 crc = fileCrc(data.regs);
    page->setRegCrc(crc);
    page->setRegValid(valid ? 1 : 0);
    if (!data.noIdRegs.isEmpty())
        page->appendExportLine(QStringLiteral("NO ID CRC"),
                               QString::asprintf("0x%04X", fileCrc(data.regs, data.noIdRegs)), QString());
    page->appendExportLine(QStringLiteral("File CRC"), QString::asprintf("0x%04X", crc), QString());
    return page->regData();
}

// Only the values are hashed, not the addresses, in ascending address order, starting from 0xFFFF.
// For example, regs {0x08:0x2D, 0x09:0xD4} with replaced {0x08:0, 0x09:0} hash the bytes 00 00.
// Keys found only in replaced add nothing.
quint16 fileCrc(const QMap<quint8, quint8>& regs, const QMap<quint8, quint8>& replaced)
{
    QByteArray values;
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        values.append(char(replaced.contains(it.key()) ? replaced.value(it.key()) : it.value()));
    return quint16(crc16(values.constData(), values.size(), 0xFFFF));
}

} // namespace pagetest
