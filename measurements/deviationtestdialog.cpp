/*
 * Runs the FM deviation test. The constructor keeps guarded pointers to the chip page's items,
 * seeds the stored defaults and builds a rule table whose row count comes from the stored
 * ConditionCount; the config button rebuilds that table. runTest saves the rule cells, loads all
 * settings, checks each row's Eid and stepping, writes the result header and checks the board and
 * the analyzer. It then loops: applyValues writes the rows' Value texts into the page items,
 * measurePoint drives the board through two peak phases and reads both peaks, and
 * RuleStepping::advance moves the stepped rows on. The rules, rowBases, settings, done and total
 * members carry state between these calls.
 */
#include "deviationtestdialog.h"

#include "benchreadings.h"
#include "busyscope.h"
#include "deviationconfigdialog.h"
#include "edititem.h"
#include "progressbutton.h"
#include "rulestepping.h"
#include "taviprotocol.h"
#include "testtablestore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Row i stores its cells under kRowBase + kRowStride * i plus a CellOffset. For example, row 2's
// Min cell is 0xFB00 + 32 + 4 = 0xFB24.
constexpr int kRowBase = 0xFB00;
constexpr int kRowStride = 16;
constexpr int kMaxRows = 8;

enum CellOffset
{
    EidCell = 0,
    ValueCell = 1,
    RulesCell = 2,
    StepCell = 3,
    MinCell = 4,
    MaxCell = 5
};

// The Step additions that take Min to Max: the points of a row after its first.
quint64 additions(const RuleStepping::FmRow& row)
{
    // This also returns 0 when either bound is NaN, because the comparison is then false. The
    // division relies on runTest having rejected a non-positive step through RuleStepping::check
    // first.
    if (!(row.max > row.min))
        return 0;
    // Example: Min 0, Max 1 and Step 0.3 give ceil(3.33) = 4 additions.
    const double n = std::ceil((double(row.max) - double(row.min)) / double(row.step));
    // Converting a double at or beyond the quint64 range is undefined, so such counts clamp to the
    // maximum.
    return n >= double(std::numeric_limits<quint64>::max()) ? std::numeric_limits<quint64>::max()
                                                            : quint64(n);
}

// One peak of a point: the board goes IDLE (when checked), then transmits the modulation with the
// peak's data byte, and the analyzer reads the peak.
struct PeakPhase
{
    int idle;
    int modulationDelay;
    quint8 peak;
    int readDelay;
    // These texts stay untranslated here; QT_TRANSLATE_NOOP files them under the
    // DeviationTestDialog context, so tr() in measurePoint finds their translations.
    const char* idleFailure;
    const char* modulationFailure;
};

// Index 0 is the -Peak phase and index 1 the +Peak phase. measurePoint relies on this order for
// the ConfigDelay wait and for which reading counts as minus.
const PeakPhase kPeakPhases[2] = {
    {DeviationConfigDialog::MinusIdle, DeviationConfigDialog::MinusModulationDelay,
     TaviProtocol::ModulationPeak::Minus, DeviationConfigDialog::MinusReadDelay,
     QT_TRANSLATE_NOOP("DeviationTestDialog", "Work Mode into IDLE(-Peak) is faile,please try again later!"),
     QT_TRANSLATE_NOOP("DeviationTestDialog", "Tx Modulation(0x00) is faile,please try again later!")},
    {DeviationConfigDialog::PlusIdle, DeviationConfigDialog::PlusModulationDelay,
     TaviProtocol::ModulationPeak::Plus, DeviationConfigDialog::PlusReadDelay,
     QT_TRANSLATE_NOOP("DeviationTestDialog", "Work Mode into IDLE(+Peak) is faile,please try again later!"),
     QT_TRANSLATE_NOOP("DeviationTestDialog", "Tx Modulation(0xFF) is faile,please try again later!")},
};

} // namespace

DeviationTestDialog::DeviationTestDialog(const S_ChipsTable& chip, const QMap<int, EditItem*>& items,
                                         const TestInstruments& instruments, QWidget* parent)
    : BenchTestDialog(chip, instruments, parent)
{
    // A QPointer entry becomes null when its item is destroyed, and applyValues checks for that
    // before each use.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        pageItems.insert(it.key(), it.value());
    wideStoredHex = true;
    preferredSize = QSize();

    createFrame(tr("FM Deviation Test"), [this] { return createResultArea(); });
    // The rules tab reads the stored rows: the defaults must exist first.
    TestConfigDialog::loadDefaults(chip.cid, DeviationConfigDialog::deviationPolicy());
    // Placed at index 0; configBtnSlot replaces the tab at that same index.
    insertPage(0, createPeakTestTab(), tr("Peak Test"));

    connect(configBtn, &QPushButton::clicked, this, &DeviationTestDialog::configBtnSlot);
}

