/*
 * Base class for the bench test windows, holding the frame, the run toggle, the result table,
 * board and instrument exchanges and the per-chip rule cells. createFrame puts the tab pages above
 * the area from createResultArea in a splitter, and fitToRoom sizes them to the room ScreenFit
 * reports. A run is one call to runTest inside toggleRun, guarded by RunningTest and BusyScope. It
 * shares the runStop token with every batch of board frames (sendFrames) and instrument reads
 * (readQuantities), and checks mustAbort after each exchange. Visible updates queue through
 * showSoon and appendResultRow and appear in one queued flushDisplay, which toggleRun also calls
 * once the run returns.
 */
#include "benchtestdialog.h"

#include "benchreadings.h"
#include "busyscope.h"
#include "dbmanager.h"
#include "device.h"
#include "edititem.h"
#include "exportexceldialog.h"
#include "progressbutton.h"
#include "rowheader.h"
#include "runningtest.h"
#include "screenfit.h"
#include "serialmanager.h"
#include "testtablestore.h"
#include "uiprompter.h"
#include "wholescrollarea.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Tries and per-frame timeout for each board frame sent by sendFrames; the instrument queries use
// their own timeout in BenchReadings.
constexpr int kTries = 3;
constexpr int kTimeoutMs = 3000;
// Items whose option id is at least this take their number base from their first option row.
constexpr int kFormatOid = 0xF000;

} // namespace

// Only copies its arguments; every widget pointer stays null until createFrame and
// createResultArea build the widgets.
BenchTestDialog::BenchTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments,
                                 QWidget* parent)
    : QDialog(parent), chip(chip), instruments(instruments)
{
}

BenchTestDialog::~BenchTestDialog() = default;

// preferredSize starts at 768x400; an invalid size falls back to the layout's own hint.
QSize BenchTestDialog::sizeHint() const
{
    return preferredSize.isValid() ? preferredSize : QDialog::sizeHint();
}

