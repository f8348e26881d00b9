/*
 * Runs the self test. Rule rows name chip item Eids with a range, and the run steps them like an
 * odometer. At each point it writes the values into the page's items, applies the page
 * configuration, and reads frequency, power and current into a result row. runTest checks and
 * saves the rows, builds the header and loops over decide, measure and advance. applyValues pushes
 * the values into the page items, and measurePoint walks the step chain set in SelfConfigDialog.
 * The Config button rebuilds the Custom Test tab from the stored Condition Count.
 */
#include "selftestdialog.h"

#include "busyscope.h"
#include "edititem.h"
#include "progressbutton.h"
#include "rulestepping.h"
#include "selfconfigdialog.h"
#include "taviprotocol.h"
#include "testtablestore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Row i uses Eids kRowBase + 16 * i + cell offset; row 7's Rules cell is 0xFF77, below the
// settings' 0xFFF0.
constexpr int kRowBase = 0xFF00;
constexpr int kRowStride = 16;
constexpr int kMaxRows = 8;

enum CellOffset
{
    EidCell = 1,
    DataCell = 2,
    StepCell = 3,
    MinCell = 4,
    MaxCell = 5,
    RulesCell = 7
};

// Quantity columns and readings both follow this order: frequency, power, current.
constexpr std::array<int, 3> kQuantityRows{SelfConfigDialog::FrequencyUnit, SelfConfigDialog::PowerUnit,
                                           SelfConfigDialog::CurrentUnit};

} // namespace

SelfTestDialog::SelfTestDialog(const S_ChipsTable& chip, const QMap<int, EditItem*>& items,
                               const TestInstruments& instruments, QWidget* parent)
    : BenchTestDialog(chip, instruments, parent)
{
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        pageItems.insert(it.key(), it.value());
    wideStoredHex = true;

    createFrame(tr("Self Test"), [this] { return createResultArea(); });
    insertPage(0, createCustomTab(), tr("Custom Test"));

    connect(configBtn, &QPushButton::clicked, this, &SelfTestDialog::onClickedConfigBtn);
}

SelfTestDialog::~SelfTestDialog() = default;

QWidget* SelfTestDialog::createCustomTab()
{
    // Defaults are written to the store first, so a chip with no stored settings still finds a
    // Condition Count.
    TestConfigDialog::loadDefaults(chip.cid, SelfConfigDialog::selfPolicy());
    S_TestTable countRow;
    int count = 0;
    if (TestTableStore::find(chip.cid, SelfConfigDialog::ConditionCount, countRow))
        count = countRow.data;
    // More rows would reach the settings' Eids.
    count = qBound(0, count, kMaxRows - 1);

    // A rebuild replaces every row, so entries kept from before would point at the old tab's
    // cells.
    rules.clear();
    QGroupBox* box = createBorderlessBox(QStringLiteral("CustomGroup"));
    auto* layout = new QVBoxLayout(box);
    // i runs up to count inclusive, so count 0 gives one row and 7 gives eight.
    for (int i = 0; i <= count; ++i)
        layout->addWidget(createRuleRow(kRowBase + kRowStride * i));
    return box;
}

QWidget* SelfTestDialog::createRuleRow(int base)
{
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    RuleRow row;
    row.eid = createRuleItem(base + EidCell, tr("Eid(Hex)"), QStringLiteral("0x0000"), 16);
    // The cells are kept in the number base of the item they name, so hex stays hex.
    const int rowBase = BenchTestDialog::rowBase(chip.cid, row.eid->toInt(16));
    row.data = createRuleItem(base + DataCell, tr("Data"), QStringLiteral("0"), rowBase);
    row.step = createRuleItem(base + StepCell, tr("Step"), QStringLiteral("1"), 10);
    row.min = createRuleItem(base + MinCell, tr("Min"), QStringLiteral("0"), rowBase);
    row.max = createRuleItem(base + MaxCell, tr("Max"), QStringLiteral("1"), rowBase);
    row.rules = createRuleItem(base + RulesCell, tr("Rules"), QStringLiteral("0x00"), 10);
    // The Rules cell is parented to the box and hidden: it is saved with the row but never placed
    // in the grid.
    row.rules->setParent(box);
    row.rules->hide();
    // The row is captured by value; editing the Eid switches Data, Min and Max to the number base
    // of the newly named item.
    connect(row.eid, &EditItem::editChanged, this, [this, row] {
        const int b = BenchTestDialog::rowBase(chip.cid, row.eid->toInt(16));
        for (EditItem* cell : {row.data, row.min, row.max})
            cell->setBase(b);
    });
    int column = 0;
    for (EditItem* cell : {row.eid, row.data, row.step, row.min, row.max})
        grid->addWidget(cell, 0, column++);
    rules.insert(base, row);
    return box;
}

