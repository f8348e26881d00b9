/*
 * Builds the communication-test window's tabs from the chip's kind and drives its three runs:
 * Transmitter, Receiver and RSSI Scan. startOrStop claims the test, locks the other tabs and calls
 * runStep, which wraps txStep, rxStep or rssiStep in a BusyScope. A step re-arms its tab's
 * single-shot timer as its last act, and onStepTimer calls runStep again. Stop goes through
 * haltRun, which clears the run flag, cancels the timer and marks idleOwed; runStep then sends the
 * idle request and restoreTab unlocks the tab. The items map ties each Eid to its EditItem and is
 * read by the setting checks and by the steps.
 */
#include "communicationdialog.h"

#include "busyscope.h"
#include "configmanager.h"
#include "edititem.h"
#include "linechart.h"
#include "regextextedit.h"
#include "runningtest.h"
#include "screenfit.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "uiprompter.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Hex digits only; the star also lets an empty text through.
const QString kHexPattern = QStringLiteral("^[0-9A-Fa-f]*$");
// The lines each run log keeps, dropping the oldest.
constexpr int kLogLines = 10000;
// The RSSI samples the chart keeps, dropping the oldest: one answer may bring tens of thousands.
constexpr int kRssiPoints = 20000;

// Keys of the items map and of item(eid). Each tab's items use their own keys.
enum Eid : int
{
    TxInterval = 0,
    TxSet = 1,
    RxInterval = 0x1001,
    RxSet = 0x1002,
    RssiGroupInterval = 0x2000,
    RssiGroups = 0x2001,
    RssiSet = 0x2002,
    StatusSet = 0x3000,
};

// The line as plain text: received bytes may look like markup.
void appendLine(QTextBrowser* log, const QString& line)
{
    // Whether the view was scrolled to the end is read before the insert, so the view only follows
    // new lines when the user had not scrolled up.
    QScrollBar* bar = log->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    // Starts a new block only after existing text, so the first line does not sit below an empty
    // block.
    if (!log->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    if (atBottom)
        bar->setValue(bar->maximum());
}

QString timeStamp()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// The text up to the first zero byte, read as UTF-8.
QString logText(const QByteArray& data)
{
    // With no zero byte the whole array is used. For example, the bytes "AB", 0, "CD" give "AB".
    const int end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}

} // namespace

