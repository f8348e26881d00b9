/*
 * Turns a chip's description tables into EditItem controls: buildGroup lays each group's items out
 * in a grid, and the maps items, rows and layouts are keyed by eid or gid. When an item changes,
 * onEditItemChanged runs the item links that name it, which can change other items and so nest
 * further calls. A cycle guard and a depth guard bound that nesting, and changeSettled is emitted
 * once the outermost call ends. The page also keeps a register image in data, with export comment
 * lines, and sends set, start, burn and download requests to the board through BoardExchange or a
 * BurnerDialog.
 */
#include "chipwidget.h"

#include "boardexchange.h"
#include "burnerdialog.h"
#include "configmanager.h"
#include "debugprint.h"
#include "edititem.h"
#include "taviprotocol.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

#include <algorithm>

namespace {

// Oids from 1 up to this value name option lists. Oids at or above it name an input format, whose
// first option row gives the number base and an optional validator pattern.
constexpr int kFormatOid = 0xF000;
// The column where "= " goes in an export line.
constexpr int kExportValueColumn = 59;

bool isOptionList(int oid)
{
    // An oid of 0 or below has no options at all.
    return oid >= 1 && oid < kFormatOid;
}

QString rangeText(const QString& min, const QString& max)
{
    // For example, "0" and "7" give "(0~7)", only a minimum of "5" gives "(>5)", and no bounds
    // give an empty string.
    if (!min.isEmpty() && !max.isEmpty())
        return QStringLiteral("(%1~%2)").arg(min, max);
    if (!min.isEmpty())
        return QStringLiteral("(>%1)").arg(min);
    if (!max.isEmpty())
        return QStringLiteral("(<%1)").arg(max);
    return QString();
}

QStringList optionTexts(const QVector<S_OptionTable>& options)
{
    QStringList texts;
    texts.reserve(options.size());
    for (const S_OptionTable& option : options)
        texts.append(option.text);
    return texts;
}

} // namespace

ChipWidget::ChipWidget(S_ChipsTable chipRecord, QWidget* parent)
    : QWidget(parent), chip(std::move(chipRecord)), description(chip.cid)
{
}

ChipWidget::~ChipWidget() = default;

QByteArray ChipWidget::partNumber() const
{
    return chip.name.toUtf8();
}

QGroupBox* ChipWidget::createGroupBox(int gid, QWidget* parent)
{
    return buildGroup(gid, BoxKind::Page, parent, QString());
}

QGroupBox* ChipWidget::createDiagramSideBox(int gid, QWidget* parent)
{
    return buildGroup(gid, BoxKind::DiagramSide, parent, QStringLiteral("QGroupBox{border:none}"));
}

QGroupBox* ChipWidget::createDiagramBox(int packetIndex)
{
    // The index is ignored; the result is an empty box without a border.
    Q_UNUSED(packetIndex)
    auto* box = new QGroupBox;
    box->setStyleSheet(QStringLiteral("QGroupBox{border:none}"));
    return box;
}

QGroupBox* ChipWidget::createTabGroupBox(int gid, QWidget* parent, const QString& styleSheet)
{
    return buildGroup(gid, BoxKind::Tab, parent, styleSheet);
}

void ChipWidget::createExtraWidgets() {}

void ChipWidget::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(item)
    Q_UNUSED(text)
    Q_UNUSED(index)
}

void ChipWidget::loadDefaultRegisters()
{
    // Only the addresses in the preset are overwritten. Other registers keep their values.
    mergeRegisters(description.defaultPreset());
}

void ChipWidget::rereadPresets()
{
    description.readPresets();
}

QVector<S_OptionTable> ChipWidget::optionRows(int oid) const
{
    return description.options(oid);
}

QVector<S_TabLinkTable> ChipWidget::tabLinkRows(int eid) const
{
    return description.tabLinks(eid);
}

QVector<S_ItemsLinkTable> ChipWidget::itemLinkRows(int activeEid) const
{
    return description.itemLinks(activeEid);
}

bool ChipWidget::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    // Logs the item's eid, or the row's eid when item is null, and reports that no register data
    // was produced.
    debugPrintf(
        "[%s::%s] : Software not implemented, unable to export configuration [Eid:0x%04X][Name:%s]  \n",
        partNumber().constData(), "editItem2RegData", item ? item->eid() : row.eid,
        row.name.toUtf8().constData());
    return false;
}