void SelfTestDialog::onClickedConfigBtn()
{
    // A stopped run may still be finishing its point with the cells of this tab.
    if (runActive())
        return;
    BusyScope busy(this);
    const int index = tabs->currentIndex();
    SelfConfigDialog dialog(index, chip, this);
    // mustAbort is checked after the modal loop returns, so no tab is rebuilt when the window must
    // stop.
    if (dialog.exec() != QDialog::Accepted || mustAbort())
        return;
    replaceTab(index, tr("Custom Test"), [this] { return createCustomTab(); });
}

void SelfTestDialog::requestPageConfig()
{
    emit setBtnClicked(0);
}

void SelfTestDialog::runTest()
{
    // Settings are reloaded at every start, so changes made in the config dialog take effect on
    // the next run.
    settings = TestTableStore::loadAll(chip.cid);

    QString missing;
    QVector<Sweep> sweeps;
    QVector<RuleStepping::FloatRow> rows;
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        const RuleRow& cells = it.value();
        const int eid = cells.eid->toInt(16);
        int base = 0;
        // A row whose Eid is not a chip item, or has base 0, is skipped and listed for the
        // warning; the run is refused only when no row is left.
        if (!chipItemBase(chip.cid, eid, base) || base == 0) {
            missing += QString::asprintf("0x%04X", uint(eid));
            continue;
        }
        for (EditItem* cell : {cells.data, cells.min, cells.max})
            cell->setBase(base);
        const float step = cells.step->toFloat();
        // Hex cells are read as integers and then converted, so "0x1F" gives 31.0; decimal cells
        // are parsed as floats.
        const float min = base == 16 ? float(cells.min->toLongLong(16)) : cells.min->toFloat();
        const float max = base == 16 ? float(cells.max->toLongLong(16)) : cells.max->toFloat();
        // The value starts at Min, so the first point has every row at its Min.
        const RuleStepping::FloatRow row{min, step, min, max};
        const RuleStepping::RowProblem problem = RuleStepping::check(row);
        if (problem == RuleStepping::RowProblem::MinAboveMax) {
            warn(tr("min must be less than max, please try again later!"));
            return;
        }
        if (problem == RuleStepping::RowProblem::StepNotPositive) {
            warn(tr("Step must be greater than 0, please try again later!"));
            return;
        }
        if (problem == RuleStepping::RowProblem::StepTooSmall) {
            warn(tr("Step is too small, please try again later!"));
            return;
        }
        sweeps.append(Sweep{eid, base, cells});
        rows.append(row);
        // A row's cells are saved only after it passes the checks; a later refused row returns,
        // but rows checked before it stay saved.
        saveRuleItem(cells.eid, 16);
        saveRuleItem(cells.data, base);
        saveRuleItem(cells.rules, 10);
        saveRuleItem(cells.step, 10);
        saveRuleItem(cells.min, base);
        saveRuleItem(cells.max, base);
    }
    if (sweeps.isEmpty()) {
        warn(tr("Can not find Eid[%1]").arg(missing));
        return;
    }

    QStringList header;
    for (const Sweep& sweep : qAsConst(sweeps))
        header.append(QString::asprintf("Eid[0x%04X]", uint(sweep.eid)));
    // The header is set even when the board check fails, so the table shows its columns before the
    // run returns.
    bool ok = checkDevice(instruments.board, tr("Serial is not connect, please try again later!"));
    ok = addQuantityColumns(settings, kQuantityRows, header, ok);
    setResultHeader(header);

    // The total is counted before the loop and feeds the progress ring; it saturates rather than
    // wrapping.
    const quint64 total = RuleStepping::pointCount(rows);
    if (!ok || !running)
        return;

    quint64 handled = 0;
    // For one row 0..2 with step 1: values 0 and 1 can advance and are measured with more set. At
    // 2 every row is at Max, so the point is measured with more false and the loop returns after
    // three points. A point whose values are refused is not measured; the loop still advances and
    // shows progress, then returns.
    forever
    {
        const RuleStepping::Decision decision = RuleStepping::decide(rows);
        bool pointOk = decision.measure;
        if (pointOk) {
            QStringList texts;
            for (int i = 0; i < sweeps.size(); ++i)
                texts.append(ruleValueText(rows[i].value, sweeps[i].base));
            pointOk = applyValues(sweeps, texts);
            if (pointOk && !measurePoint(sweeps, texts))
                return;
        }
        if (mustAbort())
            return;
        RuleStepping::advance(rows);
        showProgress(RuleStepping::progress(++handled, total));
        if (!pointOk || !running || !decision.more)
            return;
    }
}