DeviationTestDialog::~DeviationTestDialog() = default;

QWidget* DeviationTestDialog::createPeakTestTab()
{
    S_TestTable countRow;
    int count = 0;
    // Without a stored ConditionCount the count stays 0 and the table has no rows. Otherwise a
    // stored 0 gives one row, and 7 or more gives eight.
    if (TestTableStore::find(chip.cid, DeviationConfigDialog::ConditionCount, countRow))
        count = qBound(1, countRow.data + 1, kMaxRows); // more rows would reach the settings' Eids
    return createRuleTable(count);
}

QWidget* DeviationTestDialog::createRuleTable(int count)
{
    // Both maps are refilled from scratch because configBtnSlot rebuilds the whole tab; keys of
    // rows that no longer exist would otherwise remain.
    rules.clear();
    rowBases.clear();
    QGroupBox* box = createBorderlessBox(QStringLiteral("peakTestGroup"));
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < count; ++i) {
        // Example: row 1 gets base 0xFB10, so its Eid, Value, Rules, Step, Min and Max cells are
        // stored under 0xFB10 to 0xFB15.
        const int base = kRowBase + kRowStride * i;
        RuleRow row;
        row.eid = createRuleItem(base + EidCell, tr("Eid(Hex)"), QStringLiteral("0x0000"), 16);
        // The cells are kept in the number base of the item they name, so hex stays hex.
        const int rowBase = BenchTestDialog::rowBase(chip.cid, row.eid->toInt(16));
        row.value = createRuleItem(base + ValueCell, tr("Value"), QStringLiteral("0"), rowBase);
        row.rules =
            createRuleItem(base + RulesCell, tr("Rules"), QStringLiteral("0"), 10, {tr("Fixed"), tr("Step")});
        row.step = createRuleItem(base + StepCell, tr("Step"), QStringLiteral("1"), rowBase);
        row.min = createRuleItem(base + MinCell, tr("Min"), QStringLiteral("0"), rowBase);
        row.max = createRuleItem(base + MaxCell, tr("Max"), QStringLiteral("1"), rowBase);
        // The stored Rules index decides whether Step, Min and Max start enabled. The connection
        // below keeps them in step with later changes.
        const bool stepping = row.rules->currentIndex() != Fixed;
        for (EditItem* cell : {row.step, row.min, row.max})
            cell->setEnabled(stepping);
        // The row is captured by value: the six cell pointers are copied, so the lambda does not
        // depend on the local row.
        connect(row.rules, &EditItem::editChanged, this, [row](EditItem*, QString, int index) {
            for (EditItem* cell : {row.step, row.min, row.max})
                cell->setEnabled(index != Fixed);
        });
        // When the Eid changes, every number cell switches to the new item's base and rowBases
        // follows it. applyValues then parses option indices in that base.
        connect(row.eid, &EditItem::editChanged, this, [this, row, base] {
            const int b = BenchTestDialog::rowBase(chip.cid, row.eid->toInt(16));
            for (EditItem* cell : {row.value, row.step, row.min, row.max})
                cell->setBase(b);
            rowBases.insert(base, b);
        });
        int column = 0;
        for (EditItem* cell : {row.eid, row.value, row.rules, row.step, row.min, row.max})
            grid->addWidget(cell, i, column++);
        rules.insert(base, row);
        rowBases.insert(base, rowBase);
    }
    return box;
}

void DeviationTestDialog::startBtnSlot()
{
    toggleRun();
}

void DeviationTestDialog::configBtnSlot()
{
    // A stopped run may still be finishing its point with the cells of this tab.
    if (runActive())
        return;
    BusyScope busy(this);
    DeviationConfigDialog dialog(chip, this);
    if (dialog.exec() != QDialog::Accepted || mustAbort())
        return;
    replaceTab(0, tr("Peak Test"), [this] { return createPeakTestTab(); });
}

void DeviationTestDialog::exportBtnSlot()
{
    onClickedExportBtn();
}

// Overrides the base hook by passing the request on as setBtnClicked with index 0.
void DeviationTestDialog::requestPageConfig()
{
    emit setBtnClicked(0);
}