// The lower area must be the splitter's second widget, because fitToRoom reads it as
// splitter->widget(1) to keep the result area whole.
void BenchTestDialog::createFrame(const QString& title, const std::function<QWidget*()>& createLowerArea)
{
    splitter = new QSplitter(Qt::Vertical, this);
    tabs = new QTabWidget(splitter);
    splitter->addWidget(tabs);
    splitter->addWidget(createLowerArea());
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle{background:#000}"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    screenFit = ScreenFit::keep(this);
    // ScreenFit reports the free screen area and the frame's margins; the room is stored so that
    // replaceTab can refit later with the same limit.
    connect(screenFit, &ScreenFit::fitting, this, [this](const QRect& freeArea, const QMargins& frame) {
        room = ScreenFit::roomFor(freeArea.size(), frame);
        fitToRoom();
    });
}

// Until ScreenFit has reported, room is empty and the tabs keep whatever minimum they had.
void BenchTestDialog::fitToRoom()
{
    if (room.isEmpty())
        return;
    // The window's least size with every page whole: the pages above the result area in the splitter.
    const QWidget* lower = splitter->widget(1);
    const QSize results = lower ? lower->minimumSizeHint() : QSize(0, 0);
    const QMargins margins = layout()->contentsMargins();
    const auto whole = [&](const QSize& pages) {
        return QSize(qMax(pages.width(), results.width()) + margins.left() + margins.right(),
                     pages.height() + splitter->handleWidth() + results.height() + margins.top() +
                         margins.bottom());
    };
    // Where the room is short, the pages give it up and scroll; the result area and its buttons stay
    // whole. A scroll bar one way takes room from the other. Otherwise the pages' own least size holds.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize pages = tabs->minimumSizeHint();
    bool down = false;
    bool across = false;
    // Repeats because a bar added for one direction can make the other direction too short; each
    // bar is added at most once, so the loop ends after at most three passes.
    for (bool added = true; added;) {
        added = false;
        const QSize need = whole(pages);
        if (!down && need.height() > room.height()) {
            down = added = true;
            pages.rwidth() += bar;
        }
        if (!across && need.width() > room.width()) {
            across = added = true;
            pages.rheight() += bar;
        }
    }
    // Worked case: room 800x600, pages 700x650, results 700x200, margins 10, handle 1, bar 17.
    // Height 871 > 600 adds the vertical bar, giving pages 717x650, and the width of 737 fits.
    // Over is (-63, 271), so least becomes 717x379.
    const QSize over = whole(pages) - room;
    // A direction with no bar gets 0, so the layout uses the pages' own minimum size hint there.
    // qMax(1, ...) keeps a scrolled minimum nonzero, so it cannot fall back to that hint.
    const QSize least(across ? qMax(1, pages.width() - over.width()) : (down ? pages.width() : 0),
                      down ? qMax(1, pages.height() - over.height()) : (across ? pages.height() : 0));
    tabs->setMinimumSize(least);
    // The new minimum is pushed through the layouts at once, so the window's minimum is up to date
    // before ScreenFit refits.
    splitter->updateGeometry();
    layout()->activate();
}

void BenchTestDialog::insertPage(int index, QWidget* page, const QString& title)
{
    // WholeScrollArea wraps the page so that a short room scrolls the page instead of squeezing
    // it.
    tabs->insertTab(index, new WholeScrollArea(page), title);
}

QWidget* BenchTestDialog::createResultArea(QWidget* belowTable)
{
    auto* box = new QGroupBox(this);
    // The model is parented to the box and shares its lifetime; a run clears it in toggleRun and
    // fills it through appendResultRow.
    model = new QStandardItemModel(box);
    resultView = createTableView(model, box);

    startBtn = new ProgressButton(tr("Start"), box);
    startBtn->setCursor(Qt::PointingHandCursor);
    configBtn = new QPushButton(tr("Config"), box);
    exportBtn = new QPushButton(tr("Export"), box);
    connect(startBtn, &QPushButton::clicked, this, &BenchTestDialog::onClickedStartBtn);
    connect(exportBtn, &QPushButton::clicked, this, &BenchTestDialog::onClickedExportBtn);

    auto* left = new QVBoxLayout;
    left->addWidget(resultView);
    if (belowTable)
        left->addWidget(belowTable);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startBtn);
    buttons->addWidget(configBtn);
    buttons->addWidget(exportBtn);
    auto* layout = new QHBoxLayout(box);
    layout->addLayout(left);
    layout->addLayout(buttons);
    return box;
}

QTableView* BenchTestDialog::createTableView(QStandardItemModel* rows, QWidget* parent)
{
    auto* view = new QTableView(parent);
    // RowHeader replaces the row header; the column header stays hidden until setResultHeader gets
    // a non-empty list.
    view->setVerticalHeader(new RowHeader(view));
    view->setModel(rows);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral("QHeaderView::section {background-color:rgb(240,240,240); "
                                         "border:solid; border-width:0px 1px 1px 0px; "
                                         "border-color:rgb(130,135,144);}"));
    header->setSectionsClickable(false);
    header->setVisible(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setMinimumHeight(100);
    return view;
}

QGroupBox* BenchTestDialog::createBorderlessBox(const QString& name)
{
    auto* box = new QGroupBox(this);
    box->setObjectName(name);
    // The "#name" selector applies the borderless style only to this box and not to group boxes
    // nested inside it.
    box->setStyleSheet(QStringLiteral("#%1{border:none}").arg(name));
    return box;
}

// removeTab does not delete the page, so the old scroll area is deleted explicitly, after its
// replacement is in place. The current index is saved first because removing a tab can move the
// selection.
void BenchTestDialog::replaceTab(int index, const QString& title, const std::function<QWidget*()>& createPage)
{
    const int shown = tabs->currentIndex();
    QWidget* old = tabs->widget(index);
    tabs->removeTab(index);
    insertPage(index, createPage(), title);
    delete old;
    tabs->setCurrentIndex(shown);
    // The window grows to show the new page whole, as far as its screen has room.
    fitToRoom();
    screenFit->refit();
}

void BenchTestDialog::setResultHeader(const QStringList& header)
{
    if (header.isEmpty()) {
        resultView->horizontalHeader()->setVisible(false);
        return;
    }
    resultView->horizontalHeader()->setVisible(true);
    model->setHorizontalHeaderLabels(header);
}

