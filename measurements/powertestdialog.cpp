/*
 * Runs the power test in one of two modes, chosen by the current tab. The rules tab steps up to
 * eight register rows (address, value, step, min, max) through RuleStepping. The custom tab
 * replays register writes loaded from an .xlsx sheet, one row per point. Both runs load the
 * settings, build a header of register and quantity columns, derive configMode from ChipConfig,
 * check the board and reset the counters. For each point, measurePoint writes the registers, sets
 * the measure mode and reads the quantities, and pointDone updates the counts and the remaining
 * time estimated from recent point durations.
 */
#include "powertestdialog.h"

#include "busyscope.h"
#include "edititem.h"
#include "excelengine.h"
#include "powerconfigdialog.h"
#include "progressbutton.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "testtablestore.h"
#include "uiprompter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace {

// Row i's cells are stored under 0xFE00 + 16 * i plus a CellOffset, so row 1's Max cell is 0xFE15;
// offset 0 is not used here.
constexpr int kRowStride = 16;
constexpr int kRowBase = 0xFE00;
constexpr int kMaxRows = 8;
// pointDone estimates the remaining time from the mean of at most this many of the latest point
// durations.
constexpr int kKeptDurations = 10;
// One list feeds both addQuantityColumns and readQuantities, so the header and each result row
// name the same unit settings.
constexpr std::array<int, 3> kQuantityRows{PowerConfigDialog::FrequencyUnit, PowerConfigDialog::PowerUnit,
                                           PowerConfigDialog::CurrentUnit};

enum CellOffset
{
    AddrCell = 1,
    ValueCell = 2,
    StepCell = 3,
    MinCell = 4,
    MaxCell = 5
};

// A rule cell's text in the cell's base; text that does not parse reads as 0.
qint64 cellValue(const EditItem* cell, int base)
{
    return cell->toLongLong(base);
}

QString registerCell(int address, qint64 value)
{
    // Address 0x1A with value 5 gives "Reg1A = 0x05"; parseRegisterCell reads this same form back
    // from custom sheets.
    return QString::asprintf("Reg%02X = 0x%02llX", address, static_cast<unsigned long long>(value));
}

} // namespace

PowerTestDialog::PowerTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments,
                                 QWidget* parent)
    : BenchTestDialog(chip, instruments, parent)
{
    createFrame(tr("Power Test"), [this] { return createStatusArea(); });
    // The rules tab reads the stored rows: the defaults must exist first.
    TestConfigDialog::loadDefaults(chip.cid, PowerConfigDialog::powerPolicy());
    insertPage(RulesTab, createRulesTab(), tr("Power Rules Test"));
    insertPage(CustomTab, createCustomTab(), tr("Power Custom Test"));

    connect(configBtn, &QPushButton::clicked, this, &PowerTestDialog::onClickedConfigBtn);
}

PowerTestDialog::~PowerTestDialog() = default;

// These four getters return the status labels' current text, so they need the labels that
// createStatusArea creates.
QString PowerTestDialog::totalText() const
{
    return totalLabel->text();
}

QString PowerTestDialog::completedText() const
{
    return completedLabel->text();
}

QString PowerTestDialog::remainingText() const
{
    return remainingLabel->text();
}

QString PowerTestDialog::remainingTimeText() const
{
    return timeLabel->text();
}

QWidget* PowerTestDialog::createStatusArea()
{
    auto* line = new QWidget(this);
    auto* status = new QHBoxLayout(line);
    status->setContentsMargins(0, 0, 0, 0);
    // Each call adds a caption, a value label that starts at "0" and a stretch, and returns the
    // value label for later updates.
    auto addValue = [&](const QString& caption) {
        status->addWidget(new QLabel(caption, line));
        auto* value = new QLabel(QStringLiteral("0"), line);
        status->addWidget(value);
        status->addStretch();
        return value;
    };
    totalLabel = addValue(tr("Total Items : "));
    completedLabel = addValue(tr("Completed Items : "));
    remainingLabel = addValue(tr("Remaining Items : "));
    timeLabel = addValue(tr("Remaining Time : "));
    return createResultArea(line);
}

