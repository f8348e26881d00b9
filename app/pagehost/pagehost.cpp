/*
 * Hosts one chip's page: it builds the page from the chip's group rows, keeps the tabs in step
 * with the page's selectors, assembles the register image with its CRCs and runs the board
 * operations behind the buttons. The constructor creates the page through createChipWidget and
 * buildPage lays it out; from then on each settled change runs onEditItemChanged, which assembles
 * the image, and onBtnStatusChanged, which sets the buttons from the assembly's validity together
 * with the link state and capability mask. Each button handler assembles a fresh image under a
 * BusyScope, so release() defers deletion until those handlers return.
 */
#include "pagehost.h"

#include "busyscope.h"
#include "chipwidget.h"
#include "createchipwidget.h"
#include "dbmanager.h"
#include "debugprint.h"
#include "edititem.h"
#include "exportconfigdialog.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "utils.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

namespace Operation = TaviProtocol::Operation;

// The chip record's button flags: Export, and the board's operation bits for the others.
constexpr int kExportFlag = 0x01;

const char* const kTabStyle =
    "QTabBar::tab {height: 16px;   border: 1px solid #C4C4C3;   border-bottom: none;   "
    "border-top-left-radius: 4px;   border-top-right-radius: 4px;   padding: 5px;}"
    "QTabBar::tab:selected {   border-color: #9B9B9B;   background: white;}"
    "QTabWidget::pane {   border: 1px solid #C4C4C3;   top: -1px;   background: white;}";

// CRC16, seeded with 0xFFFF, over the register values in ascending register order, since QMap
// iterates by key. A substitute replaces the value of a register it also names; substitutes for
// registers absent from regs add no bytes. Example: regs {0x01:0xAA, 0x02:0xBB} with substitutes
// {0x02:0x00} hashes the bytes AA 00.
quint16 imageCrc(const QMap<quint8, quint8>& regs, const QMap<quint8, quint8>* substitutes)
{
    QByteArray values;
    values.reserve(regs.size());
    for (auto it = regs.cbegin(); it != regs.cend(); ++it) {
        quint8 value = it.value();
        if (substitutes && substitutes->contains(it.key()))
            value = substitutes->value(it.key());
        values.append(char(value));
    }
    return quint16(crc16(values.constData(), values.size(), 0xFFFF));
}

// Always four upper-case hex digits, zero padded: 0xFF gives "0x00FF".
QString crcText(quint16 crc)
{
    return QString::asprintf("0x%04X", crc);
}

} // namespace

// The page must exist before buildPage, which fills it; the zero margins let it cover the whole
// host.
PageHost::PageHost(S_ChipsTable chipRecord, QWidget* parent) : QWidget(parent), chip(std::move(chipRecord))
{
    page = createChipWidget(chip);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    buildPage();
    // Every chip starts with the board disconnected.
    SerialManager::instance()->disconnectPort();
}

// Only when release() has not already emitted closed(), so listeners hear closed() once.
PageHost::~PageHost()
{
    if (!closedSent)
        emit closed();
}

void PageHost::release()
{
    if (!closedSent) {
        closedSent = true;
        emit closed();
    }
    // After delete this nothing may touch a member, hence the return. When busy, hiding and
    // unparenting keep the parent's deletion from destroying the host while a BusyScope frame is
    // still on the stack.
    if (!BusyScope::isBusy(this)) {
        delete this;
        return;
    }
    hide();
    setParent(nullptr);
    BusyScope::deleteWhenIdle(this);
}

