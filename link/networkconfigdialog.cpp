/*
 * Edits the stored network address list of one instrument kind, together with its stored
 * auto-connect flag. The table model mirrors the stored rows. Each Add, Modify or Delete rebuilds
 * the full list from the model, changes one entry, writes the whole list back through store() and
 * reloads the table from the database. The auto-connect box writes its flag at once on each click.
 */
#include "networkconfigdialog.h"

#include "dbmanager.h"
#include "edititem.h"
#include "uiprompter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* const kHeaderStyle = "QHeaderView::section {background-color:rgb(240,240,240); border:solid; "
                                 "border-width:0px 1px 1px 0px; border-color:rgb(130,135,144);}";
const char* const kIpPattern = "^((25[0-5]|2[0-4]\\d|[01]?\\d\\d?)\\.){3}(25[0-5]|2[0-4]\\d|[01]?\\d\\d?)$";
// Accepts 1 to 65535 without leading zeros: 65535 matches the last branch, while 65536 and 0 match
// none.
const char* const kPortPattern =
    "^([1-9]\\d{0,3}|[1-5]\\d{4}|6[0-4]\\d{3}|65[0-4]\\d{2}|655[0-2]\\d|6553[0-5])$";

} // namespace

NetworkConfigDialog::NetworkConfigDialog(int deviceKind, const QString& title, QWidget* parent)
    : QDialog(parent), kind(deviceKind)
{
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
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click on a row runs the same path as the Modify button.
    connect(tableView, &QTableView::doubleClicked, this, &NetworkConfigDialog::onClickedModifyBtn);

    bool autoOn = false;
    {
        DbManager db;
        // The auto-connect flag is kept under the kind number, and the DbManager is gone after
        // this block.
        autoOn = db.findConfigFlag(static_cast<uint>(kind));
    }
    autoBox = new QCheckBox(tr("Auto Connect"), this);
    autoBox->setChecked(autoOn);
    // clicked fires only on user clicks, not on the setChecked above, so opening the dialog writes
    // nothing.
    connect(autoBox, &QCheckBox::clicked, this, &NetworkConfigDialog::onUpdateAutoConnect);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Each pair holds a button text and the slot its click runs; the buttons appear in this order,
    // before Close.
    const QList<QPair<QString, void (NetworkConfigDialog::*)()>> actions{
        {tr("Add"), &NetworkConfigDialog::onClickedAddBtn},
        {tr("Modify"), &NetworkConfigDialog::onClickedModifyBtn},
        {tr("Del"), &NetworkConfigDialog::onClickedDelBtn},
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
    layout->addWidget(new QLabel(tr("Tips: IDN为型号，用于IDN读取型号时，判断是否正确连接设备"), this));
    layout->addWidget(new QLabel(tr("      IP=0.0.0.0或为null时，为GPIB接口，Port为GPIB地址"), this));
    layout->addLayout(buttons);

    // The header is set before the first load, and loadTable sets it again after each clear.
    setHeader();
    loadTable();
}

NetworkConfigDialog::~NetworkConfigDialog() = default;

QSize NetworkConfigDialog::sizeHint() const
{
    return QSize(620, 280);
}

void NetworkConfigDialog::setHeader()
{
    model->setHorizontalHeaderLabels({tr(" NO."), tr(" IDN"), tr(" IP"), tr(" Port"), tr(" Remark")});
}

void NetworkConfigDialog::loadTable()
{
    QVector<S_NetworkTable> entries;
    {
        DbManager db;
        db.findNetworkTable(entries, static_cast<uint>(kind));
    }
    // clear() also removes the header labels, which is why setHeader follows right after it.
    model->clear();
    setHeader();
    for (int i = 0; i < entries.size(); ++i) {
        const S_NetworkTable& e = entries.at(i);
        // Column 0 is a 1-based row number for display only, and tableEntries skips it.
        model->setItem(i, 0, new QStandardItem(QString::number(i + 1)));
        model->setItem(i, 1, new QStandardItem(e.idn));
        model->setItem(i, 2, new QStandardItem(e.ip));
        model->setItem(i, 3, new QStandardItem(QString::number(e.port)));
        model->setItem(i, 4, new QStandardItem(e.remark));
    }
    tableView->viewport()->update();
}

QVector<S_NetworkTable> NetworkConfigDialog::tableEntries() const
{
    QVector<S_NetworkTable> entries;
    // The list is rebuilt from the model, not from the database. The port text is parsed back to
    // an int, and text that is not a number gives 0.
    for (int r = 0; r < model->rowCount(); ++r) {
        S_NetworkTable e;
        e.idn = model->index(r, 1).data().toString();
        e.ip = model->index(r, 2).data().toString();
        e.port = model->index(r, 3).data().toString().toInt();
        e.remark = model->index(r, 4).data().toString();
        entries.append(e);
    }
    return entries;
}

void NetworkConfigDialog::store(const QVector<S_NetworkTable>& entries)
{
    {
        DbManager db;
        // The whole list of this kind is written at once. The reload then renumbers the rows, and
        // because the model is cleared the selection is dropped.
        db.setNetworkTable(entries, static_cast<uint>(kind));
    }
    loadTable();
}

int NetworkConfigDialog::selectedRow()
{
    QItemSelectionModel* selection = tableView->selectionModel();
    if (!selection->hasSelection()) {
        UiPrompter::instance()->warning(this, tr("Tips"), tr("Please select a row configuration"),
                                        QMessageBox::Ok);
        return -1;
    }
    // Single selection of whole rows leaves at most one entry here.
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool NetworkConfigDialog::editEntry(QStringList& fields)
{
    QDialog window(this);
    window.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The four items are children of the stack window, so they go with it when the method returns,
    // and their order matches the fields list.
    const QList<EditItem*> items{
        new EditItem(0x1000, tr("IDN"), 2, &window), new EditItem(0x1001, tr("IP"), 2, &window),
        new EditItem(0x1002, tr("Port"), 2, &window), new EditItem(0x1003, tr("Remark"), 2, &window)};
    QLineEdit* ip = items.at(1)->lineEdit();
    QLineEdit* port = items.at(2)->lineEdit();
    // The validators limit what can be typed, but Ok does not test the text, so a field that is
    // partial or empty is taken as it stands.
    ip->setValidator(new QRegExpValidator(QRegExp(QString::fromLatin1(kIpPattern), Qt::CaseSensitive), ip));
    port->setValidator(
        new QRegExpValidator(QRegExp(QString::fromLatin1(kPortPattern), Qt::CaseSensitive), port));

    auto* layout = new QVBoxLayout(&window);
    for (int i = 0; i < items.size(); ++i) {
        items.at(i)->lineEdit()->setText(fields.value(i));
        layout->addWidget(items.at(i));
    }
    layout->addSpacing(20);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(tr("Ok"), &window);
    connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    row->addWidget(ok);
    auto* cancel = new QPushButton(tr("Cancel"), &window);
    connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    row->addWidget(cancel);
    layout->addLayout(row);

    // On Cancel or close, fields stays as given; only acceptance replaces it with the four edited
    // texts.
    if (window.exec() != QDialog::Accepted)
        return false;
    fields.clear();
    for (EditItem* item : items)
        fields << item->lineEdit()->text();
    return true;
}

namespace {

S_NetworkTable entryOf(const QStringList& fields)
{
    S_NetworkTable e;
    e.idn = fields.value(0);
    e.ip = fields.value(1);
    e.port = fields.value(2).toInt(); // an empty port is stored as 0
    e.remark = fields.value(3);
    return e;
}

} // namespace

void NetworkConfigDialog::onClickedAddBtn()
{
    // Four blank fields open an empty editing window, and the new entry goes to the end of the
    // list.
    QStringList fields{QString(), QString(), QString(), QString()};
    if (!editEntry(fields))
        return;
    QVector<S_NetworkTable> entries = tableEntries();
    entries.append(entryOf(fields));
    store(entries);
}

void NetworkConfigDialog::onClickedModifyBtn()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    QStringList fields;
    // Columns 1 to 4 give IDN, IP, Port and Remark in the editor's field order; a stored port of 0
    // shows as "0".
    for (int c = 1; c <= 4; ++c)
        fields << model->index(r, c).data().toString();
    if (!editEntry(fields))
        return;
    QVector<S_NetworkTable> entries = tableEntries();
    // Row r of the model is entry r of tableEntries, since both walk the rows in order.
    entries[r] = entryOf(fields);
    store(entries);
}

void NetworkConfigDialog::onClickedDelBtn()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    // Ok is the default button, and any answer other than Ok keeps the entry.
    const QMessageBox::StandardButton answer =
        UiPrompter::instance()->warning(this, tr("Tips"), tr("Do you want to delete Configuration!"),
                                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    QVector<S_NetworkTable> entries = tableEntries();
    entries.removeAt(r);
    store(entries);
}

void NetworkConfigDialog::onUpdateAutoConnect(bool on)
{
    DbManager db;
    // The flag is stored at once under the kind, with no separate apply step.
    db.setConfigFlag(static_cast<uint>(kind), on);
}
