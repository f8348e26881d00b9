/*
 * Edits the stored USB entries of one kind in a read-only table. Its first column numbers the rows
 * and the other seven hold the entry fields. The model is the working copy: Add, Modify and Del
 * each rebuild the full entry list from the model with tableEntries, change one element, write the
 * whole list back through store, and then reload from the database. A row's index therefore equals
 * its entry's index, because loadTable fills rows in stored order. The Auto Connect box writes its
 * flag the moment it is clicked.
 */
#include "usbconfigdialog.h"

#include "dbmanager.h"
#include "edititem.h"
#include "uiprompter.h"
#include "voltmeter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* const kHeaderStyle = "QHeaderView::section {background-color:rgb(240,240,240); border:solid; "
                                 "border-width:0px 1px 1px 0px; border-color:rgb(130,135,144);}";

QStringList fieldsOf(const S_UsbTable& e)
{
    // This order must match entryOf, the header labels after " NO." and the editing window's field
    // names.
    return {e.deviceName, e.interfaceType, e.vendorId, e.productId, e.serialNumber, e.deviceType, e.remark};
}

S_UsbTable entryOf(const QStringList& f)
{
    S_UsbTable e;
    // value() yields an empty string for a missing index, so a short list leaves the trailing
    // fields empty.
    e.deviceName = f.value(0);
    e.interfaceType = f.value(1);
    e.vendorId = f.value(2);
    e.productId = f.value(3);
    e.serialNumber = f.value(4);
    e.deviceType = f.value(5);
    e.remark = f.value(6);
    return e;
}

} // namespace

UsbConfigDialog::UsbConfigDialog(int deviceKind, const QString& title, QWidget* parent)
    : QDialog(parent), kind(deviceKind)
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
    // Cells are never edited in place; changes go only through the editing window.
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Selection is by whole rows, one at a time, so selectedRow can treat the first selected row
    // as the only one.
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click opens Modify. The clicked index is not passed on; the slot works from the
    // current selection.
    connect(tableView, &QTableView::doubleClicked, this, &UsbConfigDialog::onClickedModifyBtn);

    bool autoOn = false;
    {
        DbManager db;
        autoOn = db.findConfigFlag(static_cast<uint>(kind));
    }
    autoBox = new QCheckBox(tr("Auto Connect"), this);
    autoBox->setChecked(autoOn);
    // clicked fires only on user action, not on the setChecked above, so opening the dialog never
    // writes the flag back.
    connect(autoBox, &QCheckBox::clicked, this, &UsbConfigDialog::onUpdateAutoConnect);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Captions paired with slots, so the three action buttons are created and wired in one loop,
    // in this order.
    const QList<QPair<QString, void (UsbConfigDialog::*)()>> actions{
        {tr("Add"), &UsbConfigDialog::onClickedAddBtn},
        {tr("Modify"), &UsbConfigDialog::onClickedModifyBtn},
        {tr("Del"), &UsbConfigDialog::onClickedDelBtn},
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
    layout->addLayout(buttons);

    // Headers are set before the first load, so an empty table still shows its columns.
    setHeader();
    loadTable();
}

UsbConfigDialog::~UsbConfigDialog() = default;

QSize UsbConfigDialog::sizeHint() const
{
    return QSize(820, 280);
}

void UsbConfigDialog::setHeader()
{
    model->setHorizontalHeaderLabels({tr(" NO."), tr(" Device Name"), tr(" Interface Type"), tr(" Vendor ID"),
                                      tr(" Product ID"), tr(" Serial Number"), tr(" Device Type"),
                                      tr(" Remark")});
}

void UsbConfigDialog::loadTable()
{
    QVector<S_UsbTable> entries;
    {
        DbManager db;
        db.findUsbTable(entries, static_cast<uint>(kind));
    }
    // clear() drops the header labels as well as the rows, so setHeader must run again right after
    // it.
    model->clear();
    setHeader();
    for (int i = 0; i < entries.size(); ++i) {
        // Column 0 numbers rows from 1; the entry fields fill columns 1 to 7.
        model->setItem(i, 0, new QStandardItem(QString::number(i + 1)));
        const QStringList fields = fieldsOf(entries.at(i));
        for (int c = 0; c < fields.size(); ++c)
            model->setItem(i, c + 1, new QStandardItem(fields.at(c)));
    }
    tableView->viewport()->update();
}

QVector<S_UsbTable> UsbConfigDialog::tableEntries() const
{
    QVector<S_UsbTable> entries;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList fields;
        // Column 0 is skipped because the row number is not stored; columns 1 to 7 map onto
        // entryOf's indices 0 to 6.
        for (int c = 1; c <= 7; ++c)
            fields << model->index(r, c).data().toString();
        entries.append(entryOf(fields));
    }
    return entries;
}