bool SelfTestDialog::applyValues(const QVector<Sweep>& sweeps, const QStringList& texts)
{
    // pointOk accumulates, so every item is still written after an earlier refusal.
    bool pointOk = true;
    for (int i = 0; i < sweeps.size(); ++i) {
        if (mustAbort())
            return false;
        sweeps[i].cells.data->setText(texts[i]);
        const QPointer<EditItem> item = pageItems.value(sweeps[i].eid);
        // An Eid with no page item, or a destroyed one, only updates the Data cell and does not
        // refuse the point.
        if (!item)
            continue;
        if (!item->isOptionMode()) {
            item->setText(texts[i]);
            // A refused value anywhere refuses the point.
            pointOk = item && item->isValid() && pointOk;
        } else {
            // Option-mode items take the value as an option index: hex is read as an integer and
            // decimal is truncated, so "2.0" selects index 2. An index out of range refuses the
            // point.
            const int index = int(sweeps[i].cells.data->base() == 16 ? sweeps[i].cells.data->toLongLong(16)
                                                                     : qint64(texts[i].toFloat()));
            if (index >= 0 && index < item->count())
                item->setCurrentIndex(index);
            else
                pointOk = false;
        }
    }
    return pointOk && !mustAbort();
}

bool SelfTestDialog::measurePoint(const QVector<Sweep>& sweeps, const QStringList& texts)
{
    using Config = SelfConfigDialog;
    // The steps follow the config dialog's chain: IDLE, delay, page configuration, delay, measure
    // mode, delay, readings.
    if (!enterIdle(settings.value(Config::IdleMode)))
        return false;
    waitIfChecked(settings.value(Config::IdleDelay));
    // Checking after every wait lets a Stop during a delay end the point before the next write to
    // the board.
    if (!running || mustAbort())
        return false;
    // The page host has shown its own warning when this fails.
    if (!applyPageConfig() || !running)
        return false;
    waitIfChecked(settings.value(Config::ConfigDelay));
    if (!running || mustAbort())
        return false;
    if (!enterMeasureMode(settings.value(Config::MeasureMode), tr("Set Rx Mode Data is failed"),
                          tr("Set Tx Carrier Mode is failed")))
        return false;
    waitIfChecked(settings.value(Config::MeasureDelay));
    if (!running || mustAbort())
        return false;

    QStringList cells;
    for (int i = 0; i < sweeps.size(); ++i) {
        // Each cell names the Eid and the written value, followed by the page item's shown text in
        // brackets.
        QString cell = QString::asprintf("0x%04X = ", uint(sweeps[i].eid)) + texts[i];
        if (const EditItem* item = pageItems.value(sweeps[i].eid))
            cell += QLatin1Char('[') + item->text() + QLatin1Char(']');
        cells.append(cell);
    }
    // Readings are appended after the Eid cells in kQuantityRows order, matching the header from
    // runTest; a failed reading ends the run.
    if (!readQuantities(settings, kQuantityRows,
                        [&cells](Quantity, float value) { cells.append(valueCell(value)); }))
        return false;
    // A row is appended only when every reading succeeded.
    appendResultRow(cells);
    return true;
}