QWidget* PowerTestDialog::createRulesTab()
{
    // Starts at one row when no ConditionCount is stored; a stored value n gives n + 1 rows.
    int count = 1;
    const QMap<int, S_TestTable> stored = TestTableStore::loadAll(chip.cid);
    if (stored.contains(PowerConfigDialog::ConditionCount))
        count = stored.value(PowerConfigDialog::ConditionCount).data + 1;
    // Beyond eight rows the cells would run into the settings' Eids.
    count = qBound(1, count, kMaxRows);

    // Cleared because onClickedConfigBtn rebuilds this tab and createRuleRow registers the rows
    // again.
    rules.clear();
    QGroupBox* box = createBorderlessBox(QStringLiteral("PowerTestGroup"));
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < count; ++i)
        layout->addWidget(createRuleRow(kRowBase + kRowStride * i));
    layout->addStretch();
    return box;
}

QWidget* PowerTestDialog::createRuleRow(int base)
{
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    RuleCells cells;
    // Address, Value, Min and Max are hex and Step is decimal; runRulesTest parses and saves them
    // in these same bases.
    cells.addr = createRuleItem(base + AddrCell, tr("Addr(Hex)"), QStringLiteral("0x00"), 16);
    cells.value = createRuleItem(base + ValueCell, tr("Value(Hex)"), QStringLiteral("0x00"), 16);
    cells.step = createRuleItem(base + StepCell, tr("Step"), QStringLiteral("1"), 10);
    cells.min = createRuleItem(base + MinCell, tr("Min(Hex)"), QStringLiteral("0"), 16);
    cells.max = createRuleItem(base + MaxCell, tr("Max(Hex)"), QStringLiteral("1"), 16);
    int column = 0;
    for (EditItem* cell : {cells.addr, cells.value, cells.step, cells.min, cells.max})
        grid->addWidget(cell, 0, column++);
    rules.insert(base, cells);
    return box;
}

QWidget* PowerTestDialog::createCustomTab()
{
    auto* box = new QGroupBox(this);
    // The model and the view are members because the load, clear and run code fill, reset and
    // scroll them.
    custom = new QStandardItemModel(box);
    customView = createTableView(custom, box);

    auto* load = new QPushButton(tr("Load"), box);
    auto* clear = new QPushButton(tr("Clear"), box);
    connect(load, &QPushButton::clicked, this, &PowerTestDialog::onClickedLoadCustomBtn);
    connect(clear, &QPushButton::clicked, this, &PowerTestDialog::onClickedClearCustomBtn);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(clear);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(customView);
    layout->addLayout(buttons);
    return box;
}

void PowerTestDialog::saveItem(EditItem* cell, int base)
{
    saveRuleItem(cell, base);
}

void PowerTestDialog::onClickedConfigBtn()
{
    BusyScope busy(this);
    auto* dialog = new PowerConfigDialog(chip, this);
    const int result = dialog->exec();
    delete dialog;
    // Only an Accepted result rebuilds the rules tab, so a new ConditionCount shows only then; the
    // dialog is already deleted at that point.
    if (result != QDialog::Accepted || mustAbort())
        return;
    replaceTab(RulesTab, tr("Power Rules Test"), [this] { return createRulesTab(); });
}

void PowerTestDialog::requestPageConfig()
{
    // Emitted with the signal's default index.
    emit setBtnClicked();
}

void PowerTestDialog::runTest()
{
    // The visible tab picks the mode, so switching tabs selects the rules run or the custom run.
    if (tabs->currentIndex() == CustomTab)
        runCustomTest();
    else
        runRulesTest();
}

bool PowerTestDialog::checkBoardForConfig(int mode, bool startable)
{
    // The board is required only when the page is to be configured (mode 1 or 2) and nothing has
    // already stopped the run; otherwise startable passes through unchanged.
    if (mode != 0 && startable)
        return checkDevice(instruments.board, tr("Serial is not connect, please try again later!"));
    return startable;
}

void PowerTestDialog::startCounting(quint64 count)
{
    // Resets the counters and the duration window. The time label reads Calc... until pointDone
    // has a first duration.
    pointTotal = count;
    pointsHandled = 0;
    durations.clear();
    totalLabel->setText(QString::number(count));
    remainingLabel->setText(QString::number(count));
    completedLabel->setText(QStringLiteral("0"));
    timeLabel->setText(tr("Calc..."));
}

QString PowerTestDialog::durationText(qint64 ms)
{
    // Hours are not wrapped: 3 723 000 ms gives 3723 seconds and so "01:02:03", while 90 000 000
    // ms gives "25:00:00".
    const qint64 seconds = ms / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(ms / 3600000),
                             static_cast<long long>((seconds % 3600) / 60),
                             static_cast<long long>(seconds % 60));
}

