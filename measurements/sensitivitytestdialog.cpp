/*
 * Builds and runs the sensitivity test page. Its Bert tab holds up to three tables of rule rows:
 * EID, register and signal generator. Each cell is an EditItem keyed by an Eid computed from the
 * table's base, the row and the column, and filled from the chip's stored test rows. The settings
 * window decides how many EID and register rows exist, and accepting it rebuilds the tab from
 * scratch. Start stores every cell, writes the result headings from the rows and, when a signal
 * generator is connected, resets it and selects FSK on it.
 */
#include "sensitivitytestdialog.h"

#include "busyscope.h"
#include "edititem.h"
#include "progressbutton.h"
#include "sensitivityconfigdialog.h"
#include "signalgenerator.h"
#include "testtablestore.h"
#include "uiprompter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Index at which the Bert tab is inserted and later replaced.
constexpr int kBertTab = 0;

// Column of each cell in a row, which is also its offset from the row's first Eid.
enum Cell
{
    FirstCell = 0,
    ValueCell = 1,
    RulesCell = 2,
    StepCell = 3,
    MinCell = 4,
    MaxCell = 5,
    CellCount = 6
};

// A stored count of rows, kept to the counts the settings window offers: beyond them the rows'
// Eids would run into the signal-generator rows and the settings.
int storedCount(int cid, int eid)
{
    S_TestTable row;
    if (!TestTableStore::find(cid, eid, row))
        return 0;
    // A missing row means no table; a stored 5 becomes 3 and a negative count becomes 0.
    return qBound(0, row.data, int(SensitivityTestDialog::MaxRows));
}

// A decimal number with a fraction, which `data` cannot hold.
bool isFractionText(const QString& text)
{
    bool isInt = false;
    bool isNumber = false;
    text.toInt(&isInt, 10);
    text.toDouble(&isNumber);
    // "2.5" parses only as a double and counts; "3" parses as both and does not, nor does text
    // that is no number at all.
    return isNumber && !isInt;
}

} // namespace

SensitivityTestDialog::SensitivityTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments,
                                             QWidget* parent)
    : BenchTestDialog(chip, instruments, parent)
{
    createFrame(tr("Sensitivity Test"), [this] { return createResultArea(); });
    insertPage(kBertTab, createBertTab(), tr("Bert Test"));

    connect(configBtn, &QPushButton::clicked, this, &SensitivityTestDialog::onClickedConfigBtn);
}

SensitivityTestDialog::~SensitivityTestDialog() = default;

QWidget* SensitivityTestDialog::createBertTab()
{
    const int configCount = storedCount(chip.cid, SensitivityConfigDialog::ConfigCount);
    const int regCount = storedCount(chip.cid, SensitivityConfigDialog::RegCount);
    QGroupBox* box = createBorderlessBox(QStringLiteral("bertGroup"));
    auto* layout = new QVBoxLayout(box);
    // A count of 0 leaves that table out; the signal generator table is always built.
    if (configCount != 0)
        layout->addWidget(createEidTable(configCount));
    if (regCount != 0)
        layout->addWidget(createRegTable(regCount));
    layout->addWidget(createSignalTable());
    return box;
}

QWidget* SensitivityTestDialog::createEidTable(int rows)
{
    QStringList labels;
    for (int i = 0; i < rows; ++i)
        labels.append(tr("Eid"));
    return createTable(tr("Config"), rows, RowBase, 0, labels, eidRows);
}

QWidget* SensitivityTestDialog::createRegTable(int rows)
{
    QStringList labels;
    for (int i = 0; i < rows; ++i)
        labels.append(tr("Reg"));
    return createTable(tr("Reg"), rows, RowBase, RegOffset, labels, regRows);
}

QWidget* SensitivityTestDialog::createSignalTable()
{
    return createTable(tr("Signal Generator"), 3, SignalBase, 0,
                       {tr("Frequency(MHz)"), tr("Power(dBm)"), tr("Deviation(KHz)")}, signalRows);
}