void PageHost::buildPage()
{
    QVector<S_GroupTable> groups;
    {
        // The database handle lives only for this lookup and is closed before any widget is made.
        DbManager db;
        db.findGroupTable(groups, chip.cid, -1);
    }
    // The page is built in its place: every box is made inside the widget that shows it, and takes
    // its style sheet before it joins its parent and before its items are made. Qt polishes a whole
    // subtree again when it moves under a style sheet, which made most of an opening; a sheet set on
    // a widget already under a styled parent would only count from its polish, after the page had
    // been measured. The widgets join the page in its layout order, which is also their focus order:
    // the stacked groups and diagram frames, the tabs, the button column.
    auto* pageLayout = new QVBoxLayout(page);
    // Gids of the type 1 and type 2 groups, which later take part in the item links along with the
    // shown tabs.
    QVector<int> notedGids;
    for (const S_GroupTable& row : qAsConst(groups)) {
        // Every non-tab row joins the assembly order, including types that build no widget here.
        if (row.type != 3)
            fixedGids.append(row.gid);
        switch (row.type) {
        case 1: {
            // Plain stacked group with stretch 1, against the stretch 3 of the tab and button row.
            QGroupBox* box = page->createGroupBox(row.gid, page);
            box->setTitle(row.title);
            pageLayout->addWidget(box, 1);
            notedGids.append(row.gid);
            break;
        }
        case 2: {
            // Diagram frame: the titled side box on top, the diagram centred between two stretches
            // below. diagramLayout and diagramBox are kept so onTabIndexChanged can swap the
            // diagram for the selected index; it starts with index 0.
            auto* frame = new QGroupBox(page);
            pageLayout->addWidget(frame, 1);
            auto* frameLayout = new QVBoxLayout(frame);
            auto* sideRow = new QHBoxLayout;
            frameLayout->addLayout(sideRow);
            QGroupBox* side = page->createDiagramSideBox(row.gid, frame);
            side->setTitle(row.title);
            sideRow->addWidget(side);
            auto* diagramRow = new QHBoxLayout;
            frameLayout->addLayout(diagramRow);
            diagramRow->addStretch();
            diagramLayout = new QVBoxLayout;
            diagramRow->addLayout(diagramLayout);
            diagramRow->addStretch();
            diagramBox = page->createDiagramBox(0);
            diagramLayout->addWidget(diagramBox);
            notedGids.append(row.gid);
            break;
        }
        default:
            break;
        }
    }

    // Tabs and the button column share one row, weighted 3 against 1 for each stacked box.
    auto* row = new QHBoxLayout;
    pageLayout->addLayout(row, 3);
    tabWidget = new QTabWidget;
    tabWidget->setStyleSheet(QString::fromLatin1(kTabStyle));
    row->addWidget(tabWidget);
    for (const S_GroupTable& group : qAsConst(groups)) {
        if (group.type != 3)
            continue;
        // Each tab group scrolls only vertically; its box is created inside the viewport. The
        // label is padded with a space on each side.
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const TabEntry tab{group.gid, QStringLiteral(" ") + group.tabText + QStringLiteral(" "), area};
        // allTabs keeps every tab group for later filtering, and shownTabs starts equal to it
        // until a selector narrows it.
        allTabs.append(tab);
        area->setStyleSheet(QStringLiteral("QScrollArea{border:none}"));
        tabWidget->addTab(area, tab.text);
        QGroupBox* box =
            page->createTabGroupBox(group.gid, area->viewport(), QStringLiteral("QGroupBox{border:none}"));
        box->setTitle(group.title);
        area->setWidget(box);
    }
    shownTabs = allTabs;
    if (allTabs.isEmpty())
        tabWidget->hide();

    row->addWidget(buildButtonColumn());

    // Connected before emitPacketIndexes, so the replayed selector indexes already filter the tabs
    // and swap the diagram.
    connect(page, &ChipWidget::packetIndexChanged, this, &PageHost::onTabIndexChanged);
    connect(page, &ChipWidget::tabIndexActived, this, &PageHost::onTabIndexActived);
    connect(page, &ChipWidget::tabIndexReplaced, this, &PageHost::onTabIndexReplaced);

    // A chip without groups or items opens as an empty page: the debug output names what is missing.
    if (chip.cid != 0 && (groups.isEmpty() || page->editItems().isEmpty()))
        debugPrintf("[%s::%s] : The database has no %s for this chip [cid:%d]\n",
                    chip.name.toUtf8().constData(), "buildPage", groups.isEmpty() ? "groups" : "items",
                    chip.cid);

    page->createExtraWidgets();
    page->emitPacketIndexes();

    // Only the tabs still shown after the replay take part in the links.
    QVector<int> linkGids = notedGids;
    for (const TabEntry& tab : qAsConst(shownTabs))
        linkGids.append(tab.gid);
    page->refreshItemLinks(linkGids);

    // The replays above settle one by one; nobody can listen to the host yet and each assembly
    // starts from scratch, so the one assembly after them gives the same page (a design-A or
    // design-B page would otherwise assemble some 50 times while it opens).
    connect(page, &ChipWidget::changeSettled, this, &PageHost::onEditItemChanged);
    onEditItemChanged();
}