void PowerTestDialog::pointDone(qint64 elapsedMs)
{
    ++pointsHandled;
    durations.append(elapsedMs);
    // Only the latest kKeptDurations entries stay, so the estimate follows recent point times.
    if (durations.size() > kKeptDurations)
        durations.removeFirst();
    // left stays at 0 when more points were handled than counted.
    const quint64 left = pointTotal > pointsHandled ? pointTotal - pointsHandled : 0;
    const int progress = RuleStepping::progress(pointsHandled, pointTotal);
    const QString completed = QString::number(pointsHandled);
    const QString remaining = QString::number(left);
    const QString time = durationText(remainingMs(durations, left));
    // The texts are built here and handed over by value; showSoon applies them to the labels.
    showSoon([this, progress, completed, remaining, time] {
        showProgress(progress);
        completedLabel->setText(completed);
        remainingLabel->setText(remaining);
        timeLabel->setText(time);
    });
}

qint64 PowerTestDialog::remainingMs(const QVector<qint64>& durations, quint64 left)
{
    // With no durations, the remaining time is 0 ms.
    if (durations.isEmpty())
        return 0;
    qint64 sum = 0;
    for (qint64 d : durations)
        sum += d;
    // Example: durations of 1200, 1000 and 800 give a mean of 1000, and 5 points left give 5000
    // ms.
    const qint64 mean = sum / durations.size();
    const qint64 maxMs = std::numeric_limits<qint64>::max();
    // A left above maxMs / mean would overflow the product, so the estimate saturates at the
    // qint64 maximum. A mean of 0 skips the division and gives 0.
    return (mean > 0 && left > quint64(maxMs / mean)) ? maxMs : qint64(left) * mean;
}

bool PowerTestDialog::registersAccepted(const TaviPacket& answer)
{
    const TaviItemList items = answer.items();
    for (int i = 0; i < items.size(); ++i) {
        const TaviItem item = items.at(i);
        // Only register items are judged, and any of them with a reply other than Ok refuses the
        // frame. Other items, and an answer with no items, pass.
        if (TaviProtocol::isRegisterOid(item.oid) && item.reply != TaviProtocol::Result::Ok)
            return false;
    }
    return true;
}

bool PowerTestDialog::measurePoint(const QVector<RegisterWrite>& writes, QStringList cells)
{
    BoardSteps steps;
    // IDLE and its delay are in every point's chain. In a configured mode they run before the page
    // configuration; otherwise they stay at the head of the chain below.
    steps.idle(settings.value(PowerConfigDialog::IdleMode))
        .wait(settings.value(PowerConfigDialog::IdleDelay));
    if (configMode != 0) {
        // The page host has shown its own warning when this fails.
        if (!runBoardSteps(steps) || !applyPageConfig())
            return false;
        waitIfChecked(settings.value(PowerConfigDialog::ConfigDelay));
        // Mode 1 configures only the first point: it drops to 0 here, so later points run IDLE
        // straight into the register frame.
        if (configMode == 1)
            configMode = 0;
        // A fresh chain, because the IDLE steps have already run.
        steps = BoardSteps();
    }
    // The register values go out in one frame checked by registersAccepted, followed by the
    // register delay, the Rx or Tx carrier mode and the measure delay.
    steps
        .frame(TaviProtocol::registerValuesRequest(writes), &registersAccepted,
               tr("Set Config Data is failed"))
        .wait(settings.value(PowerConfigDialog::RegisterDelay))
        .measureMode(settings.value(PowerConfigDialog::MeasureMode), tr("Set Rx Mode Data is failed"),
                     tr("Set Tx Carrier Mode is failed"))
        .wait(settings.value(PowerConfigDialog::MeasureDelay));
    // Each quantity read appends a cell after the register cells. A failed step or reading ends
    // the point without a result row.
    if (!runBoardSteps(steps) || !readQuantities(settings, kQuantityRows, [&cells](Quantity, float value) {
            cells.append(valueCell(value));
        }))
        return false;
    appendResultRow(cells);
    return true;
}

