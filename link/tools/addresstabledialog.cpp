/*
 * Implements the shared instrument-address window. It has a read-only table filled from the
 * subclass's readEntries, an auto-connect box bound to the kind's stored flag, and Add, Modify and
 * Del buttons. Each button edits a full copy of the table's texts and passes it to store. store
 * calls storeEntries and then loadTable, so the table shows what readEntries returns after the
 * write, not what was typed. Editing runs in a modal window built by editEntry, whose fields a
 * subclass may adjust through prepareFields and addEditorRows.
 */
#include "addresstabledialog.h"

#include "dbmanager.h"
#include "edititem.h"
#include "uiprompter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The header sections get a light background and only right and bottom borders.
const char* const kHeaderStyle = "QHeaderView::section {background-color:rgb(240,240,240); border:solid; "
                                 "border-width:0px 1px 1px 0px; border-color:rgb(130,135,144);}";

} // namespace

AddressTableDialog::AddressTableDialog(int deviceKind, const QString& title, const QStringList& fieldNames,
                                       int firstFieldId, const QStringList& tips, QWidget* parent)
    : QDialog(parent), kind(deviceKind), names(fieldNames), firstId(firstFieldId)
{
    // An empty title keeps the window's default title.
    if (!title.isEmpty())
        setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    model = new QStandardItemModel(this);
    tableView = new QTableView(this);
    tableView->setModel(model);
    tableView->setContentsMargins(0, 0, 0, 0);
    QHeaderView* header = tableView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    header->setStyleSheet(QString::fromLatin1(kHeaderStyle));
    tableView->verticalHeader()->hide();
    tableView->setAlternatingRowColors(true);
    // Cells are never edited in place; a double-click opens the Modify window instead, and with
    // whole-row selection the clicked row is the one modified.
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(tableView, &QTableView::doubleClicked, this, &AddressTableDialog::onClickedModifyBtn);

    // The flag is read only once, here; later changes are written by onUpdateAutoConnect and are
    // not read back.
    bool autoOn = false;
    {
        DbManager db;
        autoOn = db.findConfigFlag(static_cast<uint>(kind));
    }
    autoBox = new QCheckBox(tr("Auto Connect"), this);
    autoBox->setChecked(autoOn);
    // clicked fires only on user action, so the setChecked call above does not write the flag back
    // to the database.
    connect(autoBox, &QCheckBox::clicked, this, &AddressTableDialog::onUpdateAutoConnect);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QList<QPair<QString, void (AddressTableDialog::*)()>> actions{
        {tr("Add"), &AddressTableDialog::onClickedAddBtn},
        {tr("Modify"), &AddressTableDialog::onClickedModifyBtn},
        {tr("Del"), &AddressTableDialog::onClickedDelBtn},
    };
    for (const auto& action : actions) {
        auto* button = new QPushButton(action.first, this);
        connect(button, &QPushButton::clicked, this, action.second);
        buttons->addWidget(button);
    }
    auto* closeButton = new QPushButton(tr("Close"), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableView);
    layout->addWidget(autoBox);
    for (const QString& tip : tips)
        layout->addWidget(new QLabel(tip, this));
    layout->addLayout(buttons);

    setHeader();
}

AddressTableDialog::~AddressTableDialog() = default;

void AddressTableDialog::prepareFields(const QList<EditItem*>&) {}

void AddressTableDialog::addEditorRows(QDialog&, QVBoxLayout*, const QList<EditItem*>&, bool) {}

void AddressTableDialog::setHeader()
{
    // Column 0 holds the row number, and each field name gets a leading space, so "IP" shows as "
    // IP".
    QStringList titles{tr(" NO.")};
    for (const QString& name : names)
        titles << QLatin1Char(' ') + name;
    model->setHorizontalHeaderLabels(titles);
}

