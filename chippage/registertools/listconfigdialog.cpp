/*
 * Keeps named configurations of a chip page in the database. In mode 0 the dialog has only a name
 * field and OK, and stores the texts of the given edit items under that name. In any other mode it
 * shows a table with one row per saved name and one column per stored item id, and lets the user
 * apply the selected configuration to the items or delete it. Each step opens its own DbManager
 * only for as long as it needs it. fillTable rebuilds the whole table from the database after
 * construction and after each delete.
 */
#include "listconfigdialog.h"

#include "buttonrow.h"
#include "dbmanager.h"
#include "edititem.h"
#include "uiprompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

ListConfigDialog::ListConfigDialog(int mode, S_ChipsTable chip, QMap<int, EditItem*> items, QWidget* parent)
    : QDialog(parent), chipInfo(chip), editItems(items)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* box = new QGroupBox(this);
    box->setStyleSheet(QStringLiteral("QGroupBox{border:none}"));
    auto* boxLayout = new QVBoxLayout(box);

    // In mode 0 the table, its model and the Update and Del buttons are never created and stay
    // null; the table slots and fillTable need them, so they belong to the other mode only.
    if (mode == 0) {
        boxLayout->addWidget(new QLabel(tr("Configuration Name"), box));
        nameEdit = new QLineEdit(box);
        boxLayout->addWidget(nameEdit);
        auto* row = new ButtonRow;
        okButton = row->addButton(tr("OK"), box, this, &ListConfigDialog::onClickedAddOkBtn);
        boxLayout->addLayout(row);
    } else {
        tableView = new QTableView(box);
        model = new QStandardItemModel(this);
        tableView->setModel(model);
        QHeaderView* header = tableView->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->setStyleSheet(
            QStringLiteral("QHeaderView::section {background-color:rgb(240,240,240); border:solid; "
                           "border-width:0px 1px 1px 0px; border-color:rgb(130,135,144);}"));
        header->setSectionsClickable(false);
        tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
        tableView->setSelectionMode(QAbstractItemView::SingleSelection);
        boxLayout->addWidget(tableView);
        auto* row = new ButtonRow;
        updateButton = row->addButton(tr("Update"), box, this, &ListConfigDialog::onClickedUpdateBtn);
        delButton = row->addButton(tr("Del"), box, this, &ListConfigDialog::onClickedDelBtn);
        boxLayout->addLayout(row);
        // Runs after the model is set on the view, because fillTable writes into model.
        fillTable();
        setMinimumSize(1024, 300);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
}

ListConfigDialog::~ListConfigDialog() = default;

void ListConfigDialog::fillTable()
{
    // clear() also removes the header labels, so if no configurations remain the table is left
    // with no columns at all.
    model->clear();
    DbManager db;
    QVector<S_ItemsTable> itemRows;
    // The chip's item rows give each eid its column header name and the unit appended to its
    // values.
    db.findItemsTable(itemRows, chipInfo.cid, -1, -1);
    QHash<int, S_ItemsTable> byEid;
    for (const S_ItemsTable& row : itemRows)
        byEid.insert(row.eid, row);

    QMap<int, QString> all;
    db.findListTable(all, chipInfo.cid, QString());
    // The ids returned here become the value columns in key order. Each configuration's values are
    // later placed by the index of their id in this list.
    const QList<int> eids = all.keys(); // ascending

    if (!eids.isEmpty()) {
        QStringList headers{tr("Configuration Name")};
        // An id with no item row gets an empty header. For example, ids {3, 7} with an item row
        // only for 3 give the headers "Configuration Name", the name of item 3, and "".
        for (int eid : eids)
            headers << (byEid.contains(eid) ? byEid.value(eid).name : QString());
        model->setHorizontalHeaderLabels(headers);
    }

    QStringList names;
    db.findListNameTable(names, chipInfo.cid);
    // One row per stored name, in the order findListNameTable returns them; column 0 holds the
    // name that Update and Del read back.
    for (int r = 0; r < names.size(); ++r) {
        model->setItem(r, 0, new QStandardItem(names.at(r)));
        QMap<int, QString> values;
        db.findListTable(values, chipInfo.cid, names.at(r));
        for (int k = 0; k < eids.size(); ++k) {
            const int eid = eids.at(k);
            // Ids that this configuration did not store leave their cell empty. The unit is
            // appended as plain text, so a value "12" with unit "u" shows as "12u".
            if (values.contains(eid))
                model->setItem(r, k + 1, new QStandardItem(values.value(eid) + byEid.value(eid).unit));
        }
    }
}

void ListConfigDialog::onClickedAddOkBtn()
{
    UiPrompter* prompter = UiPrompter::instance();
    const QString name = nameEdit->text();
    if (name.isEmpty()) {
        prompter->warning(this, tr("Tips"), tr("Please input configuration name and try again!"),
                          QMessageBox::Ok);
        return;
    }
    bool exists = false;
    bool saved = false;
    {
        // Checking for the name and saving share one database scope. That scope ends before any
        // message box opens.
        DbManager db;
        QStringList names;
        db.findListNameTable(names, chipInfo.cid);
        // The comparison is case-sensitive, so "Cfg" and "cfg" can both be saved.
        exists = names.contains(name, Qt::CaseSensitive);
        if (!exists) {
            QMap<int, QString> values;
            for (auto it = editItems.constBegin(); it != editItems.constEnd(); ++it) {
                // Null entries in the item map are skipped. Each value is stored under its item's
                // id, the same id fillTable uses for its columns.
                if (it.value())
                    values.insert(it.key(), it.value()->text());
            }
            saved = db.addListTable(chipInfo.cid, name, values);
        }
    }
    if (exists) {
        prompter->warning(this, tr("Tips"),
                          tr("The configuration name already exists. Please re-enter and try again"),
                          QMessageBox::Ok);
        return;
    }
    if (!saved) {
        prompter->warning(this, tr("Tips"), tr("The configuration save failed. Please try again later"),
                          QMessageBox::Ok);
        return;
    }
    // The dialog closes only after a successful save; on any warning it stays open so the user can
    // change the name.
    close();
}

bool ListConfigDialog::selectedName(QString& name)
{
    // The view allows a single selected row, so the first selected row is the only one.
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        UiPrompter::instance()->warning(this, tr("Tips"), tr("Please select a row configuration"),
                                        QMessageBox::Ok);
        return false;
    }
    QStandardItem* cell = model->item(rows.first().row(), 0);
    // A row whose name cell is missing yields an empty name but still counts as a selection.
    name = cell ? cell->text() : QString();
    return true;
}

void ListConfigDialog::onClickedUpdateBtn()
{
    QString name;
    if (!selectedName(name))
        return;
    QMap<int, QString> values;
    {
        DbManager db;
        db.findListTable(values, chipInfo.cid, name);
    }
    // The database is released first: each value runs the page's whole change pipeline, which
    // reads the database itself.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Stored ids that no longer have an edit item on the page are ignored.
        if (EditItem* item = editItems.value(it.key()))
            item->setText(it.value());
    }
    close();
}

void ListConfigDialog::onClickedDelBtn()
{
    QString name;
    if (!selectedName(name))
        return;
    const QMessageBox::StandardButton answer = UiPrompter::instance()->warning(
        this, tr("Tips"), tr("Are you sure to delete the configuration [Name:%1]").arg(name),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Cancel, or closing the message box, leaves the configuration in place.
    if (answer != QMessageBox::Ok)
        return;
    {
        DbManager db;
        db.delListTable(chipInfo.cid, name);
    }
    // The table is rebuilt from the database so the deleted row disappears.
    fillTable();
}
