/*
 * Lists the chips read from the database in a read-only, single-selection table and opens a
 * MainWindow for the one picked. The constructor builds the filter buttons, the table and the
 * Next/Cancel row, then sets the header texts and fills the table with kind 0. The four filter
 * buttons reload the table through fill. A double click, Return/Enter in the table and Next all
 * end in openChip, which takes the part number from column 0 of the chosen row, shows the new
 * window and closes this one. The model is created without a parent, and the destructor deletes
 * it.
 */
#include "listwidget.h"

#include "dbmanager.h"
#include "mainwindow.h"
#include "nofocusdelegate.h"
#include "screenfit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

ListWidget::ListWidget(QWidget* parent) : QWidget(parent), model(new QStandardItemModel)
{
    initUi();
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/zavix.png")));
    setWindowTitle(tr("ZAVIX (ZAVIX)"));
    ScreenFit::keep(this);
    initHeader();
    fill(0);
    // The keyboard works at once: the arrows move on from the first chip.
    if (model->rowCount() > 0)
        table->selectRow(0);
    table->setFocus();
}

ListWidget::~ListWidget()
{
    // The view lives in this widget's layout; the model has no parent and goes after it.
    delete table;
    // Once this is null, sizeHint returns its fixed size instead of reading the deleted view.
    table = nullptr;
    delete model;
}

void ListWidget::initUi()
{
    auto* topRow = new QHBoxLayout;
    // Kind 0 means no filter; 1 to 3 are compared with S_ChipsTable::kind in fill.
    const struct
    {
        const char* text;
        int kind;
    } filters[] = {
        {QT_TR_NOOP("All"), 0}, {QT_TR_NOOP("TRx"), 1}, {QT_TR_NOOP("Tx"), 2}, {QT_TR_NOOP("Rx"), 3}};
    for (const auto& f : filters) {
        auto* button = new QPushButton(tr(f.text));
        // Copied so that each lambda keeps its own value; the loop's reference points into an
        // array that is gone once initUi returns.
        const int kind = f.kind;
        connect(button, &QPushButton::clicked, this, [this, kind] { fill(kind); });
        topRow->addWidget(button);
    }

    table = new QTableView;
    table->setModel(model);
    table->setContentsMargins(0, 0, 0, 0);
    QHeaderView* header = table->horizontalHeader();
    // Equal stretched columns cut the longer function and band texts; each column takes its
    // widest text and the last one the rest of the width.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStyleSheet(QStringLiteral("QHeaderView::section {background-color:rgb(240,240,240); "
                                         "border:solid; border-width:0px 1px 1px 0px; "
                                         "border-color:rgb(130,135,144);}"));
    header->setSectionsClickable(false);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setItemDelegate(new NoFocusDelegate(table));
    connect(table, &QTableView::doubleClicked, this, &ListWidget::onRowItemClick);
    // Return in the table does what Next does. Not through the view's `activated`, which also comes
    // with a double click and would open the chip twice.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The shortcut fires only while the table itself has focus, so Return on a button keeps
        // its own meaning.
        auto* open = new QShortcut(QKeySequence(key), table, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, &ListWidget::onNextBtn);
    }

    auto* bottomRow = new QHBoxLayout;
    auto* nextButton = new QPushButton(tr("Next"));
    nextButton->setFixedSize(100, 32);
    connect(nextButton, &QPushButton::clicked, this, &ListWidget::onNextBtn);
    auto* cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setFixedSize(100, 32);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    bottomRow->addStretch();
    bottomRow->addWidget(nextButton);
    bottomRow->addSpacing(30);
    bottomRow->addWidget(cancelButton);
    bottomRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    layout->addWidget(table);
    layout->addSpacing(10);
    layout->addLayout(bottomRow);
    layout->addSpacing(10);
}

void ListWidget::initHeader()
{
    const char* texts[] = {QT_TR_NOOP(" Part Number"), QT_TR_NOOP(" Function"),  QT_TR_NOOP(" Band"),
                           QT_TR_NOOP(" Modulation"),  QT_TR_NOOP(" Data Rate"), QT_TR_NOOP(" Package")};
    int column = 0;
    for (const char* text : texts)
        model->setHorizontalHeaderItem(column++, new QStandardItem(tr(text)));
}

void ListWidget::fill(int kind)
{
    // Removes rows only; the header items set by initHeader stay.
    model->removeRows(0, model->rowCount());

    QVector<S_ChipsTable> chips;
    QString problem;
    {
        // Scoped so the database handle is destroyed before a message box can open.
        DbManager db;
        if (!db.isOpen())
            problem = QStringLiteral("The database %1 is missing or cannot be opened.");
        else if (!db.isZavixDatabase())
            problem = QStringLiteral("%1 is not a ZAVIX database or is damaged.");
        else
            db.findChipsTable(chips, -1, QString());
    }
    // The list stays empty either way; the box tells why and which file.
    if (!problem.isEmpty()) {
        // %1 receives the database path with the platform's separators, for example backslashes on
        // Windows.
        QMessageBox::warning(this, QStringLiteral("Tips"),
                             problem.arg(QDir::toNativeSeparators(DbManager::databasePath())),
                             QMessageBox::Ok);
        return;
    }

    int row = 0;
    for (const S_ChipsTable& chip : qAsConst(chips)) {
        // With kind 2 only chips whose kind is 2 are added; kind 0 adds them all. Rows are counted
        // by row, so skipped chips leave no gaps.
        if (kind != 0 && chip.kind != kind)
            continue;
        // The order must match the header texts in initHeader, and the part number must stay first
        // because openChip and the selection code read column 0.
        const QString texts[] = {chip.name,       chip.function, chip.band,
                                 chip.modulation, chip.dataRate, chip.package};
        int column = 0;
        for (const QString& text : texts)
            model->setItem(row, column++, new QStandardItem(text));
        ++row;
    }
}

QSize ListWidget::sizeHint() const
{
    // The given size, wider where the columns' texts need more.
    QSize wanted(768, 448);
    // Before initUi has made the table and layout, or after the destructor, the fixed size is
    // returned.
    if (!table || !layout())
        return wanted;
    const QAbstractItemView* view = table;
    // Example: a frame width of 1 and six columns of 120 pixels give 722; with 11-pixel margins on
    // each side that is 744, below 768, so the width stays 768.
    int columns = 2 * table->frameWidth();
    for (int c = 0; c < model->columnCount(); ++c)
        columns += qMax(view->sizeHintForColumn(c), table->horizontalHeader()->sectionSizeHint(c));
    const QMargins margins = layout()->contentsMargins();
    wanted.setWidth(qMax(wanted.width(), columns + margins.left() + margins.right()));
    return wanted;
}

void ListWidget::onRowItemClick(const QModelIndex& index)
{
    // Reads column 0 of the clicked row, wherever in the row the click was.
    openChip(model->index(index.row(), 0).data(Qt::DisplayRole).toString());
}

void ListWidget::onNextBtn()
{
    QItemSelectionModel* selection = table->selectionModel();
    if (!selection->hasSelection()) {
        QMessageBox::warning(this, QStringLiteral("Tips"), QStringLiteral("Please select a chip"),
                             QMessageBox::Ok);
        return;
    }
    // Single selection makes this list hold at most one row.
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty())
        return;
    openChip(model->index(rows.first().row(), 0).data(Qt::DisplayRole).toString());
}

void ListWidget::openChip(const QString& partNumber)
{
    // The new window has no parent, so it outlives this one, which closes next.
    auto* window = new MainWindow(partNumber);
    window->show();
    close();
}