void BenchTestDialog::appendResultRow(const QStringList& cells)
{
    QList<QStandardItem*> items;
    for (const QString& text : cells)
        items.append(new QStandardItem(text));
    model->appendRow(items);
    // Scrolling at once would lay the table out on the run's path.
    rowsAdded = true;
    flushSoon();
}

// The output is flat: the header row, then every model row in order. Rows are gathered in batches
// of 1000 before being appended, so 2500 rows go in as 1000, 1000, then 500.
QList<QStringList> BenchTestDialog::resultRows() const
{
    QList<QStringList> rows;
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c)
        header.append(model->headerData(c, Qt::Horizontal).toString());
    rows.append(header);
    QList<QStringList> block;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        block.append(cells);
        if (block.size() == 1000) {
            rows.append(block);
            block.clear();
        }
    }
    rows.append(block);
    return rows;
}

void BenchTestDialog::onClickedExportBtn()
{
    // BusyScope marks the window busy, so a close during the export waits for this slot to return.
    BusyScope busy(this);
    auto* dialog = new ExportExcelDialog(this);
    if (dialog->exportExcel(resultRows(), QString(), QStringLiteral("Sheet1")) && !mustAbort())
        dialog->exec();
    // A window closed meanwhile leaves the dialog to its parent, whose export thread still reports to it.
    if (!mustAbort())
        delete dialog;
}

void BenchTestDialog::onClickedStartBtn()
{
    toggleRun();
}

// Only the ok flag is kept; applyPageConfig reads it after its request returns.
void BenchTestDialog::onSetBtnResult(int, bool ok)
{
    setResult = ok;
}

QList<QWidget*> BenchTestDialog::lockedWhileRunning() const
{
    return {tabs};
}

void BenchTestDialog::setIdle()
{
    // Re-enables everything a run locked. Only toggleRun calls it after the run has returned, so
    // Start comes back only then.
    running = false;
    for (QWidget* w : lockedWhileRunning())
        if (w)
            w->setEnabled(true);
    configBtn->setEnabled(true);
    exportBtn->setEnabled(true);
    startBtn->setEnabled(true);
    startBtn->setText(tr("Start"));
}

void BenchTestDialog::stopRun()
{
    running = false;
    startBtn->setText(tr("Start"));
    // Start stays disabled after Stop until the run notices `running` is false and returns through
    // toggleRun.
    startBtn->setEnabled(false);
    undoClickAnimation();
}

void BenchTestDialog::undoClickAnimation()
{
    // A click fills the ring at once (the button's own animation); the ring shows the run's share.
    startBtn->progressAnimation()->stop();
    startBtn->setProgress(progressShown);
}

void BenchTestDialog::toggleRun()
{
    if (running) {
        stopRun();
        return;
    }
    if (inRun || mustAbort())
        return; // a Start click inside a run that was already stopped: the run has not returned yet
    // Only one run at a time can hold the claim, registered under this window's title; a refusal
    // shows RunningTest's reason.
    if (!RunningTest::claim(this, windowTitle())) {
        // The window stays as it was.
        undoClickAnimation();
        warn(RunningTest::refusal());
        return;
    }
    running = true;
    for (QWidget* w : lockedWhileRunning())
        if (w)
            w->setEnabled(false);
    configBtn->setEnabled(false);
    exportBtn->setEnabled(false);
    startBtn->setText(tr("Stop"));
    showProgress(0);
    // The table is emptied and its header hidden; runTest sets its own header through
    // setResultHeader.
    model->clear();
    resultView->horizontalHeader()->setVisible(false);

    BusyScope busy(this);
    inRun = true;
    // Each run gets a fresh token, so a stop left over from an earlier close or run does not
    // cancel the new batches.
    runStop = StopToken();
    runTest();
    // Shows still queued when the run returns are applied now, before the window goes idle.
    flushDisplay();
    inRun = false;
    RunningTest::release(this);
    // Captured before setIdle, which clears `running`; false here means Stop or a close ended the
    // run, so the ring resets to 0.
    const bool stopped = !running;
    setIdle();
    if (stopped)
        showProgress(0);
}