CommunicationDialog::CommunicationDialog(const S_ChipsTable& chip, QWidget* parent) : QDialog(parent)
{
    // One single-shot timer per run. The lambda captures the run's index and converts it back to
    // Run.
    for (int run = 0; run < RunCount; ++run) {
        stepTimers[run] = new QTimer(this);
        stepTimers[run]->setSingleShot(true);
        connect(stepTimers[run], &QTimer::timeout, this, [this, run] { onStepTimer(Run(run)); });
    }

    tabs = new QTabWidget;
    // A kind outside the three gets no run tab. The Status tab depends only on the configuration
    // flag.
    switch (chip.kind) {
    case Transmitter:
        tabs->addTab(createTransmitterTab(), tr("Transmitter"));
        break;
    case Receiver:
        tabs->addTab(createReceiverTab(), tr("Receiver"));
        tabs->addTab(createRssiTab(), tr("RSSI Scan"));
        break;
    case Transceiver:
        tabs->addTab(createTransmitterTab(), tr("Transmitter"));
        tabs->addTab(createReceiverTab(), tr("Receiver"));
        tabs->addTab(createRssiTab(), tr("RSSI Scan"));
        break;
    default:
        break;
    }
    if (ConfigManager::instance()->config().communication)
        tabs->addTab(createStatusTab(), tr("Status"));

    auto* layout = new QVBoxLayout;
    layout->addWidget(tabs);
    setLayout(layout);

    setWindowIcon(QIcon(QStringLiteral(":/images/zavix.png")));
    setWindowTitle(tr("Communication Test"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ScreenFit::keep(this);
}

CommunicationDialog::~CommunicationDialog()
{
    // The test claim is released so another window can start a run.
    RunningTest::release(this);
    txRunning = false;
    rxRunning = false;
    rssiRunning = false;
}

QSize CommunicationDialog::sizeHint() const
{
    return QSize(800, 576);
}

EditItem* CommunicationDialog::addOptionItem(int eid, const QString& name, int orientation)
{
    // Option items start checked, so by default a run first applies the page configuration.
    auto* item = new EditItem(eid, name, QStringList{tr("Start Once Set")}, orientation);
    item->setCheckable(true);
    item->setChecked(true);
    items.insert(eid, item);
    return item;
}

EditItem* CommunicationDialog::addValueItem(int eid, const QString& name, const QString& unit,
                                            const QString& value, int orientation)
{
    auto* item = new EditItem(eid, name, unit, orientation);
    item->setText(value);
    items.insert(eid, item);
    return item;
}

QTextBrowser* CommunicationDialog::createLog(QWidget* parent)
{
    auto* log = new QTextBrowser(parent);
    log->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack; exec blocks until an action is chosen or the menu is dismissed.
    connect(log, &QWidget::customContextMenuRequested, log, [log] {
        QMenu menu;
        menu.addAction(tr("Clear"), log, &QTextBrowser::clear);
        menu.exec(QCursor::pos());
    });
    return log;
}

QWidget* CommunicationDialog::createStatusTab()
{
    auto* page = new QGroupBox;
    page->setStyleSheet(QStringLiteral("QGroupBox{border:none}"));
    statusLogView = createLog(page);

    auto* column = new QVBoxLayout;
    column->addWidget(addOptionItem(StatusSet, tr(" ZAVIX Set  "), Qt::Horizontal));
    column->addStretch();
    struct ModeButton
    {
        const char* text;
        quint8 mode;
    };
    using namespace TaviProtocol;
    // QT_TR_NOOP only marks the texts for translation. tr(entry.text) below translates them when
    // the buttons are made.
    const ModeButton buttons[] = {
        {QT_TR_NOOP("ShutDown"), WorkMode::ShutDown},
        {QT_TR_NOOP("RST"), WorkMode::Reset},
        {QT_TR_NOOP("Sleep"), WorkMode::Sleep},
        {QT_TR_NOOP("IDLE"), WorkMode::Idle},
        {QT_TR_NOOP("PLL(TX)"), WorkMode::PllTx},
        {QT_TR_NOOP("PLL(RX)"), WorkMode::PllRx},
        {QT_TR_NOOP("Tx Carrier"), WorkMode::TxCarrier},
        {QT_TR_NOOP("Tx Modulation"), WorkMode::TxModulation},
        {QT_TR_NOOP("Rx"), WorkMode::Rx},
        {QT_TR_NOOP("WOR"), WorkMode::Wor},
    };
    for (const ModeButton& entry : buttons) {
        auto* button = new QPushButton(tr(entry.text), page);
        button->setFixedSize(230, 36);
        // The mode is copied into a local so the lambda captures it by value.
        const quint8 mode = entry.mode;
        connect(button, &QPushButton::clicked, this, [this, button, mode] { setWorkMode(button, mode); });
        column->addWidget(button);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(statusLogView);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 10);
    row->addLayout(column, 1);
    page->setLayout(row);
    return page;
}

QWidget* CommunicationDialog::runPage(QWidget* left, const QList<QWidget*>& column, QPushButton* start)
{
    auto* page = new QGroupBox;
    page->setStyleSheet(QStringLiteral("QGroupBox{border:none}"));
    // Reparents the log or chart and the Start button to the page, which then owns them.
    left->setParent(page);
    start->setParent(page);
    start->setFixedSize(140, 40);
    auto* controls = new QVBoxLayout;
    for (QWidget* w : column)
        controls->addWidget(w);
    controls->addStretch();
    auto* foot = new QHBoxLayout;
    foot->addWidget(start);
    controls->addLayout(foot);
    auto* row = new QHBoxLayout;
    row->addWidget(left, 6);
    row->addLayout(controls, 2);
    auto* outer = new QVBoxLayout(page);
    outer->addLayout(row);
    return page;
}

QWidget* CommunicationDialog::createTransmitterTab()
{
    // Made without a parent; runPage reparents it to the tab's page.
    txLog = createLog(nullptr);
    txLog->document()->setMaximumBlockCount(kLogLines);

    auto* format = new QGroupBox;
    txHexRadio = new QRadioButton(tr("Hex"), format);
    txTextRadio = new QRadioButton(tr("Text"), format);
    txHexRadio->setChecked(true);
    // lastTxRadio records the format now shown, so clicking the radio that is already checked does
    // not convert the data again.
    lastTxRadio = txHexRadio;
    auto* radios = new QHBoxLayout(format);
    radios->setSpacing(5);
    radios->addWidget(txHexRadio);
    radios->addWidget(txTextRadio);
    radios->addStretch();
    connect(txHexRadio, &QRadioButton::clicked, this, &CommunicationDialog::onTxRadioChanged);
    connect(txTextRadio, &QRadioButton::clicked, this, &CommunicationDialog::onTxRadioChanged);

    // The sample data is hex, matching the Hex radio that starts checked.
    txData = new RegexTextEdit(QStringLiteral("0A30313233343536373839"));
    txData->setPattern(kHexPattern);
    txData->setMinimumWidth(300);
    txData->setMaximumWidth(500);

    txAutoBox = new QCheckBox(tr("Tx Data [ Auto Enable ]"));
    txAutoBox->setToolTip(tr("使能自动发射，不与上位机通信"));
    txCarrierBox = new QCheckBox(tr("Tx Carrier"));
    txCarrierBox->setToolTip(tr("退出载波模式需要重新配置"));
    connect(txCarrierBox, &QCheckBox::clicked, this, &CommunicationDialog::onTxCarrierCheckBox);

    txStartBtn = new QPushButton(tr("Start"));
    connect(txStartBtn, &QPushButton::clicked, this, &CommunicationDialog::onClickedTxStartBtn);

    QWidget* set = addOptionItem(TxSet, tr(" ZAVIX Set  "), Qt::Horizontal);
    QWidget* interval =
        addValueItem(TxInterval, tr("Interval Time "), tr("ms"), QStringLiteral("1000"), Qt::Horizontal);
    return runPage(txLog, {format, txData, set, interval, txAutoBox, txCarrierBox}, txStartBtn);
}

QWidget* CommunicationDialog::createReceiverTab()
{
    rxLog = createLog(nullptr);
    rxLog->document()->setMaximumBlockCount(kLogLines);

    auto* format = new QGroupBox;
    format->setMinimumWidth(300);
    format->setMaximumWidth(500);
    rxHexRadio = new QRadioButton(tr("Hex"), format);
    rxTextRadio = new QRadioButton(tr("Text"), format);
    rxHexRadio->setChecked(true);
    auto* radios = new QHBoxLayout(format);
    radios->setSpacing(5);
    radios->addWidget(rxHexRadio);
    radios->addWidget(rxTextRadio);
    radios->addStretch();

    rxStartBtn = new QPushButton(tr("Start"));
    connect(rxStartBtn, &QPushButton::clicked, this, &CommunicationDialog::onClickedRxStartBtn);

    QWidget* set = addOptionItem(RxSet, tr(" ZAVIX Set  "), Qt::Horizontal);
    QWidget* interval =
        addValueItem(RxInterval, tr("Interval Time "), tr("ms"), QStringLiteral("300"), Qt::Horizontal);
    return runPage(rxLog, {format, set, interval}, rxStartBtn);
}

QWidget* CommunicationDialog::createRssiTab()
{
    rssiChart = new LineChart;
    rssiChart->setXLabel(tr("Time(s)"));
    rssiChart->setYLabel(tr("RSSI(dbm)"));
    rssiChart->setXRange(0, 10);
    rssiChart->setYRange(-120, -80);
    rssiChart->setPointLimit(kRssiPoints);

    rssiStartBtn = new QPushButton(tr("Start"));
    connect(rssiStartBtn, &QPushButton::clicked, this, &CommunicationDialog::onClickedRssiStartBtn);

    QWidget* set = addOptionItem(RssiSet, tr(" ZAVIX Set  "), Qt::Horizontal);
    QWidget* interval = addValueItem(RssiGroupInterval, tr("Group Interval Time"), tr("ms"),
                                     QStringLiteral("100"), Qt::Vertical);
    QWidget* groups =
        addValueItem(RssiGroups, tr("Group Number"), QString(), QStringLiteral("1"), Qt::Vertical);
    return runPage(rssiChart, {set, interval, groups}, rssiStartBtn);
}

// ---- Status tab -------------------------------------------------------------------------------

void CommunicationDialog::setWorkMode(QObject* button, quint8 mode)
{
    // A click while another exchange is running or the window is closing does nothing.
    if (BusyScope::isBusy(this) || BusyScope::isClosing(this))
        return;
    BusyScope scope(this);
    setEnabled(false);
    workModeOk = true;
    // When Set is checked, a failed configuration handshake skips the mode request.
    // applyPageConfig has already warned.
    if (items.value(StatusSet)->isChecked() && !applyPageConfig())
        workModeOk = false;
    if (workModeOk) {
        auto* pressed = qobject_cast<QPushButton*>(button);
        const QString text = pressed ? pressed->text() : QString();
        // The log line uses the pressed button's text and adds "[Failed]" when the link refuses
        // the request.
        TaviItemList request = TaviProtocol::workModeItems(mode);
        if (SerialManager::instance()->setItems(request))
            appendModeLog(text);
        else
            appendModeLog(QStringLiteral("%1 [Failed]").arg(text));
    }
    setEnabled(true);
}

void CommunicationDialog::appendModeLog(const QString& text)
{
    appendLine(statusLogView, QStringLiteral("[") + timeStamp() + QStringLiteral("] into -> ") + text);
}

void CommunicationDialog::appendSendLog(const QByteArray& data)
{
    appendLine(txLog, QStringLiteral("[") + timeStamp() + QStringLiteral("]Send->") + logText(data));
}

void CommunicationDialog::appendRecvLog(const QByteArray& data)
{
    appendLine(rxLog, QStringLiteral("[") + timeStamp() + QStringLiteral("]Recv->") + logText(data));
}

void CommunicationDialog::setOtherTabsEnabled(bool enabled)
{
    // With fewer than two tabs there is no other tab to lock.
    if (tabs->count() < 2)
        return;
    // Every tab except the current one, which holds the running test.
    for (int i = 0; i < tabs->count(); ++i)
        if (i != tabs->currentIndex())
            tabs->setTabEnabled(i, enabled);
}

void CommunicationDialog::onClickedSetBtnResult(int, bool ok)
{
    setResult = ok;
}

bool CommunicationDialog::applyPageConfig()
{
    // setResult is reset first. It turns true only if onClickedSetBtnResult(…, true) runs before
    // the emit returns, as with a direct connection. Otherwise the warning is shown and false is
    // returned.
    setResult = false;
    emit setBtnClicked();
    if (!setResult)
        warn(tr("ZAVIX Confg Set Data is failed"));
    return setResult;
}

void CommunicationDialog::warn(const QString& text)
{
    UiPrompter::instance()->warning(this, tr("Tips"), text, QMessageBox::Ok);
}

// ---- Transmitter format -----------------------------------------------------------------------

QString CommunicationDialog::hexFromText(const QString& text)
{
    QString hex;
    hex.reserve(text.size() * 2);
    // For example, "Aé" gives "41E9", and a character above 0xFF gives "00".
    for (const QChar c : text)
        hex += c.unicode() <= 0xFF ? QString::asprintf("%02X", c.unicode()) : QStringLiteral("00");
    return hex;
}

QString CommunicationDialog::textFromHex(const QString& hex)
{
    // For example, "41420043" gives the bytes 0x41 0x42 0x00 0x43, which read as "AB".
    return logText(QByteArray::fromHex(hex.toLatin1()));
}

QByteArray CommunicationDialog::hexPairs(const QByteArray& data)
{
    // For example, the bytes 0x0a 0x31 give "0A 31".
    return data.toHex(' ').toUpper();
}

void CommunicationDialog::onTxRadioChanged()
{
    // The sender is the clicked radio. A repeat click on the checked one returns here.
    auto* radio = qobject_cast<QRadioButton*>(sender());
    if (radio == lastTxRadio)
        return;
    lastTxRadio = radio;
    if (txHexRadio->isChecked()) {
        // Hex conversion writes the new text before setting the pattern; Text conversion clears
        // the pattern before writing.
        txData->setPlainText(hexFromText(txData->toPlainText()));
        txData->setPattern(kHexPattern);
    } else if (txTextRadio->isChecked()) {
        txData->setPattern(QString());
        txData->setPlainText(textFromHex(txData->toPlainText()));
    }
}

void CommunicationDialog::onTxCarrierCheckBox(bool checked)
{
    // Carrier mode uses no data, format or interval. The Set option stays usable.
    txHexRadio->setEnabled(!checked);
    txTextRadio->setEnabled(!checked);
    txData->setEnabled(!checked);
    txAutoBox->setEnabled(!checked);
    items.value(TxInterval)->setEnabled(!checked);
}

// ---- Runs -------------------------------------------------------------------------------------

void CommunicationDialog::onClickedTxStartBtn()
{
    startOrStop(TxRun);
}

void CommunicationDialog::onClickedRxStartBtn()
{
    startOrStop(RxRun);
}

void CommunicationDialog::onClickedRssiStartBtn()
{
    startOrStop(RssiRun);
}

// Returns a reference so callers can set the flag. RssiRun, and any other value, map to
// rssiRunning.
bool& CommunicationDialog::runFlag(Run run)
{
    switch (run) {
    case TxRun:
        return txRunning;
    case RxRun:
        return rxRunning;
    default:
        return rssiRunning;
    }
}

QPushButton* CommunicationDialog::startButton(Run run) const
{
    switch (run) {
    case TxRun:
        return txStartBtn;
    case RxRun:
        return rxStartBtn;
    default:
        return rssiStartBtn;
    }
}

bool CommunicationDialog::checkRunSettings(Run run)
{
    // The carrier mode uses no interval.
    const int eid = run == TxRun ? (txCarrierBox->isChecked() ? -1 : TxInterval)
                                 : (run == RxRun ? RxInterval : RssiGroupInterval);
    // Carrier mode gives -1, which is not in the map, so value() yields nullptr and the interval
    // check is skipped.
    EditItem* interval = items.value(eid);
    if (interval && interval->toInt() < 0) {
        warn(tr("%1 must not be negative, please try again later!").arg(interval->name().trimmed()));
        return false;
    }
    // The group number must be positive because rssiStep divides the interval by it.
    if (run == RssiRun && items.value(RssiGroups)->toInt() <= 0) {
        warn(tr("Group Number must be greater than 0, please try again later!"));
        return false;
    }
    return true;
}

void CommunicationDialog::setRunControlsEnabled(Run run, bool enabled)
{
    switch (run) {
    case TxRun:
        txCarrierBox->setEnabled(enabled);
        items.value(TxSet)->setEnabled(enabled);
        // When enabling with Tx Carrier checked, the data controls stay disabled, as
        // onTxCarrierCheckBox left them.
        if (!enabled || !txCarrierBox->isChecked()) {
            txHexRadio->setEnabled(enabled);
            txTextRadio->setEnabled(enabled);
            txAutoBox->setEnabled(enabled);
            txData->setEnabled(enabled);
            items.value(TxInterval)->setEnabled(enabled);
        }
        break;
    case RxRun:
        rxHexRadio->setEnabled(enabled);
        rxTextRadio->setEnabled(enabled);
        items.value(RxInterval)->setEnabled(enabled);
        items.value(RxSet)->setEnabled(enabled);
        break;
    default:
        items.value(RssiGroupInterval)->setEnabled(enabled);
        items.value(RssiGroups)->setEnabled(enabled);
        items.value(RssiSet)->setEnabled(enabled);
        break;
    }
}

void CommunicationDialog::startOrStop(Run run)
{
    // A reference: setting it here sets the run's own flag.
    bool& running = runFlag(run);
    QPushButton* button = startButton(run);
    if (!running) {
        // Also a click while a close sends the idle request it owes.
        if (BusyScope::isBusy(this) || BusyScope::isClosing(this))
            return;
        if (!checkRunSettings(run))
            return;
        // Fails when another window holds the test. Nothing has changed yet, so a plain return is
        // enough.
        if (!RunningTest::claim(this, windowTitle())) {
            warn(RunningTest::refusal());
            return;
        }
        // One flag serves all runs, because the other tabs are locked while a run is on.
        firstStep = true;
        running = true;
        if (run == RssiRun) {
            // The RSSI time axis restarts at 0 on an empty chart.
            rssiTime = 0.0f;
            rssiChart->clear();
        }
        button->setText(tr("Stop"));
        setOtherTabsEnabled(false);
        setRunControlsEnabled(run, false);
        runStep(run);
        return;
    }
    // Stop: only the board-free part happens now.
    haltRun(run);
    // A step waiting for the board sends the idle mode when it has returned.
    if (BusyScope::isBusy(this))
        return;
    // With the flag cleared, this step sends the idle request and restoreTab unlocks the tab.
    runStep(run);
}

void CommunicationDialog::haltRun(Run run)
{
    runFlag(run) = false;
    stepTimers[run]->stop();
    // The idle request is owed until runStep or the step itself sends it.
    idleOwed[run] = true;
    QPushButton* button = startButton(run);
    // The button stays disabled until restoreTab, so Stop cannot be pressed twice.
    button->setText(run == TxRun ? tr("Stoping....") : tr("Stoping ..."));
    button->setEnabled(false);
}

void CommunicationDialog::restoreTab(Run run)
{
    RunningTest::release(this);
    QPushButton* button = startButton(run);
    button->setText(tr("Start"));
    button->setEnabled(true);
    setOtherTabsEnabled(true);
    setRunControlsEnabled(run, true);
}

void CommunicationDialog::runStep(Run run)
{
    // The scope marks the window busy for the whole step, which is what isBusy checks in
    // startOrStop and setWorkMode.
    BusyScope scope(this);
    switch (run) {
    case TxRun:
        txStep();
        break;
    case RxRun:
        rxStep();
        break;
    default:
        rssiStep();
        break;
    }
    // A Stop handled while the step waited on the board set idleOwed. The idle request goes out
    // now that the step has returned.
    if (idleOwed[run])
        sendIdle(run);
    // The flag is false after a Stop, a close or a failed exchange, and each of these unlocks the
    // tab.
    if (!runFlag(run))
        restoreTab(run);
}

void CommunicationDialog::onStepTimer(Run run)
{
    // Stop and close cancel the timer, and a step schedules its successor only as its last act, so
    // no other step of this window is on the stack here.
    if (runFlag(run))
        runStep(run);
}

void CommunicationDialog::sendIdle(Run run)
{
    // Cleared first, so runStep does not send a second idle request after a step that called this.
    idleOwed[run] = false;
    TaviItemList request = TaviProtocol::workModeItems(TaviProtocol::WorkMode::Idle);
    const bool ok = SerialManager::instance()->setItems(request);
    const QByteArray text = ok ? QByteArrayLiteral("IDLE") : QByteArrayLiteral("IDLE [Failed]");
    // The RSSI run keeps no text log, so its idle request is not logged.
    if (run == TxRun)
        appendSendLog(text);
    else if (run == RxRun)
        appendRecvLog(text);
}

void CommunicationDialog::txStep()
{
    if (!txRunning) {
        sendIdle(TxRun);
        return;
    }
    // The configuration is applied only on a run's first step, never on its repeats.
    if (firstStep) {
        firstStep = false;
        if (items.value(TxSet)->isChecked()) {
            if (!applyPageConfig())
                txRunning = false;
            if (!txRunning) {
                sendIdle(TxRun);
                return;
            }
        }
    }

    SerialManager* link = SerialManager::instance();
    // A single request with no timer. The run stays on until Stop, which sends the idle request.
    if (txCarrierBox->isChecked()) {
        // The chip stays in carrier mode until Stop.
        TaviItemList request = TaviProtocol::workModeItems(TaviProtocol::WorkMode::TxCarrier);
        if (link->setItems(request)) {
            appendSendLog("TX Carrier");
        } else {
            txRunning = false;
            appendSendLog("TX Carrier [Failed]");
        }
        return;
    }

    const bool hex = txHexRadio->isChecked();
    QString text = txData->toPlainText();
    QByteArray data;
    // Hex: blanks and newlines are removed before decoding, so "0A 31" gives the bytes 0x0A 0x31.
    // Text: local 8-bit encoding.
    if (hex)
        data = QByteArray::fromHex(text.remove(QRegularExpression(QStringLiteral("\\s"))).toLatin1());
    else
        data = text.toLocal8Bit();
    const bool autoTransmit = txAutoBox->isChecked();
    // A negative interval is clamped to 0 here and when the timer is re-armed.
    TaviItemList request = TaviProtocol::transmitDataItems(
        data, autoTransmit, uint(std::max(0, items.value(TxInterval)->toInt())));
    if (link->setItems(request)) {
        // The log shows hex pairs in Hex mode; in Text mode it shows the bytes up to the first
        // zero.
        appendSendLog(hex ? hexPairs(data) : data);
    } else {
        txRunning = false;
        appendSendLog("[Failed]");
    }
    // With automatic transmission the chip repeats the frame by itself.
    if (txRunning && !autoTransmit)
        stepTimers[TxRun]->start(std::max(0, items.value(TxInterval)->toInt()));
}

void CommunicationDialog::rxStep()
{
    if (!rxRunning) {
        sendIdle(RxRun);
        return;
    }
    SerialManager* link = SerialManager::instance();
    // The first step applies the configuration, then puts the chip into Receive before the first
    // poll.
    if (firstStep) {
        firstStep = false;
        if (items.value(RxSet)->isChecked() && !applyPageConfig())
            rxRunning = false;
        if (!rxRunning)
            return;
        TaviItemList request = TaviProtocol::workModeItems(TaviProtocol::WorkMode::Receive);
        if (!link->setItems(request)) {
            rxRunning = false;
            appendRecvLog("Rx [Failed]");
            return;
        }
        appendRecvLog("Rx");
        // A Stop handled while setItems waited on the board clears rxRunning.
        if (!rxRunning)
            return;
    }

    // A failed poll is not the end of the run: the next one may get through.
    TaviItemList query = TaviProtocol::receivedDataQuery();
    if (link->getItems(query)) {
        // Only the Data item's bytes are logged, in the Receiver's Hex or Text format.
        const QByteArray data = query.itemData(TaviProtocol::Oid::Data);
        appendRecvLog(rxHexRadio->isChecked() ? hexPairs(data) : data);
    }
    // Checked again because a Stop can arrive during the poll.
    if (rxRunning)
        stepTimers[RxRun]->start(std::max(0, items.value(RxInterval)->toInt()));
}

void CommunicationDialog::rssiStep()
{
    SerialManager* link = SerialManager::instance();
    if (!rssiRunning) {
        // The RSSI run ends with the idle request, unlogged and with its result ignored.
        idleOwed[RssiRun] = false;
        TaviItemList request = TaviProtocol::workModeItems(TaviProtocol::WorkMode::Idle);
        link->setItems(request);
        return;
    }
    // Read on every step. The controls are disabled while the run is on, so the values stay the
    // same.
    const int groups = items.value(RssiGroups)->toInt();
    const int interval = items.value(RssiGroupInterval)->toInt();
    if (firstStep) {
        firstStep = false;
        if (items.value(RssiSet)->isChecked() && !applyPageConfig())
            rssiRunning = false;
        if (rssiRunning) {
            // The scan is configured once, with the group number and group interval.
            TaviItemList request = TaviProtocol::rssiScanItems(uint(groups), uint(interval));
            if (!link->setItems(request)) {
                rssiRunning = false;
                warn(tr("Chips into Rx is failed"));
            }
        }
        if (!rssiRunning)
            return;
    }

    TaviItemList query = TaviProtocol::rssiSamplesQuery();
    // Started before the poll, so the wait below subtracts the time the exchange took.
    rssiPolled.start();
    if (link->getItems(query)) {
        // Seconds per sample. For example, 100 ms and 1 group give 0.1 s; 100 ms and 4 groups give
        // 0.025 s.
        const float step = float(interval) / float(groups) / 1000.0f;
        const QByteArray samples = query.itemData(TaviProtocol::Oid::RssiSamples);
        QVector<double> times;
        QVector<double> levels;
        times.reserve(samples.size());
        levels.reserve(samples.size());
        for (const char sample : samples) {
            rssiTime += step;
            times.append(rssiTime);
            // Each byte is read unsigned and halved downward. For example, 200 gives -100.
            levels.append(-0.5 * quint8(sample));
        }
        rssiChart->addData(times, levels);
    } else if (rssiRunning) {
        rssiRunning = false;
        warn(tr("Read rssi data is failed"));
    }
    // The next poll one group interval after this one was sent, however fast the board answered.
    if (rssiRunning)
        stepTimers[RssiRun]->start(int(std::max<qint64>(interval - rssiPolled.elapsed(), 0)));
}

// ---- Closing ----------------------------------------------------------------------------------

void CommunicationDialog::done(int result)
{
    // The first lambda stops the runs. The second runs once no step is busy and finishes the
    // close.
    BusyScope::closeWhenIdle(
        this,
        [this] {
            // Each running run is halted as by Stop, so it owes its idle request.
            for (int run = 0; run < RunCount; ++run)
                if (runFlag(Run(run)))
                    haltRun(Run(run));
        },
        [this, result] {
            // No step was waiting for the board to send the idle mode a stopped run owes: it goes
            // now, and the window announces its close once that request is over.
            for (int run = 0; run < RunCount; ++run)
                if (idleOwed[run])
                    runStep(Run(run));
            // Reached only after the owed idle requests have been sent.
            QDialog::done(result);
        });
}