void ChipWidget::regData2editItem(const S_RegData& regData, EditItem* item)
{
    Q_UNUSED(regData)
    debugPrintf(
        "[%s::%s] : [Eid:0x%04X] Software not implemented, configuration cannot be updated to control\n",
        partNumber().constData(), "regData2editItem", item ? item->eid() : 0);
}

bool ChipWidget::setChipConfig(S_RegData regData, QString& error)
{
    return BoardExchange::judge(TaviProtocol::setRequest(chip.cid, regData.crc, regData.regs), error);
}

bool ChipWidget::startChip(S_RegData regData, QString& error)
{
    // Only the chip id is sent; the register data plays no part.
    Q_UNUSED(regData)
    return BoardExchange::judge(TaviProtocol::startRequest(chip.cid), error);
}

bool ChipWidget::burnChip(S_RegData regData, QString& error, bool force)
{
    // The confirmation is sent only if the burn request was accepted. Both requests write into the
    // same error text.
    if (!BoardExchange::judge(TaviProtocol::burnRequest(chip.cid, regData.crc, regData.regs), error))
        return false;
    return BoardExchange::judge(TaviProtocol::burnConfirmation(force), error);
}

bool ChipWidget::downloadConfig(S_RegData regData, QString& error, bool custom)
{
    // The dialog serves this one call; the connection ends with it, so a status report after the
    // download never reaches a released dialog.
    QPointer<BurnerDialog> dialog = new BurnerDialog(chipInfo(), this);
    connect(this, &ChipWidget::btnStatusChanged, dialog, [dialog](int status) {
        // The button is enabled when the status has the Download bit set.
        dialog->setButtonEnabled((status & TaviProtocol::Operation::Download) != 0);
    });
    // In custom mode the dialog is shown modally with a config file row. Otherwise it runs the
    // page image at once, without being shown.
    if (custom) {
        dialog->setButtonText(tr("Download"));
        dialog->addConfigFileRow();
        dialog->exec();
    } else {
        dialog->addRegDataRow(regData);
        dialog->onClickedDownloadBtn();
    }
    // The QPointer becomes null if the dialog was destroyed during the run, for example with its
    // parent. No result is read in that case.
    if (!dialog)
        return false;
    const bool ok = dialog->getResult(error);
    delete dialog;
    return ok;
}

QString ChipWidget::eidSuffix(int eid) const
{
    // The eid suffix appears only when the configuration's eid switch is on; eid 0x12 then gives
    // "(0x0012)".
    if (!ConfigManager::instance()->config().eid)
        return QString();
    return QString::asprintf("(0x%04X)", eid);
}

QString ChipWidget::itemLabel(const S_ItemsTable& row) const
{
    // For example, name "Gain", min "0", max "7" and eid 0x21 with the switch on give
    // "Gain(0~7)(0x0021)".
    return row.name + rangeText(row.min, row.max) + eidSuffix(row.eid);
}

int ChipWidget::formatBase(int oid) const
{
    if (oid < kFormatOid)
        return 10;
    const QVector<S_OptionTable> options = optionRows(oid);
    // A format oid with no option rows falls back to base 10.
    return options.isEmpty() ? 10 : options.first().value;
}

EditItem* ChipWidget::createEditItem(S_ItemsTable row, int orientation, QWidget* parent)
{
    // Only option lists and input formats have option rows that are used.
    QVector<S_OptionTable> options;
    // Oids of 0 or below have no option rows, so the lookup is skipped for them.
    if (row.oid > 0)
        options = optionRows(row.oid);
    auto* item = new EditItem(row.eid, itemLabel(row), row.unit, orientation, parent);
    // A list goes in whole: the editor is sized for its longest option once, not once per option.
    if (isOptionList(row.oid))
        item->addItems(optionTexts(options));
    int base = 10;
    if (row.oid >= kFormatOid && !options.isEmpty())
        base = options.first().value;
    // The limits are read in the format's base, so a hex format can take "FF".
    if (!row.min.isEmpty())
        item->setMinimum(row.min, base);
    if (!row.max.isEmpty())
        item->setMaximum(row.max, base);
    // An enable value of 0 disables the item; any other value enables it.
    item->setEnabled(row.enable != 0);
    if (!row.value.isEmpty())
        item->setText(row.value);
    if (row.oid >= kFormatOid && !options.isEmpty() && !options.first().pattern.isEmpty()) {
        item->setValidator(
            new QRegularExpressionValidator(QRegularExpression(options.first().pattern), this));
    }
    // Connected last: building the item must not report changes to the page.
    connect(item, &EditItem::editChanged, this, &ChipWidget::onEditItemChanged);
    // A repeated eid replaces the earlier entries in both maps. The earlier widget stays in its
    // layout.
    items.insert(row.eid, item);
    rows.insert(row.eid, row);
    return item;
}