bool BenchTestDialog::mustAbort() const
{
    return BusyScope::isClosing(this);
}

void BenchTestDialog::stopForClose()
{
    // The token is stopped first, so the device threads drop the batch in progress. Rejecting
    // visible child dialogs lets their nested exec loops return, and with them any slot waiting on
    // them.
    runStop.stop();
    if (running)
        stopRun();
    const QList<QDialog*> children = findChildren<QDialog*>();
    for (QDialog* child : children)
        if (child->isVisible())
            child->reject();
}

void BenchTestDialog::done(int result)
{
    // The first action runs at once; QDialog::done runs only when BusyScope sees no busy scope on
    // this window.
    BusyScope::closeWhenIdle(
        this, [this] { stopForClose(); }, [this, result] { QDialog::done(result); });
}

bool BenchTestDialog::applyPageConfig()
{
    if (mustAbort())
        return false;
    // setResult is cleared before the request, so a host that never answers reads as a refusal.
    setResult = false;
    requestPageConfig();
    return setResult && !mustAbort();
}

bool BenchTestDialog::enterIdle(const S_TestTable& idleRow)
{
    return runBoardSteps(BoardSteps().idle(idleRow));
}

bool BenchTestDialog::enterMeasureMode(const S_TestTable& modeRow, const QString& rxFailure,
                                       const QString& txFailure)
{
    return runBoardSteps(BoardSteps().measureMode(modeRow, rxFailure, txFailure));
}

bool BenchTestDialog::runBoardSteps(const BoardSteps& steps)
{
    const QVector<BoardSteps::Step>& list = steps.steps();
    int from = 0;
    // The loop runs one step past the end so that frames after the last wait are also sent.
    // Example: F1 F2 W F3 sends [0,2), waits, then sends [3,4) at i == 4.
    for (int i = 0; i <= list.size(); ++i) {
        if (i < list.size() && !list.at(i).isWait())
            continue;
        // Frames between two waits go to the link as one batch; consecutive waits give an empty
        // range, which passes.
        if (!sendFrames(list, from, i))
            return false;
        if (i < list.size())
            waitMs(list.at(i).waitMs);
        from = i + 1;
    }
    return true;
}

bool BenchTestDialog::sendFrames(const QVector<BoardSteps::Step>& steps, int from, int to)
{
    if (from >= to)
        return true;
    if (mustAbort())
        return false;
    QVector<TaviStep> frames;
    for (int i = from; i < to; ++i)
        frames.append(steps.at(i).frame);
    QVector<TaviPacket> answers;
    // The return value counts the frames accepted in order, so steps[from + accepted] is the first
    // one that failed.
    const int accepted =
        SerialManager::instance()->writeReadTaviEach(frames, answers, kTries, kTimeoutMs, runStop);
    if (accepted == frames.size())
        return true;
    // No warning during a close, because the failure then came from the stop token.
    if (!mustAbort())
        warn(steps.at(from + accepted).failure);
    return false;
}

namespace {

// Per Quantity, in enum order: the column format (the unit goes into %1) and the read-failure
// text.
struct QuantityFace
{
    const char* column;
    const char* readFailure;
};

const QuantityFace kQuantityFaces[] = {
    {"Freq(%1)",
     QT_TRANSLATE_NOOP("BenchTestDialog", "Read N9020A frequency is failed, please try again later!")},
    {"Power(%1)",
     QT_TRANSLATE_NOOP("BenchTestDialog", "Read N9020A power is failed, please try again later!")},
    {"I(%1)",
     QT_TRANSLATE_NOOP("BenchTestDialog", "Read Ammeter current is failed, please try again later!")},
};

} // namespace

QString BenchTestDialog::quantityColumn(Quantity quantity, const S_TestTable& unitRow)
{
    // The unit row's dataString fills %1, for example "Freq(MHz)".
    return QString::fromLatin1(kQuantityFaces[quantity].column).arg(unitRow.dataString);
}