void PowerTestDialog::runRulesTest()
{
    bool startable = true;
    bool countWarning = true;
    settings = TestTableStore::loadAll(chip.cid);

    QVector<int> addresses;
    QVector<RuleStepping::IntRow> rows;
    QVector<RuleCells> shown;
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        const RuleCells& cells = it.value();
        // Address, Min and Max parse as hex and Step as decimal; text that does not parse reads as
        // 0.
        const qint64 address = cellValue(cells.addr, 16);
        const qint64 step = cellValue(cells.step, 10);
        const qint64 min = cellValue(cells.min, 16);
        const qint64 max = cellValue(cells.max, 16);
        // The address is recorded before the checks, so the header also gets a column for the row
        // that stops them.
        addresses.append(int(address & 0xFFFF));
        // Each row starts with its value at Min.
        rows.append(RuleStepping::IntRow{min, step, min, max});
        shown.append(cells);
        const RuleStepping::RowProblem problem = RuleStepping::check(rows.last());
        // A step or address problem clears countWarning so that the later count warning is not
        // added to it; a Min above Max keeps countWarning set.
        if (problem == RuleStepping::RowProblem::MinAboveMax) {
            warn(tr("min must be less than max, please try again later!"));
            startable = false;
            break;
        }
        if (problem == RuleStepping::RowProblem::StepNotPositive) {
            warn(tr("Step must be greater than 0, please try again later!"));
            startable = false;
            countWarning = false;
            break;
        }
        if (address < 0 || address > 0xFF) {
            warn(tr("Addr must be between 0x00 and 0xFF, please try again later!"));
            startable = false;
            countWarning = false;
            break;
        }
        // Only rows that passed every check are stored, each cell in its own base.
        saveItem(cells.addr, 16);
        saveItem(cells.value, 16);
        saveItem(cells.step, 10);
        saveItem(cells.min, 16);
        saveItem(cells.max, 16);
    }

    QStringList header;
    for (int address : qAsConst(addresses))
        header.append(QString::asprintf("Reg%02X", address));
    startable = addQuantityColumns(settings, kQuantityRows, header, startable);
    setResultHeader(header);

    const S_TestTable config = settings.value(PowerConfigDialog::ChipConfig);
    // Not enabled gives 0; otherwise stored data 0 gives 1 and anything else gives 2. measurePoint
    // reads this value.
    configMode = config.enable == 0 ? 0 : (config.data == 0 ? 1 : 2);
    startable = checkBoardForConfig(configMode, startable);

    const quint64 count = RuleStepping::pointCount(rows);
    if (count == 0 && countWarning) {
        warn(tr("Max must be greater than or equal to min"));
        startable = false;
    }
    // The counters are set even for a run that cannot start, so the labels show how many points
    // the rules span.
    startCounting(count);
    if (!startable || !running)
        return;

    forever
    {
        QElapsedTimer timer;
        timer.start();
        const RuleStepping::Decision decision = RuleStepping::decide(rows);
        QStringList values;
        for (const RuleStepping::IntRow& row : qAsConst(rows))
            values.append(hexText(row.value));
        showSoon([shown, values] {
            // A cell laid out again for the same text costs the run as much as a changed one.
            for (int i = 0; i < shown.size(); ++i)
                if (shown[i].value->text() != values.at(i))
                    shown[i].value->setText(values.at(i));
        });
        if (decision.measure) {
            QVector<RegisterWrite> writes;
            QStringList cells;
            for (int i = 0; i < rows.size(); ++i) {
                // Each write carries only the value's low byte, while the result cell is built by
                // registerCell from the full value.
                writes.append(RegisterWrite(quint8(addresses[i]), quint8(rows[i].value & 0xFF)));
                cells.append(registerCell(addresses[i], rows[i].value));
            }
            // A failed point ends the run. Otherwise decide's measure and more flags end it below,
            // after pointDone has counted the step.
            if (!measurePoint(writes, cells))
                return;
        }
        RuleStepping::advance(rows);
        pointDone(timer.elapsed());
        if (!decision.measure || !running || mustAbort() || !decision.more)
            return;
    }
}

