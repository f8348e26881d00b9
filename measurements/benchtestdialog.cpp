#include "benchtestdialog.h"

#include "device.h"
#include "edititem.h"
#include "exportexceldialog.h"
#include "progressbutton.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "testtablestore.h"
#include "uiprompter.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTries = 3;
constexpr int kTimeoutMs = 3000;

} // namespace

BenchTestDialog::BenchTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments, QWidget* parent)
    : QDialog(parent), chip(chip), instruments(instruments)
{
}

BenchTestDialog::~BenchTestDialog() = default;

QWidget* BenchTestDialog::createResultArea(QWidget* belowTable)
{
    auto* box = new QGroupBox(this);
    model = new QStandardItemModel(box);
    resultView = new QTableView(box);
    resultView->setModel(model);
    QHeaderView* header = resultView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral(
        "QHeaderView::section {background-color:rgb(240,240,240); border:solid; border-width:0px 1px 1px 0px; "
        "border-color:rgb(130,135,144);}"));
    header->setSectionsClickable(false);
    header->setVisible(false);
    resultView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultView->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultView->setSelectionMode(QAbstractItemView::SingleSelection);
    resultView->setMinimumHeight(100);

    startBtn = new ProgressButton(tr("Start"), box);
    startBtn->setCursor(Qt::PointingHandCursor);
    configBtn = new QPushButton(tr("Config"), box);
    exportBtn = new QPushButton(tr("Export"), box);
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
    resultView->scrollToBottom();
}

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
    BusyGuard busy(this);
    auto* dialog = new ExportExcelDialog(this);
    if (dialog->exportExcel(resultRows(), QString(), QStringLiteral("Sheet1")) && !closing)
        dialog->exec();
    // A window closed meanwhile leaves the dialog to its parent, whose export thread still reports to it.
    if (!closing)
        delete dialog;
}

BenchTestDialog::BusyGuard::BusyGuard(BenchTestDialog* window) : window(window)
{
    ++window->busy;
}

BenchTestDialog::BusyGuard::~BusyGuard()
{
    --window->busy;
    window->closeWhenIdle();
}

void BenchTestDialog::closeWhenIdle()
{
    if (closing && busy == 0 && !inRun)
        close();
}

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
    running = false;
    for (QWidget* w : lockedWhileRunning())
        if (w)
            w->setEnabled(true);
    configBtn->setEnabled(true);
    exportBtn->setEnabled(true);
    startBtn->setText(tr("Start"));
}

void BenchTestDialog::toggleRun()
{
    if (running) {
        setIdle();
        return;
    }
    if (inRun || closing)
        return; // a Start click inside a run that was already stopped: the run has not returned yet
    running = true;
    for (QWidget* w : lockedWhileRunning())
        if (w)
            w->setEnabled(false);
    configBtn->setEnabled(false);
    exportBtn->setEnabled(false);
    startBtn->setText(tr("Stop"));
    startBtn->setProgress(0);
    model->clear();
    resultView->horizontalHeader()->setVisible(false);

    inRun = true;
    runTest();
    inRun = false;
    if (running)
        setIdle();
    else
        startBtn->setProgress(0);
    closeWhenIdle();
}

void BenchTestDialog::closeEvent(QCloseEvent* event)
{
    if (inRun || busy > 0) {
        // A run or a modal child is still on the stack: stop it, and close when it has returned.
        closing = true;
        if (running)
            setIdle();
        const QList<QDialog*> children = findChildren<QDialog*>();
        for (QDialog* child : children)
            if (child->isVisible())
                child->reject();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool BenchTestDialog::applyPageConfig()
{
    if (closing)
        return false;
    setResult = false;
    requestPageConfig();
    return setResult && !closing;
}

bool BenchTestDialog::setWorkMode(uint mode)
{
    if (closing)
        return false;
    TaviPacket response;
    if (!SerialManager::instance()->writeReadTavi(TaviProtocol::workModeRequest(mode), response, kTries,
                                                  kTimeoutMs))
        return false;
    const TaviItemList items = response.items();
    for (int i = 0; i < items.size(); ++i) {
        const TaviItem item = items.at(i);
        if (item.oid == TaviProtocol::Oid::WorkMode && item.reply != TaviProtocol::Result::Ok)
            return false;
    }
    return true;
}

void BenchTestDialog::waitIfChecked(const S_TestTable& row)
{
    if (row.enable == 0 || row.data <= 0 || closing)
        return;
    QEventLoop loop;
    QTimer::singleShot(row.data, &loop, &QEventLoop::quit);
    loop.exec();
}

bool BenchTestDialog::checkDevice(Device* device, const QString& text)
{
    if (device && device->isConnected())
        return true;
    warn(text);
    return false;
}

void BenchTestDialog::warn(const QString& text)
{
    UiPrompter::instance()->warning(this, tr("Tips"), text, QMessageBox::Ok);
}

EditItem* BenchTestDialog::createRuleItem(int eid, const QString& name, const QString& defaultText, int base)
{
    auto* cell = new EditItem(eid, name, Qt::Vertical, this);
    cell->setBase(base);
    S_TestTable stored;
    if (TestTableStore::find(chip.cid, eid, stored))
        cell->setText(base == 16 ? hexText(stored.data) : QString::number(stored.data));
    else
        cell->setText(defaultText);
    return cell;
}

QString BenchTestDialog::hexText(qint64 value)
{
    return QString::asprintf("0x%02llX", static_cast<unsigned long long>(value));
}

void BenchTestDialog::saveRuleItem(EditItem* cell, int base)
{
    S_TestTable row;
    row.cid = chip.cid;
    row.eid = cell->eid();
    row.enable = 1;
    row.data = cell->toInt(base);
    row.dataString = cell->text();
    TestTableStore::save(row);
}