bool BenchTestDialog::addQuantityColumns(const QMap<int, S_TestTable>& settings, const QuantityRows& rows,
                                         QStringList& header, bool startable)
{
    for (int q = 0; q < QuantityCount; ++q) {
        const S_TestTable unit = settings.value(rows[q]);
        if (unit.enable == 0)
            continue;
        header.append(quantityColumn(Quantity(q), unit));
        // After the first failed check, startable stays false and the remaining columns are still
        // added unchecked, so only one warning is shown.
        if (!startable)
            continue;
        if (q == Current)
            startable =
                checkDevice(instruments.ammeter, tr("Ammeter is not connect, please try again later!"));
        else
            startable =
                checkDevice(instruments.analyzer, tr("N9020A is not connect, please try again later!"));
    }
    return startable;
}

bool BenchTestDialog::readQuantities(const QMap<int, S_TestTable>& settings, const QuantityRows& rows,
                                     const std::function<void(Quantity, float)>& take)
{
    for (int q = 0; q < QuantityCount; ++q) {
        const S_TestTable unit = settings.value(rows[q]);
        if (unit.enable == 0)
            continue;
        if (mustAbort())
            return false;
        const S_TestTable powerUnit = settings.value(rows[Power]);
        // The combined read applies only when frequency is enabled together with power; with power
        // disabled, frequency goes through the single query below.
        if (q == Frequency && powerUnit.enable != 0) {
            // Both marker readings in one hand-over: the power query follows a frequency that is a
            // number, as it would in turn, and not a close meanwhile.
            float hz = 0;
            float dbm = 0;
            const int read = BenchReadings::peakFrequencyAndPower(hz, dbm, runStop);
            if (read == 0) {
                if (!mustAbort())
                    warn(tr(kQuantityFaces[Frequency].readFailure));
                return false;
            }
            // unit.data is the unit step passed to scaled: 2.4e9 Hz with step 2 becomes 2400 in
            // MHz.
            take(Frequency, BenchReadings::scaled(hz, unit.data));
            if (mustAbort())
                return false;
            // A result of 1 means the frequency was read and already handed to take, but the power
            // was not, so the row is left without its power.
            if (read == 1) {
                warn(tr(kQuantityFaces[Power].readFailure));
                return false;
            }
            take(Power, BenchReadings::scaled(dbm, powerUnit.data));
            // Skips Power, which this pass has already taken.
            ++q;
            continue;
        }
        float value = 0;
        const bool read = q == Frequency ? BenchReadings::peakFrequency(value)
                          : q == Power   ? BenchReadings::peakPower(value)
                                         : BenchReadings::current(value, runStop);
        if (!read) {
            if (!mustAbort())
                warn(tr(kQuantityFaces[q].readFailure));
            return false;
        }
        take(Quantity(q), BenchReadings::scaled(value, unit.data));
    }
    return !mustAbort();
}

QString BenchTestDialog::valueCell(float value)
{
    // Six significant digits: 2400.5 gives "2400.5" and 1234567 gives "1.23457e+06".
    return QString::number(double(value), 'g', 6);
}

void BenchTestDialog::showSoon(std::function<void()> show)
{
    pendingShows.append(std::move(show));
    flushSoon();
}

void BenchTestDialog::showProgress(int value)
{
    progressShown = value;
    startBtn->setProgress(value);
}

void BenchTestDialog::flushSoon()
{
    // At most one queued flush is pending; later requests join it.
    if (std::exchange(flushQueued, true))
        return;
    QMetaObject::invokeMethod(this, &BenchTestDialog::flushDisplay, Qt::QueuedConnection);
}

void BenchTestDialog::flushDisplay()
{
    // Cleared first, so a show that calls showSoon queues a new flush. Swapping out pendingShows
    // holds those new shows for that next flush.
    flushQueued = false;
    if (std::exchange(rowsAdded, false))
        resultView->scrollToBottom();
    for (const std::function<void()>& show : std::exchange(pendingShows, {}))
        show();
}

void BenchTestDialog::waitIfChecked(const S_TestTable& row)
{
    if (row.enable != 0)
        waitMs(row.data);
}