// The whole list replaces what is stored for this kind. The reload then renumbers the rows: for
// example, after row 2 of 3 is deleted, the old row 3 shows as 2.
void UsbConfigDialog::store(const QVector<S_UsbTable>& entries)
{
    {
        DbManager db;
        db.setUsbTable(entries, static_cast<uint>(kind));
    }
    loadTable();
}

int UsbConfigDialog::selectedRow()
{
    QItemSelectionModel* selection = tableView->selectionModel();
    // With nothing selected, the user is warned and -1 is returned; every caller stops on a
    // negative result.
    if (!selection->hasSelection()) {
        UiPrompter::instance()->warning(this, tr("Tips"), tr("Please select a row configuration"),
                                        QMessageBox::Ok);
        return -1;
    }
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool UsbConfigDialog::scanFields(const QString& resource, QStringList& fields)
{
    const QStringList parts = resource.split(QStringLiteral("::"), Qt::KeepEmptyParts);
    if (parts.size() < 5)
        return false;
    // For "USB0::0x1234::0x5678::SN1::INSTR", the fields are exactly those five parts.
    fields = parts.mid(0, 5);
    // A name with the optional USB interface number: the last part is the device type.
    if (parts.size() == 6)
        fields[4] = parts.at(5);
    return true;
}

bool UsbConfigDialog::editEntry(QStringList& fields, bool withScan)
{
    // A modal window on the stack. Its children, including the EditItems, are destroyed when it
    // goes out of scope at return, after their texts have been read.
    QDialog window(this);
    window.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    const QStringList names{tr("Device Name"),   tr("Interface Type"), tr("Vendor ID"), tr("Product ID"),
                            tr("Serial Number"), tr("Device Type"),    tr("Remark")};
    QList<EditItem*> items;
    auto* layout = new QVBoxLayout(&window);
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new EditItem(0x1001 + i, names.at(i), 2, &window);
        // value() lets a shorter list leave the remaining line edits empty.
        item->lineEdit()->setText(fields.value(i));
        layout->addWidget(item);
        items << item;
    }
    layout->addSpacing(20);
    // The Scan handler writes fields 1 to 5 only, leaving Device Name and Remark as they are.
    if (withScan) {
        auto* scanRow = new QHBoxLayout;
        scanRow->addStretch();
        auto* scan = new QPushButton(tr("Scan"), &window);
        connect(scan, &QPushButton::clicked, &window, [items] {
            const QStringList found = Voltmeter::instance()->findUsbResources();
            QStringList parts;
            if (found.isEmpty() || !scanFields(found.first(), parts))
                return;
            // Device Name and Remark are the user's own.
            for (int i = 0; i < parts.size(); ++i)
                items.at(i + 1)->lineEdit()->setText(parts.at(i));
        });
        scanRow->addWidget(scan);
        layout->addLayout(scanRow);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(tr("Ok"), &window);
    connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    row->addWidget(ok);
    auto* cancel = new QPushButton(tr("Cancel"), &window);
    connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    row->addWidget(cancel);
    layout->addLayout(row);

    // On cancel or close, fields is left unchanged and the caller stores nothing.
    if (window.exec() != QDialog::Accepted)
        return false;
    // On accept, fields is replaced by all seven texts in window order, which is the order entryOf
    // expects.
    fields.clear();
    for (EditItem* item : items)
        fields << item->lineEdit()->text();
    return true;
}

void UsbConfigDialog::onClickedAddBtn()
{
    QStringList fields;
    // Seven empty texts, one per field, so the window opens blank.
    for (int i = 0; i < 7; ++i)
        fields << QString();
    if (!editEntry(fields, true))
        return;
    // The new entry is appended, so after the reload it shows as the last numbered row.
    QVector<S_UsbTable> entries = tableEntries();
    entries.append(entryOf(fields));
    store(entries);
}

void UsbConfigDialog::onClickedModifyBtn()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    QStringList fields;
    // The selected row's texts, without the number column, prefill the window.
    for (int c = 1; c <= 7; ++c)
        fields << model->index(r, c).data().toString();
    if (!editEntry(fields, false))
        return;
    QVector<S_UsbTable> entries = tableEntries();
    // r indexes the list just rebuilt from the model, which has one element per row, so it is
    // within range.
    entries[r] = entryOf(fields);
    store(entries);
}

void UsbConfigDialog::onClickedDelBtn()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    const QMessageBox::StandardButton answer =
        UiPrompter::instance()->warning(this, tr("Tips"), tr("Do you want to delete Configuration!"),
                                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    QVector<S_UsbTable> entries = tableEntries();
    entries.removeAt(r);
    store(entries);
}

// Writes immediately; the flag is not tied to Close or to any table change.
void UsbConfigDialog::onUpdateAutoConnect(bool on)
{
    DbManager db;
    db.setConfigFlag(static_cast<uint>(kind), on);
}