void DeviationTestDialog::saveRules()
{
    // Each cell is stored in the base it currently shows, so hex rows are saved as hex.
    for (const RuleRow& row : qAsConst(rules))
        for (EditItem* cell : {row.eid, row.value, row.rules, row.step, row.min, row.max})
            saveRuleItem(cell, cell->base());
}

void DeviationTestDialog::runTest()
{
    // Saved first so that the store is current before settings is loaded from it.
    saveRules();
    settings = TestTableStore::loadAll(chip.cid);

    bool ok = true;
    QStringList header;
    QList<int> eids;
    QVector<RuleStepping::FmRow> steps;
    QList<RuleRow> stepCells;
    total = 0;
    // QMap iterates in ascending key order, so rows are checked, given header columns and applied
    // from row 0 onward.
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        const RuleRow& row = it.value();
        const int eid = row.eid->toInt(16);
        int base = 0;
        // An Eid that no chip item has, or whose base is 0, stops the checks. The header is still
        // written below before the return.
        if (!chipItemBase(chip.cid, eid, base) || base == 0) {
            warn(tr("Eid is error,please try again later!"));
            ok = false;
            break;
        }
        rowBases.insert(it.key(), base);
        for (EditItem* cell : {row.value, row.step, row.min, row.max})
            cell->setBase(base);
        if (row.rules->currentIndex() == Step) {
            // The row starts at Min, because both value and min are Min; the first point therefore
            // measures the Min end.
            const RuleStepping::FmRow stepRow{row.min->toFloat(), row.step->toFloat(), row.min->toFloat(),
                                              row.max->toFloat(), true};
            const RuleStepping::RowProblem problem = RuleStepping::check(stepRow);
            if (problem == RuleStepping::RowProblem::StepNotPositive) {
                warn(tr("Step must be greater than 0, please try again later!"));
                ok = false;
                break;
            }
            if (problem == RuleStepping::RowProblem::StepTooSmall) {
                warn(tr("Step is too small, please try again later!"));
                ok = false;
                break;
            }
            // The Value cell shows Min before the first point, because applyValues writes the
            // Value texts and not the FmRow's value.
            row.value->setText(row.min->text());
            steps.append(stepRow);
            stepCells.append(row);
            // total sums the rows' additions with saturation. For example, 3 and 4 additions give
            // 7, and a sum past the quint64 maximum stays at the maximum.
            const quint64 n = additions(stepRow);
            total = total > std::numeric_limits<quint64>::max() - n ? std::numeric_limits<quint64>::max()
                                                                    : total + n;
        }
        header.append(QString::asprintf("Eid[0x%04X]", uint(eid)));
        // eids holds the rows' keys in rules, not the Eid values; applyValues looks each row up by
        // these keys.
        eids.append(it.key());
    }
    // With no addition at all, for example with only Fixed rows, one point is counted.
    if (total == 0)
        total = 1;
    if (ok)
        ok = checkDevice(instruments.board, tr("Serial is not connect, please try again later!")) &&
             checkDevice(instruments.analyzer, tr("N9020A is not connect, please try again later!"));
    // The unit columns use the unit rows' stored text, for example "-Peak(MHz)".
    header.append(
        QStringLiteral("-Peak(%1)").arg(settings.value(DeviationConfigDialog::MinusUnit).dataString));
    header.append(
        QStringLiteral("+Peak(%1)").arg(settings.value(DeviationConfigDialog::PlusUnit).dataString));
    header.append(
        QStringLiteral("Deviation(%1)").arg(settings.value(DeviationConfigDialog::DeviationUnit).dataString));
    setResultHeader(header);
    // The header is set even when the run cannot start, so the table shows the columns the rules
    // ask for.
    if (!ok || !running)
        return;

    // done counts measured points for the progress shown in measurePoint. The loop below ends when
    // applyValues or measurePoint fails, when RuleStepping::advance returns false, or on stop or
    // abort.
    done = 0;
    forever
    {
        QStringList cells;
        if (!applyValues(eids, cells) || !measurePoint(cells))
            return;
        const QVector<RuleStepping::FmRow> before = steps;
        if (!RuleStepping::advance(steps))
            return;
        for (int i = 0; i < steps.size(); ++i) {
            // Only rows whose value moved get new text. A row that wrapped back to Min shows the
            // Min cell's own text; other rows are formatted in the Value cell's base.
            if (steps[i].value == before[i].value)
                continue;
            const RuleRow& row = stepCells[i];
            row.value->setText(steps[i].value == steps[i].min
                                   ? row.min->text()
                                   : ruleValueText(steps[i].value, row.value->base()));
        }
        if (!running || mustAbort())
            return;
    }
}