void BenchTestDialog::waitMs(int ms)
{
    // Nothing to wait for when ms is zero or negative, or when a close is under way.
    if (ms <= 0 || mustAbort())
        return;
    QEventLoop loop;
    // The timer is parented to the loop, so it cannot fire after the loop is gone. Other events,
    // including a Stop click or a close, are processed during the wait.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool BenchTestDialog::checkDevice(Device* device, const QString& text)
{
    // A null device counts as not connected and shows the warning.
    if (device && device->isConnected())
        return true;
    warn(text);
    return false;
}

void BenchTestDialog::warn(const QString& text)
{
    UiPrompter::instance()->warning(this, tr("Tips"), text, QMessageBox::Ok);
}

EditItem* BenchTestDialog::createRuleItem(int eid, const QString& name, const QString& defaultText, int base,
                                          const QStringList& options)
{
    auto* cell = new EditItem(eid, name, Qt::Vertical, this);
    cell->addItems(options);
    cell->setBase(base);
    // The default text is shown unless a stored row for this chip and eid exists.
    cell->setText(defaultText);
    S_TestTable stored;
    if (!TestTableStore::find(chip.cid, eid, stored))
        return cell;
    bool number = false;
    const double typed = stored.dataString.toDouble(&number);
    if (cell->count() > 0)
        cell->setValue(stored.data);
    else if (base == 16)
        cell->setText(storedHexText(stored.data));
    else if (number && typed != double(qint64(typed)))
        cell->setText(stored.dataString);
    else
        cell->setText(QString::number(stored.data));
    return cell;
}

QString BenchTestDialog::hexText(qint64 value)
{
    return QString::asprintf("0x%02llX", static_cast<unsigned long long>(value));
}

QString BenchTestDialog::storedHexText(qint64 value) const
{
    // With wideStoredHex off or values up to 0xFF this gives "0x1A"; with it on, 0x1A3 gives
    // "0x01A3".
    if (!wideStoredHex || value <= 0xFF)
        return hexText(value);
    return QString::asprintf("0x%04llX", static_cast<unsigned long long>(value));
}

QString BenchTestDialog::ruleValueText(float value, int base)
{
    if (base == 16)
        return QString::asprintf("0x%02X", uint(int(value)));
    return QString::number(value, 'g', 6);
}

void BenchTestDialog::saveRuleItem(EditItem* cell, int base)
{
    int data = 0;
    if (cell->count() > 0) {
        data = cell->currentIndex();
    } else {
        data = cell->toInt(base);
        bool number = false;
        const double typed = cell->text().toDouble(&number);
        // When toInt gives 0 for a decimal text such as "2.5", data becomes the truncated 2 while
        // the text keeps "2.5". The range check keeps the int conversion defined.
        if (data == 0 && base == 10 && number && qAbs(typed) < 2147483647.0)
            data = int(typed); // the text keeps the fraction
    }
    storeCell(cell, data);
}

void BenchTestDialog::storeCell(const EditItem* cell, int data)
{
    S_TestTable row;
    row.cid = chip.cid;
    row.eid = cell->eid();
    row.enable = 1;
    row.data = data;
    row.dataString = cell->text();
    TestTableStore::save(row);
}

bool BenchTestDialog::chipItemBase(int cid, int eid, int& base)
{
    QVector<S_ItemsTable> items;
    QVector<S_OptionTable> options;
    {
        // DbManager is scoped so the database handle is released before the base is worked out.
        DbManager db;
        db.findItemsTable(items, cid, -1, eid);
        if (!items.isEmpty() && items.first().oid >= kFormatOid)
            db.findOptionTable(options, items.first().oid);
    }
    if (items.isEmpty())
        return false;
    // Items below kFormatOid are base 10. Above it, the first option's value is the base, 10 when
    // the item has no options, and a value of 0 is passed on as 0.
    base = items.first().oid >= kFormatOid ? (options.isEmpty() ? 10 : options.first().value) : 10;
    return true;
}

int BenchTestDialog::rowBase(int cid, int eid)
{
    int base = 10;
    // A missing item or a format base of 0 both give 10.
    if (!chipItemBase(cid, eid, base) || base == 0)
        base = 10;
    return base;
}