bool PowerTestDialog::parseRegisterCell(const QString& text, RegisterWrite& write)
{
    // The pattern is not anchored and is case-insensitive, so "reg1a=0x05" and text with other
    // characters around a match both parse. Being static, it is compiled once.
    static const QRegularExpression pattern(QStringLiteral("Reg([0-9A-Fa-f]+)\\s*=\\s*0x([0-9A-Fa-f]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    bool addressOk = false;
    bool valueOk = false;
    // Hex strings too long for uint fail here. An accepted address or value keeps only its low
    // byte, so "Reg1A = 0x1FF" writes 0xFF to 0x1A.
    const uint address = match.captured(1).toUInt(&addressOk, 16);
    const uint value = match.captured(2).toUInt(&valueOk, 16);
    if (!addressOk || !valueOk)
        return false;
    write = RegisterWrite(quint8(address & 0xFF), quint8(value & 0xFF));
    return true;
}

void PowerTestDialog::onClickedLoadCustomBtn()
{
    BusyScope busy(this);
    const QString file = UiPrompter::instance()->getOpenFileName(
        this, tr("please choose Power Custom Test data file"), QString(), tr(".xlsx(*.xlsx)"));
    if (file.isEmpty() || mustAbort())
        return;
    if (!QFileInfo::exists(file)) {
        warn(tr("The power custom test data file is not exists, Please try again later"));
        return;
    }
    ExcelEngine engine;
    QList<QList<QVariant>> rows;
    QString notLoaded; // what of the file could not be loaded, said once the rows are in
    // When opening fails, rows stays empty and the model is left as it was.
    if (engine.open(file, false)) {
        rows = engine.readAll();
        notLoaded = engine.readProblem();
    } else
        warn(tr("Open power custom test data file is failed, Please try again later"));
    // Loaded rows are appended to what the model already holds; only Clear empties it.
    setEnabled(false);
    QStringList labels;
    for (const QList<QVariant>& row : qAsConst(rows)) {
        QList<QStandardItem*> items;
        for (const QVariant& cell : row) {
            const QString text = cell.toString();
            // Only texts containing REG in any case are kept. With '=' they become cells of the
            // row, and without it they become header labels. Other cells are dropped, so the kept
            // cells shift left.
            if (!text.toUpper().contains(QLatin1String("REG")))
                continue;
            if (text.contains(QLatin1Char('=')))
                items.append(new QStandardItem(text));
            else
                labels.append(text);
        }
        if (!items.isEmpty())
            custom->appendRow(items);
    }
    // Labels from all rows gather into one header list, which replaces any earlier header.
    if (!labels.isEmpty()) {
        customView->horizontalHeader()->setVisible(true);
        custom->setHorizontalHeaderLabels(labels);
    }
    customView->scrollToBottom();
    engine.close();
    setEnabled(true);
    if (!notLoaded.isEmpty())
        warn(tr("The power custom test data file was not loaded whole: %1").arg(notLoaded));
}

void PowerTestDialog::onClickedClearCustomBtn()
{
    // clear() also removes the header labels, so the next custom run's header starts empty.
    custom->clear();
    customView->horizontalHeader()->setVisible(false);
}

void PowerTestDialog::runCustomTest()
{
    bool startable = true;
    settings = TestTableStore::loadAll(chip.cid);

    // The header is the model's own horizontal header, as the loaded labels set it, followed by
    // the quantity columns.
    const int columns = custom->columnCount();
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header.append(custom->headerData(c, Qt::Horizontal).toString());
    startable = addQuantityColumns(settings, kQuantityRows, header, startable);
    setResultHeader(header);

    const S_TestTable config = settings.value(PowerConfigDialog::ChipConfig);
    configMode = config.enable == 0 ? 0 : (config.data == 0 ? 1 : 2);
    startable = checkBoardForConfig(configMode, startable);

    // Every model row counts as a point for the counters, including rows that turn out to hold no
    // write.
    const int count = custom->rowCount();
    if (count == 0) {
        warn(tr("Please load custom test data and try again later!"));
        startable = false;
    }
    startCounting(quint64(count));
    if (!startable || !running)
        return;

    for (int r = 0; r < count; ++r) {
        QElapsedTimer timer;
        timer.start();
        QVector<RegisterWrite> writes;
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            const QStandardItem* item = custom->item(r, c);
            RegisterWrite write;
            // A cell that is missing or not in the Reg form writes nothing.
            if (item && parseRegisterCell(item->text(), write)) {
                writes.append(write);
                cells.append(registerCell(write.first, write.second));
            } else {
                // Columns stay under their header: a cell that writes nothing stays empty.
                cells.append(QString());
            }
        }
        customView->scrollTo(custom->index(r, 0));
        // A row without writes is neither measured nor counted by pointDone; it only checks for
        // stop or abort.
        if (writes.isEmpty()) {
            if (!running || mustAbort())
                return;
            continue;
        }
        // When the run has been stopped, the measurement is skipped; the point is counted and the
        // check below returns.
        if (running && !measurePoint(writes, cells))
            return;
        // Example: rows 0 and 1 hold no writes and row 2 is measured. pointsHandled becomes 2 here
        // and pointDone raises it to 3, so the remaining count matches the list position.
        pointsHandled = quint64(r); // the handled count follows the list row, skipped rows included
        pointDone(timer.elapsed());
        if (!running || mustAbort())
            return;
    }
}