bool DeviationTestDialog::applyValues(const QList<int>& rowKeys, QStringList& cells)
{
    bool pointOk = true;
    // Every listed row adds one cell, so the result columns stay aligned with the header. An Eid
    // with no page item, or whose item was destroyed, gives an empty cell and does not refuse the
    // point.
    for (int key : rowKeys) {
        if (mustAbort())
            return false;
        const RuleRow row = rules.value(key);
        const QPointer<EditItem> item = pageItems.value(row.eid->toInt(16));
        if (!item) {
            cells.append(QString());
            continue;
        }
        // A value item takes the text and judges it itself. An option item takes the text only
        // when it parses, in the row's base, to an index within 0..count-1; for example, Value 3
        // on a three-option item refuses the point.
        if (!item->isOptionMode()) {
            item->setText(row.value->text());
            // A refused value anywhere refuses the point.
            pointOk = item && item->isValid() && pointOk;
        } else {
            // Base 10 applies when no base has been recorded for the row.
            const qint64 index = row.value->toLongLong(rowBases.value(key, 10));
            if (index >= 0 && index < item->count())
                item->setText(row.value->text());
            else
                pointOk = false;
        }
        // Setting an item runs the page's links, which may rebuild other items.
        cells.append(item ? item->textWithUnit() : QString());
    }
    // A refused value does not stop the remaining rows from being written; only the return value
    // reports it, and runTest then ends the run.
    return pointOk && !mustAbort();
}

bool DeviationTestDialog::readPeak(float& hz)
{
    if (mustAbort())
        return false;
    if (BenchReadings::peakFrequency(hz))
        return true;
    // No warning is shown when the failure comes from an abort, so stopping the run raises no
    // message.
    if (!mustAbort())
        warn(tr("Read N9020A frequency is failed, please try again later!"));
    return false;
}

bool DeviationTestDialog::measurePoint(QStringList cells)
{
    using Config = DeviationConfigDialog;
    // The page host has shown its own warning when its configuration fails.
    if (!runBoardSteps(BoardSteps()
                           .idle(settings.value(Config::StartIdle),
                                 tr("Work Mode into IDLE(Start) is faile,please try again later!"))
                           .wait(settings.value(Config::StartDelay))) ||
        !applyPageConfig())
        return false;
    // peaks[0] receives the -Peak reading and peaks[1] the +Peak reading, following kPeakPhases.
    float peaks[2] = {};
    for (int i = 0; i < 2; ++i) {
        const PeakPhase& phase = kPeakPhases[i];
        BoardSteps steps;
        // Only the first phase waits ConfigDelay, directly after the page configuration.
        if (i == 0)
            steps.wait(settings.value(Config::ConfigDelay));
        // Each phase runs IDLE, the modulation delay, the Tx modulation request with the phase's
        // peak byte, and then the read delay before the analyzer reading.
        steps.idle(settings.value(phase.idle), tr(phase.idleFailure))
            .wait(settings.value(phase.modulationDelay))
            .workMode(TaviProtocol::txModulationRequest(phase.peak), tr(phase.modulationFailure))
            .wait(settings.value(phase.readDelay));
        if (!runBoardSteps(steps) || !readPeak(peaks[i]))
            return false;
    }
    if (mustAbort())
        return false;

    const float minus = peaks[0];
    const float plus = peaks[1];
    // Example: readings of 99 975 000 and 100 025 000 give 50 000 * 0.5 = 25 000 before scaling to
    // the DeviationUnit.
    const float deviation = (plus - minus) * 0.5f;
    // Each reading is scaled by its own unit row's stored data, so the three columns can use
    // different units.
    cells.append(valueCell(BenchReadings::scaled(minus, settings.value(Config::MinusUnit).data)));
    cells.append(valueCell(BenchReadings::scaled(plus, settings.value(Config::PlusUnit).data)));
    cells.append(valueCell(BenchReadings::scaled(deviation, settings.value(Config::DeviationUnit).data)));
    // cells was taken by value, so the caller's list is untouched. The row holds the rule cells
    // followed by the three readings.
    appendResultRow(cells);
    ++done;
    showProgress(RuleStepping::progress(done, total));
    return true;
}