QPushButton* PageHost::addButton(QVBoxLayout* column, int flag, const QString& text, void (PageHost::*slot)())
{
    // Returns nullptr when the chip's flags lack the bit, so every later use of a button checks
    // the pointer.
    if (!(chip.flags & flag))
        return nullptr;
    auto* button = new QPushButton(text);
    button->setFixedSize(120, 40);
    connect(button, &QPushButton::clicked, this, slot);
    column->addWidget(button);
    column->addSpacing(10);
    return button;
}

QWidget* PageHost::buildButtonColumn()
{
    auto* box = new QGroupBox;
    box->setStyleSheet(QStringLiteral("QGroupBox{border:none}"));
    auto* column = new QVBoxLayout(box);
    // The leading stretch pushes the CRC label and the buttons to the bottom of the column.
    column->addStretch();
    crcLabel = new QLabel(tr("CRC : 0xFFFF"));
    column->addWidget(crcLabel);
    column->addSpacing(10);
    exportButton = addButton(column, kExportFlag, tr("Export"), &PageHost::onClickedExportBtn);
    setButton = addButton(column, Operation::Set, tr("Set"), &PageHost::onClickedSetBtn);
    startButton = addButton(column, Operation::Start, tr("Start"), &PageHost::onClickedStartBtn);
    burnButton = addButton(column, Operation::Burn, tr("Burn"), &PageHost::onClickedBurnBtn);
    downloadButton = addButton(column, Operation::Download, tr("Download"), &PageHost::onClickedDownloadBtn);
    // These states last only until buildPage's closing assembly calls onBtnStatusChanged; with
    // linkConnected still false that disables the four operation buttons and sets Export from the
    // config's validity.
    if (exportButton)
        exportButton->setEnabled(true);
    if (setButton)
        setButton->setEnabled(SerialManager::instance()->isConnected());
    for (QPushButton* button : {startButton, burnButton, downloadButton}) {
        if (button)
            button->setEnabled(false);
    }
    return box;
}

QVector<int> PageHost::groupOrder() const
{
    // Fixed groups come first in table order, then the shown tabs in tab order; items of hidden
    // tabs are left out. Example: fixed [10, 11] with shown tabs [20] gives [10, 11, 20].
    QVector<int> order = fixedGids;
    for (const TabEntry& tab : shownTabs)
        order.append(tab.gid);
    return order;
}

S_RegData PageHost::assembleConfig()
{
    // Each assembly starts from scratch: the chip line, then the default registers, which enabled
    // items then overwrite group by group in groupOrder, and within a group in ascending item id.
    page->clearRegData();
    page->appendExportLine(QStringLiteral("Chip"), chip.name, QString());
    page->loadDefaultRegisters();

    const QMap<int, EditItem*> items = page->editItems();
    if (!items.isEmpty()) {
        // With items the image starts valid and any enabled item that is not valid marks it
        // invalid; without items validity is not set here.
        page->setRegValid(1);
        const QMap<int, S_ItemsTable> rows = page->itemsRows();
        const QVector<int> order = groupOrder();
        for (int i = 0; i < order.size(); ++i) {
            const int gid = order.at(i);
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                if (it.value().gid != gid)
                    continue;
                EditItem* item = items.value(it.key(), nullptr);
                // Missing or disabled items add nothing to the image.
                if (!ChipWidget::isItemEnabled(item))
                    continue;
                page->editItem2RegData(item, it.value());
                if (!item->isValid())
                    page->setRegValid(0);
            }
        }
    }

    const S_RegData assembled = page->regData();
    // The File CRC covers the assembled values. The NO ID CRC, written only when noIdRegs is
    // non-empty, hashes the same registers with the noIdRegs values put in their place.
    const quint16 fileCrc = imageCrc(assembled.regs, nullptr);
    page->setRegCrc(fileCrc);
    if (!assembled.noIdRegs.isEmpty())
        page->appendExportLine(QStringLiteral("NO ID CRC"),
                               crcText(imageCrc(assembled.regs, &assembled.noIdRegs)), QString());
    page->appendExportLine(QStringLiteral("File CRC"), crcText(fileCrc), QString());
    // Read again so the result carries the CRC and export lines set after the first read.
    return page->regData();
}

void PageHost::onEditItemChanged()
{
    const S_RegData assembled = assembleConfig();
    // Mask 0 marks this as a config validity report rather than a link report.
    onBtnStatusChanged(assembled.valid != 0, 0);
    crcLabel->setText(QStringLiteral(" CRC : ") + crcText(assembled.crc));
    emit editItemChanged();
}