QGroupBox* ChipWidget::buildGroup(int gid, BoxKind kind, QWidget* parent, const QString& styleSheet)
{
    // Items come from the description's rows for this gid. Each one is placed at its own row and
    // column in the grid.
    const QVector<S_ItemsTable> groupRows = description.groupItems(gid);
    // The box first, with its style sheet, then in its parent, and its items made inside it: each
    // widget is styled once, as it is made.
    auto* box = new QGroupBox;
    if (!styleSheet.isEmpty())
        box->setStyleSheet(styleSheet);
    if (parent)
        box->setParent(parent);
    if (kind != BoxKind::Page)
        box->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout(box);
    if (kind != BoxKind::Page) {
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    if (kind == BoxKind::Tab)
        grid->setOriginCorner(Qt::TopLeftCorner);
    // Items in diagram side boxes lay out their label and field horizontally. Items on pages and
    // tabs lay them out vertically.
    const int orientation = kind == BoxKind::DiagramSide ? Qt::Horizontal : Qt::Vertical;
    const Qt::Alignment alignment = kind == BoxKind::Page ? Qt::AlignLeft : (Qt::AlignLeft | Qt::AlignTop);
    for (const S_ItemsTable& row : qAsConst(groupRows)) {
        EditItem* item = createEditItem(row, orientation, box);
        if (kind == BoxKind::DiagramSide)
            item->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(item, row.row, row.column, alignment);
    }
    // The grid is stored by gid for groupLayout. A second build of the same gid replaces the
    // entry.
    layouts.insert(gid, grid);
    return box;
}

QGridLayout* ChipWidget::groupLayout(int gid) const
{
    return layouts.value(gid, nullptr);
}

EditItem* ChipWidget::getEditItem(int eid) const
{
    EditItem* item = items.value(eid, nullptr);
    // Both the Qt log and debugPrintf record the missing eid. The caller still gets null.
    if (!item) {
        qDebug() << "EditItems not find:" << chip.name
                 << QStringLiteral("0x%1").arg(eid, 4, 16, QLatin1Char('0'));
        debugPrintf("[%s::%s] : EditItems not find Eid [Eid:0x%04X] \n", partNumber().constData(),
                    "getEditItem", eid);
    }
    return item;
}

S_ItemsTable ChipWidget::itemsRow(int eid) const
{
    return rows.value(eid, S_ItemsTable());
}

QMap<int, S_ItemsTable> ChipWidget::itemsRows() const
{
    return rows;
}

QMap<int, EditItem*> ChipWidget::editItems() const
{
    return items;
}

S_ChipsTable ChipWidget::chipInfo() const
{
    return chip;
}

S_RegData ChipWidget::regData() const
{
    return data;
}

quint8 ChipWidget::regGet(quint8 addr) const
{
    // An address that was never set reads as 0.
    return data.regs.value(addr, 0);
}

void ChipWidget::regSet(quint8 addr, quint8 value)
{
    data.regs.insert(addr, value);
}

void ChipWidget::mergeRegisters(QMap<quint8, quint8> regs)
{
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        regSet(it.key(), it.value());
}

void ChipWidget::clearRegData()
{
    // valid, crc and noIdRegs are kept.
    data.comment.clear();
    data.regs.clear();
}

void ChipWidget::setRegValid(quint8 valid)
{
    data.valid = valid;
}

void ChipWidget::setRegCrc(quint16 crc)
{
    data.crc = crc;
}

void ChipWidget::setNoIdReg(quint8 addr, quint8 value)
{
    data.noIdRegs.insert(addr, value);
}

// " * Gain" is padded with spaces to 59 characters, "= " is inserted there, and then the value and
// unit follow, for example " * Gain…= 3dB\n". A line already longer than 59 characters gets "= "
// inserted inside the name.
QString ChipWidget::exportLine(const QString& name, const QString& value, const QString& unit)
{
    QString line = QStringLiteral(" * ") + name;
    if (line.size() < kExportValueColumn)
        line += QString(kExportValueColumn - line.size(), QLatin1Char(' '));
    line.insert(kExportValueColumn, QStringLiteral("= "));
    return line + value + unit + QLatin1Char('\n');
}

void ChipWidget::appendExportLine(EditItem* item)
{
    if (!item)
        return;
    // The label comes from the item's stored row name, not from the displayed name, which can
    // carry a range and eid.
    data.comment += exportLine(rows.value(item->eid()).name, item->text(), item->unit());
}

void ChipWidget::appendExportLine(const QString& name, EditItem* item)
{
    if (!item)
        return;
    data.comment += exportLine(name, item->text(), item->unit());
}

void ChipWidget::appendExportLine(const QString& name, const QString& value, const QString& unit)
{
    data.comment += exportLine(name, value, unit);
}

void ChipWidget::setItemMaximum(int eid, const QString& max, int base)
{
    EditItem* item = getEditItem(eid);
    if (!item)
        return;
    // The row keeps the new bound, so later labels, including relabels by links, show it.
    rows[eid].max = max;
    item->setName(itemLabel(rows[eid]));
    item->setMaximum(max, base);
}

void ChipWidget::setItemMinimum(int eid, const QString& min, int base)
{
    EditItem* item = getEditItem(eid);
    if (!item)
        return;
    rows[eid].min = min;
    item->setName(itemLabel(rows[eid]));
    item->setMinimum(min, base);
}

bool ChipWidget::isItemEnabled(const EditItem* item)
{
    // WA_Disabled is also set by a disabled ancestor; WA_ForceDisabled only by the item's own setEnabled.
    return item && !item->testAttribute(Qt::WA_ForceDisabled);
}

void ChipWidget::onEditItemChanged(EditItem* item, QString text, int index)
{
    if (!item)
        return;
    const int eid = item->eid();
    // changeDepth counts every nested call, including those stopped by the guards, so
    // changeSettled waits for the outermost one.
    ++changeDepth;
    // Links that set other items run inside this call, so a chain of links nests here. It may come
    // back to an item still in progress with another value and go on from there; only the same
    // item coming back with the same value repeats itself without end.
    const bool cycle =
        std::any_of(changesInProgress.cbegin(), changesInProgress.cend(), [&](const LinkStep& step) {
            return step.eid == eid && step.index == index && step.text == text;
        });
    const bool tooDeep = changesInProgress.size() >= maxLinkDepth;
    if (cycle) {
        debugPrintf("[%s::%s] : Item link cycle stopped [Eid:0x%04X] \n", partNumber().constData(),
                    "onEditItemChanged", eid);
    } else if (tooDeep) {
        debugPrintf("[%s::%s] : Item link chain stopped at depth %d [Eid:0x%04X] \n",
                    partNumber().constData(), "onEditItemChanged", maxLinkDepth, eid);
    } else {
        changesInProgress.append(LinkStep{eid, index, text});
        // Only a list selection (index 0 or more) can switch a packet tab. Text edits carry an
        // index below 0.
        if (index >= 0) {
            const QVector<S_TabLinkTable> tabLinks = tabLinkRows(eid);
            const bool selector = std::any_of(tabLinks.cbegin(), tabLinks.cend(),
                                              [eid](const S_TabLinkTable& row) { return row.eid == eid; });
            if (selector)
                emit packetIndexChanged(eid, index);
        }
        const QVector<S_ItemsLinkTable> links = itemLinkRows(eid);
        for (const S_ItemsLinkTable& link : links) {
            // A link applies only to the selection it names on this item.
            if (link.activeEid != eid || link.index != index || index < 0)
                continue;
            // Links whose target item is not on this page are skipped.
            EditItem* target = items.value(link.eid, nullptr);
            if (target)
                applyItemLink(target, link);
        }
        // The step is removed once its links are done, so the same value may run again later in a
        // sibling chain.
        changesInProgress.removeLast();
    }
    // The hook and editChanged run even when a cycle or the depth limit stopped the links.
    editItemChangedHook(item, text, index);
    --changeDepth;
    emit editChanged();
    if (changeDepth == 0)
        emit changeSettled();
}

// An enable value of 2 leaves the target's enabled state alone. An option-list oid replaces the
// target's options. A format oid empties any list and sets the pattern's validator. Name, range,
// value and unit are changed only when the link gives them.
void ChipWidget::applyItemLink(EditItem* target, S_ItemsLinkTable link)
{
    if (!target)
        return;
    if (link.enable != 2)
        target->setEnabled(link.enable != 0);

    if (isOptionList(link.oid)) {
        const QVector<S_OptionTable> options = optionRows(link.oid);
        target->clear();
        target->addItems(optionTexts(options));
    } else if (link.oid >= kFormatOid) {
        const QVector<S_OptionTable> options = optionRows(link.oid);
        if (target->count() > 0)
            target->clear();
        if (!options.isEmpty() && !options.first().pattern.isEmpty())
            target->setValidator(
                new QRegularExpressionValidator(QRegularExpression(options.first().pattern), this));
    }

    const S_ItemsTable own = rows.value(target->eid());
    QString label;
    bool relabel = false;
    if (!link.name.isEmpty()) {
        label = link.name;
        relabel = true;
    }
    if (!link.min.isEmpty() || !link.max.isEmpty()) {
        // For example, a link with min "1", max "10" and no name relabels the target as its own
        // name followed by "(1~10)".
        label = (link.name.isEmpty() ? own.name : link.name) + rangeText(link.min, link.max);
        relabel = true;
    }

    if (!link.min.isEmpty() || !link.max.isEmpty()) {
        // The limits are read in the base of the target's own format, not in that of the link's
        // oid.
        const int base = formatBase(own.oid);
        if (!link.min.isEmpty())
            target->setMinimum(link.min, base);
        if (!link.max.isEmpty())
            target->setMaximum(link.max, base);
    }

    if (relabel)
        target->setName(label + eidSuffix(target->eid()));
    if (!link.value.isEmpty())
        target->setText(link.value);
    if (!link.unit.isEmpty())
        target->setUnit(link.unit);
}

void ChipWidget::emitPacketIndexes()
{
    // The selectors are the eids in these rows that have an item on this page, each taken once and
    // sent in ascending order.
    const QVector<S_TabLinkTable> tabLinks = tabLinkRows(-1);
    QVector<int> selectors;
    for (const S_TabLinkTable& row : qAsConst(tabLinks)) {
        if (items.contains(row.eid) && !selectors.contains(row.eid))
            selectors.append(row.eid);
    }
    std::sort(selectors.begin(), selectors.end());
    for (int eid : qAsConst(selectors)) {
        EditItem* item = items.value(eid);
        // Reports each selector's current index, so the tabs can follow the loaded values.
        emit packetIndexChanged(eid, item->currentIndex());
    }
}

void ChipWidget::refreshItemLinks(QVector<int> gids)
{
    const QVector<S_ItemsLinkTable> links = itemLinkRows(-1);
    QVector<int> sources;
    // Collects the items in the given groups that drive a link, each once and in ascending eid
    // order.
    for (const S_ItemsLinkTable& row : qAsConst(links)) {
        if (items.contains(row.activeEid) && gids.contains(rows.value(row.activeEid).gid) &&
            !sources.contains(row.activeEid))
            sources.append(row.activeEid);
    }
    std::sort(sources.begin(), sources.end());
    for (int eid : qAsConst(sources)) {
        EditItem* item = items.value(eid);
        // Re-emitting the item's own signal runs onEditItemChanged and its links again. Items that
        // are themselves disabled are skipped.
        if (isItemEnabled(item))
            emit item->editChanged(item, item->text(), item->currentIndex());
    }
}

QMap<quint8, quint8> ChipWidget::regPreset(int group, int key)
{
    // Turns the description's preset rows for this group and key into an address-to-value map.
    return PageRows::registers(description.presetRows(group, key));
}

QMap<quint8, quint8> ChipWidget::regPresetGroup(int group)
{
    return regPreset(group, 255);
}

void ChipWidget::applyRegPreset(QMap<quint8, quint8> regs)
{
    // An empty preset leaves the registers unchanged.
    if (!regs.isEmpty())
        mergeRegisters(regs);
}