QWidget* SensitivityTestDialog::createTable(const QString& title, int rows, int base, int offset,
                                            const QStringList& labels, QMap<int, RuleRow>& registry)
{
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    const QStringList rules{tr("Fixed"), tr("Step")};
    for (int i = 0; i < rows; ++i) {
        // Each row's Eids follow rowBase = base + 16*i, with its cells starting at rowBase +
        // offset. For i = 1 the register row has rowBase 0xFC10 and cells 0xFC18 to 0xFC1D, while
        // the EID row uses 0xFC10 to 0xFC15. Both registries are keyed by the same rowBase, yet
        // the two rows never share a cell Eid.
        const int rowBase = base + RowStride * i;
        const int first = rowBase + offset;
        RuleRow row;
        row.cells[FirstCell] =
            createRuleItem(first + FirstCell, labels.value(i), QStringLiteral("0"), {}, 10);
        row.cells[ValueCell] = createRuleItem(first + ValueCell, tr("Value"), QStringLiteral("0"), {}, 10);
        row.cells[RulesCell] = createRuleItem(first + RulesCell, tr("Rules"), QStringLiteral("0"), rules, 10);
        row.cells[StepCell] = createRuleItem(first + StepCell, tr("Step"), QStringLiteral("0"), {}, 10);
        row.cells[MinCell] = createRuleItem(first + MinCell, tr("Min"), QStringLiteral("0"), {}, 10);
        row.cells[MaxCell] = createRuleItem(first + MaxCell, tr("Max"), QStringLiteral("1"), {}, 10);
        registry.insert(rowBase, row);
        // Step, Min and Max are editable only while Rules shows Step (index 1); a Fixed row keeps
        // them disabled.
        const bool stepping = row.cells[RulesCell]->currentIndex() != 0;
        for (int c = StepCell; c <= MaxCell; ++c)
            row.cells[c]->setEnabled(stepping);
        connect(row.cells[RulesCell], &EditItem::editChanged, this,
                [this](EditItem* item, const QString&, int index) {
                    // The Rules cell's Eid plus 1 to 3 are the Step, Min and Max cells of the same
                    // row, found through the cells map.
                    for (int k = 1; k <= 3; ++k)
                        if (EditItem* cell = cells.value(item->eid() + k))
                            cell->setEnabled(index != 0);
                });
        for (int c = 0; c < CellCount; ++c)
            grid->addWidget(row.cells[c], i, c);
    }
    return box;
}

EditItem* SensitivityTestDialog::createRuleItem(int eid, const QString& label, const QString& text,
                                                const QStringList& options, int base)
{
    S_TestTable stored;
    // The creation text stays on show unless the chip has a stored row for this Eid.
    const bool found = TestTableStore::find(chip.cid, eid, stored);
    auto* cell = new EditItem(eid, label, Qt::Vertical, this);
    cell->addItems(options);
    cell->setText(text);
    cell->setBase(base);
    // A stored row decides the value shown: a decimal free-text cell whose stored text has a
    // fraction keeps that text, and otherwise the stored integer is used.
    if (found) {
        if (!cell->isOptionMode() && base == 10 && isFractionText(stored.dataString))
            cell->setText(stored.dataString); // kept as its text, not cut to a whole number
        else if (base == 16)
            cell->setText(hexText(stored.data));
        else
            cell->setValue(stored.data);
    }
    // Registered by Eid, which lets saveRules store the cell and the Rules handlers find their
    // neighbours.
    cells.insert(eid, cell);
    return cell;
}

void SensitivityTestDialog::onClickedConfigBtn()
{
    // The settings window has no parent: a close meanwhile waits until it has been answered.
    BusyScope busy(this);
    SensitivityConfigDialog dialog(chip, nullptr);
    // A rejected window or a pending abort leaves the current tab as it is.
    if (dialog.exec() != QDialog::Accepted || mustAbort())
        return;
    replaceTab(kBertTab, tr("Bert Test"), [this] {
        // The maps are emptied before the rebuild so they hold only the new tab's cells, whose row
        // counts are read again from the store.
        cells.clear();
        eidRows.clear();
        signalRows.clear();
        regRows.clear();
        return createBertTab();
    });
}

void SensitivityTestDialog::requestPageConfig() {}

void SensitivityTestDialog::runTest()
{
    // The cells are stored before the run so the stored rows match what the page shows.
    saveRules();
    startBertTest();
}

void SensitivityTestDialog::saveRules()
{
    for (EditItem* cell : qAsConst(cells))
        storeCell(cell, cell->toInt(cell->base()));
}

void SensitivityTestDialog::startBertTest()
{
    QStringList headings;
    for (const RuleRow& row : qAsConst(eidRows)) {
        const EditItem* first = row.cells[FirstCell];
        // EID row headings carry the first cell as four hex digits and register row headings carry
        // it as two. A value of 26 gives "Eid[0x001A]" and "Reg1A". The headings come in the order
        // EID, signal generator, then register rows.
        headings.append(QString::asprintf("%s[0x%04X]", qPrintable(first->name()), uint(first->toInt(16))));
    }
    for (const RuleRow& row : qAsConst(signalRows))
        headings.append(row.cells[FirstCell]->name());
    for (const RuleRow& row : qAsConst(regRows)) {
        const EditItem* first = row.cells[FirstCell];
        headings.append(QString::asprintf("%s%02X", qPrintable(first->name()), uint(first->toInt(16))));
    }
    setResultHeader(headings);

    // The headings are already set when no generator is connected and the run stops here.
    if (!checkDevice(instruments.generator, tr("Please connect siganl generator,try again later")))
        return;
    // The generator is reset before FSK is selected.
    SignalGenerator::instance()->reset();
    if (openBertMode())
        UiPrompter::instance()->information(
            this, tr("Tips"), tr("The signal generator is ready for the Bert test"), QMessageBox::Ok);
    else
        warn(tr("Open Bert Mode is failed, Please try again later"));
}

bool SensitivityTestDialog::openBertMode()
{
    // Success is whatever the generator reports for the FSK selection.
    return SignalGenerator::instance()->selectFsk();
}