void PageHost::onBtnStatusChanged(bool ok)
{
    onBtnStatusChanged(ok, 0);
}

void PageHost::onBtnStatusChanged(bool ok, int mask)
{
    // A non-zero mask is a link report: a failed link keeps the previous mask. Mask 0 reports
    // config validity, which also drives Export.
    if (mask != 0) {
        linkConnected = ok;
        if (ok)
            capabilityMask = mask;
    } else {
        configValid = ok;
        if (exportButton)
            exportButton->setEnabled(ok);
    }

    const struct
    {
        QPushButton* button;
        int bit;
    } operations[] = {{setButton, Operation::Set},
                      {startButton, Operation::Start},
                      {burnButton, Operation::Burn},
                      {downloadButton, Operation::Download}};
    int status = 0;
    // Example: linked, valid and mask Set|Burn gives ConfigValid|Set|Burn with Set and Burn
    // enabled. Unlinked but valid gives ConfigValid alone, with all four disabled.
    if (linkConnected && configValid) {
        // Buttons whose bit is clear keep their state. The link reports a new mask only after a
        // disconnect (which disabled every button), so no stale button stays enabled.
        status = TaviProtocol::PageStatus::ConfigValid;
        for (const auto& op : operations) {
            if (!(capabilityMask & op.bit))
                continue;
            if (op.button)
                op.button->setEnabled(true);
            status |= op.bit;
        }
    } else {
        for (const auto& op : operations) {
            if (op.button)
                op.button->setEnabled(false);
        }
        status = configValid ? int(TaviProtocol::PageStatus::ConfigValid) : 0;
    }
    // The page hears the status first, then the host's listeners.
    emit page->btnStatusChanged(status);
    emit btnStatusChanged(status);
}