void AddressTableDialog::loadTable()
{
    const QVector<QStringList> entries = readEntries();
    // clear() also drops the header labels, so setHeader has to run again before the rows are
    // added.
    model->clear();
    setHeader();
    for (int i = 0; i < entries.size(); ++i) {
        // The numbers are 1-based and for display only; tableEntries skips column 0.
        model->setItem(i, 0, new QStandardItem(QString::number(i + 1)));
        const QStringList& fields = entries.at(i);
        for (int c = 0; c < fields.size(); ++c)
            model->setItem(i, c + 1, new QStandardItem(fields.at(c)));
    }
    tableView->viewport()->update();
}

// Reads columns 1 to names.size() of every row, so every entry has one text per field name; a cell
// that was never set reads as an empty string.
QVector<QStringList> AddressTableDialog::tableEntries() const
{
    QVector<QStringList> entries;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c <= names.size(); ++c)
            fields << model->index(r, c).data().toString();
        entries.append(fields);
    }
    return entries;
}

void AddressTableDialog::store(const QVector<QStringList>& entries)
{
    storeEntries(entries);
    loadTable();
}

int AddressTableDialog::selectedRow()
{
    QItemSelectionModel* selection = tableView->selectionModel();
    if (!selection->hasSelection()) {
        UiPrompter::instance()->warning(this, tr("Tips"), tr("Please select a row configuration"),
                                        QMessageBox::Ok);
        return -1;
    }
    const QModelIndexList rows = selection->selectedRows();
    // With single row selection this is the one selected row. A selection that covers no whole row
    // gives -1 without a message.
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool AddressTableDialog::editEntry(QStringList& fields, bool adding)
{
    // The window lives on the stack, and exec makes it modal; it and its EditItems are destroyed
    // when editEntry returns.
    QDialog window(this);
    window.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    QList<EditItem*> items;
    for (int i = 0; i < names.size(); ++i)
        items << new EditItem(firstId + i, names.at(i), 2, &window);
    prepareFields(items);

    auto* layout = new QVBoxLayout(&window);
    for (int i = 0; i < items.size(); ++i) {
        // value(i) gives an empty text when fields is shorter than names.
        items.at(i)->lineEdit()->setText(fields.value(i));
        layout->addWidget(items.at(i));
    }
    layout->addSpacing(20);
    addEditorRows(window, layout, items, adding);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(tr("Ok"), &window);
    connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    row->addWidget(ok);
    auto* cancel = new QPushButton(tr("Cancel"), &window);
    connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    row->addWidget(cancel);
    layout->addLayout(row);

    // On Cancel, fields stays as it was passed in and the caller stores nothing.
    if (window.exec() != QDialog::Accepted)
        return false;
    fields.clear();
    for (EditItem* item : items)
        fields << item->lineEdit()->text();
    return true;
}

void AddressTableDialog::onClickedAddBtn()
{
    QStringList fields;
    // Add starts from one blank text per field.
    for (int i = 0; i < names.size(); ++i)
        fields << QString();
    if (!editEntry(fields, true))
        return;
    // The new entry goes at the end, and store writes the whole list, not only the new row.
    QVector<QStringList> entries = tableEntries();
    entries.append(fields);
    store(entries);
}

void AddressTableDialog::onClickedModifyBtn()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    QStringList fields;
    for (int c = 1; c <= names.size(); ++c)
        fields << model->index(r, c).data().toString();
    if (!editEntry(fields, false))
        return;
    QVector<QStringList> entries = tableEntries();
    // The row is replaced in place, so it keeps its position and its number.
    entries[r] = fields;
    store(entries);
}

void AddressTableDialog::onClickedDelBtn()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    const QMessageBox::StandardButton answer =
        UiPrompter::instance()->warning(this, tr("Tips"), tr("Do you want to delete Configuration!"),
                                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    QVector<QStringList> entries = tableEntries();
    // The rows after r move up by one, and loadTable renumbers them.
    entries.removeAt(r);
    store(entries);
}

void AddressTableDialog::onUpdateAutoConnect(bool on)
{
    DbManager db;
    // Written at once on each click, with no need for Close to keep it.
    db.setConfigFlag(static_cast<uint>(kind), on);
}