void PageHost::showFailure(QPushButton* button, const QString& fallbackName, const QString& error)
{
    // A bench test may ask for Set on a chip whose page shows no Set button.
    QString text = error;
    // An error from the operation is shown as it is; otherwise the button's own text, or the
    // fallback name when the button is absent, heads a fixed message.
    if (text.isEmpty())
        text = (button ? button->text() : fallbackName) + tr(" is failed,please try again later\uFF01\n");
    QMessageBox box(QMessageBox::Warning, tr("Tips"), text, QMessageBox::NoButton, this);
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void PageHost::showInformation(const QString& text)
{
    QMessageBox box(QMessageBox::Information, tr("Tips"), text, QMessageBox::NoButton, this);
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void PageHost::onClickedExportBtn()
{
    // BusyScope holds off release() while the dialog is open.
    BusyScope busy(this);
    ExportConfigDialog dialog;
    dialog.exportConfig(chip, assembleConfig());
}

void PageHost::onClickedSetBtn()
{
    BusyScope busy(this);
    const S_RegData config = assembleConfig();
    QString error;
    // Disabling the host blocks a second click while the board exchange runs.
    setEnabled(false);
    const bool ok = page->setChipConfig(config, error);
    setEnabled(true);
    // Bench tests wait for this before the warning box appears.
    emit setBtnClickedFinished(Operation::Set, ok);
    if (!ok)
        showFailure(setButton, tr("Set"), error);
}

void PageHost::onClickedStartBtn()
{
    BusyScope busy(this);
    const S_RegData config = assembleConfig();
    QString error;
    setEnabled(false);
    const bool ok = page->startChip(config, error);
    setEnabled(true);
    if (!ok)
        showFailure(startButton, tr("Start"), error);
}

void PageHost::onClickedBurnBtn()
{
    BusyScope busy(this);
    const S_RegData config = assembleConfig();
    QString error;
    setEnabled(false);
    // Only Burn and Download report success in a box.
    const bool ok = page->burnChip(config, error, false);
    setEnabled(true);
    if (ok)
        showInformation(tr("Burning Successful"));
    else
        showFailure(burnButton, tr("Burn"), error);
}

void PageHost::onClickedDownloadBtn()
{
    BusyScope busy(this);
    const S_RegData config = assembleConfig();
    QString error;
    setEnabled(false);
    // Passes false where customDownload passes true; only success is shown here.
    const bool ok = page->downloadConfig(config, error, false);
    setEnabled(true);
    if (ok)
        showInformation(tr("Download Successful"));
}

void PageHost::customDownload()
{
    BusyScope busy(this);
    const S_RegData config = assembleConfig();
    QString error;
    setEnabled(false);
    const bool ok = page->downloadConfig(config, error, true);
    setEnabled(true);
    if (ok)
        showInformation(tr("Custom Download Successful"));
}

void PageHost::onTabIndexChanged(int eid, int index)
{
    // A replayed item change that triggers this same selector again would recurse; it is ignored.
    // A different selector may still nest.
    if (tabSwitchesInProgress.contains(eid))
        return;
    tabSwitchesInProgress.append(eid);

    if (diagramLayout) {
        if (diagramBox) {
            diagramLayout->removeWidget(diagramBox);
            delete diagramBox;
        }
        diagramBox = page->createDiagramBox(index);
        diagramLayout->addWidget(diagramBox);
    }

    // clear() removes the pages without deleting them, so the scroll areas in allTabs stay valid
    // to add back.
    tabWidget->clear();
    shownTabs.clear();
    const QVector<S_TabLinkTable> links = page->tabLinkRows(eid);
    QVector<int> newGids;
    // Tabs follow the link rows for the chosen index in link order; newGids keeps each gid once
    // for the replay below.
    for (const S_TabLinkTable& link : qAsConst(links)) {
        if (link.index != index)
            continue;
        for (const TabEntry& tab : qAsConst(allTabs)) {
            if (tab.gid != link.gid)
                continue;
            shownTabs.append(tab);
            tabWidget->addTab(tab.area, tab.text);
            if (!newGids.contains(tab.gid))
                newGids.append(tab.gid);
        }
    }

    const QMap<int, S_ItemsTable> rows = page->itemsRows();
    const QMap<int, EditItem*> items = page->editItems();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (!newGids.contains(it.value().gid))
            continue;
        EditItem* item = items.value(it.key(), nullptr);
        if (!ChipWidget::isItemEnabled(item))
            continue;
        // Replays each enabled item of the new tabs so the items and hooks that depend on them
        // recompute.
        emit item->editChanged(item, item->text(), item->currentIndex());
        page->editItemChangedHook(item, item->text(), item->currentIndex());
    }

    tabSwitchesInProgress.removeOne(eid);
}

void PageHost::onTabIndexActived(int gid)
{
    // Searched from the end, so the last shown tab with that gid is selected; an unknown gid
    // changes nothing.
    for (int i = shownTabs.size() - 1; i >= 0; --i) {
        if (shownTabs.at(i).gid == gid) {
            tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

void PageHost::onTabIndexReplaced(int newGid, int oldGid)
{
    const TabEntry* replacement = nullptr;
    for (const TabEntry& tab : qAsConst(allTabs)) {
        if (tab.gid == newGid) {
            replacement = &tab;
            break;
        }
    }
    // Every shown tab with oldGid is replaced; when newGid names no tab, the old tab is reinserted
    // unchanged. The last one replaced ends up current.
    for (int i = 0; i < shownTabs.size(); ++i) {
        if (shownTabs.at(i).gid != oldGid)
            continue;
        const TabEntry entry = replacement ? *replacement : shownTabs.at(i);
        tabWidget->removeTab(i);
        shownTabs[i] = entry;
        tabWidget->insertTab(i, entry.area, entry.text);
        tabWidget->setCurrentIndex(i);
    }
}

void PageHost::rereadPresets()
{
    page->rereadPresets();
    // The image, its CRC and the buttons follow the presets at once, not at the next edit.
    onEditItemChanged();
}

S_ChipsTable PageHost::chipInfo() const
{
    return chip;
}

QMap<int, EditItem*> PageHost::editItems() const
{
    return page->editItems();
}

// Same groups as groupOrder: fixed groups and shown tabs, keyed by item id.
QMap<int, EditItem*> PageHost::activeEditItems() const
{
    QVector<int> active = fixedGids;
    for (const TabEntry& tab : shownTabs)
        active.append(tab.gid);
    QMap<int, EditItem*> result;
    const QMap<int, S_ItemsTable> rows = page->itemsRows();
    const QMap<int, EditItem*> items = page->editItems();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (active.contains(rows.value(it.key()).gid))
            result.insert(it.key(), it.value());
    }
    return result;
}

void PageHost::setEditValues(QMap<int, QString> values)
{
    // Ids with no item on the page are ignored.
    const QMap<int, EditItem*> items = page->editItems();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        EditItem* item = items.value(it.key(), nullptr);
        if (item)
            item->setText(it.value());
    }
}
