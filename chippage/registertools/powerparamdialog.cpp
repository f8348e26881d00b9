/*
 * Shows the chip's transmit-power tables, read-only. The group-0 rows list the groups, and each
 * listed group whose value is nonzero gets a tab whose grid has one column per register address
 * and one row per power key. A group number comes from the row's addr and is stored on its page as
 * a property, so Export can tell which group the current tab shows. Export builds the same grid as
 * rows of strings with a header row and a key column, proposes a file name from the group's
 * remark, and runs the export dialog only when its exportExcel call succeeds.
 */
#include "powerparamdialog.h"

#include "buttonrow.h"
#include "dbmanager.h"
#include "exportexceldialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Property name that ties a tab page to its group number; createGroupPage sets it and
// onClickedExportBtn reads it.
const char* const kGroupProperty = "groupId";

// Distinct addresses ascending and distinct keys descending, the axes of a power table.
void axes(const QVector<S_ParamTable>& rows, QVector<int>& addresses, QVector<int>& keys)
{
    // Repeated values are kept once. Example: addrs 0x12, 0x10, 0x12 and keys 5, 20 give addresses
    // [0x10, 0x12] and keys [20, 5], so the highest power comes first.
    for (const S_ParamTable& r : rows) {
        if (!addresses.contains(r.addr))
            addresses.append(r.addr);
        if (!keys.contains(r.key))
            keys.append(r.key);
    }
    std::sort(addresses.begin(), addresses.end());
    std::sort(keys.begin(), keys.end(), std::greater<int>());
}

// The remark comes from downloaded data: a proposed file name must stay a plain name.
QString plainFileName(QString name)
{
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return name;
}

} // namespace

PowerParamDialog::PowerParamDialog(S_ChipsTable chip, QWidget* parent) : QDialog(parent), chipInfo(chip)
{
    const QVector<S_ParamTable> groupRows = paramRows(0);

    auto* buttons = new ButtonRow;
    buttons->addButton(tr("Export"), this, this, &PowerParamDialog::onClickedExportBtn);
    buttons->addButton(tr("Cancel"), this, this, &QDialog::close);

    tabWidget = new QTabWidget(this);
    for (const S_ParamTable& row : groupRows) {
        // A group row with value 0 gets no tab. The tab title is built from the group's addr, e.g.
        // addr 3 gives "Group : 0x03".
        if (row.value != 0)
            tabWidget->addTab(createGroupPage(row), QString::asprintf("Group : 0x%02X", row.addr));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabWidget);
    layout->addLayout(buttons);
    setWindowTitle(tr("Tx Power Param"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

PowerParamDialog::~PowerParamDialog() = default;

QSize PowerParamDialog::sizeHint() const
{
    return QSize(726, 448);
}

QWidget* PowerParamDialog::createGroupPage(S_ParamTable groupRow)
{
    const int group = groupRow.addr;
    auto* page = new QGroupBox;
    // onClickedExportBtn reads this property back to learn which group the current tab shows.
    page->setProperty(kGroupProperty, group);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(groupRow.remark + QString::asprintf(" - (Group: 0x%02X)", group), page));
    auto* view = new QTableView(page);
    // The view is the model's parent, so the model is deleted with the page.
    auto* model = new QStandardItemModel(view);
    view->setModel(model);
    view->setContentsMargins(0, 0, 0, 0);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section {border: 1px solid #d4d4d4;border-bottom: 1px solid #d4d4d4;}"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fillPowerTable(model, group);
    layout->addWidget(view);
    return page;
}

void PowerParamDialog::fillPowerTable(QStandardItemModel* model, int group)
{
    const QVector<S_ParamTable> rows = paramRows(group);
    QVector<int> addresses;
    QVector<int> keys;
    axes(rows, addresses, keys);
    // The grid is sized before any items are placed, so cells with no row stay empty.
    model->setColumnCount(addresses.size());
    model->setRowCount(keys.size());
    for (int j = 0; j < addresses.size(); ++j)
        model->setHorizontalHeaderItem(j, new QStandardItem(QString::asprintf("Reg%02X", addresses.at(j))));
    for (int i = 0; i < keys.size(); ++i)
        model->setVerticalHeaderItem(i, new QStandardItem(QString::asprintf("%ddBm", keys.at(i))));
    // The cell is found by the index of the row's key and address on the axes, which were built
    // from these same rows. For example, with keys [20, 5] and addresses [0x10, 0x12], key 20 at
    // 0x12 goes to cell (0, 1). Rows that share a key and an address overwrite each other, and the
    // last one stays.
    for (const S_ParamTable& r : rows)
        model->setItem(keys.indexOf(r.key), addresses.indexOf(r.addr),
                       new QStandardItem(QString::asprintf("0x%02X", r.value)));
}

QString PowerParamDialog::exportTitle(int group) const
{
    const QVector<S_ParamTable> groupRows = paramRows(0);
    // Used when no group row has this addr; a matching row replaces it with its remark.
    QString title = QString::asprintf("Group=0x%02X", group);
    for (const S_ParamTable& row : groupRows) {
        if (row.addr == group) {
            title = row.remark + QString::asprintf(" - (Group=0x%02X)", group);
            break;
        }
    }
    return plainFileName(title);
}

QList<QStringList> PowerParamDialog::exportRows(int group) const
{
    const QVector<S_ParamTable> rows = paramRows(group);
    QVector<int> addresses;
    QVector<int> keys;
    axes(rows, addresses, keys);

    QList<QStringList> sheet;
    // Row 0 is "No." followed by the register names. Each following row starts with its key, in
    // the same descending order as the tab, and has empty cells until the rows fill them.
    QStringList head{QStringLiteral("No.")};
    for (int a : addresses)
        head << QString::asprintf("Reg%02X", a);
    sheet << head;
    for (int key : keys) {
        QStringList line{QString::number(key)};
        for (int j = 0; j < addresses.size(); ++j)
            line << QString();
        sheet << line;
    }
    // The +1 offsets skip the header row and the key column. Example: keys [20, 5], addresses
    // [0x10], and a row with key 5, addr 0x10 and value 0x3A fill sheet[2][1] with "Reg10 = 0x3A".
    for (const S_ParamTable& r : rows)
        sheet[1 + keys.indexOf(r.key)][1 + addresses.indexOf(r.addr)] =
            QString::asprintf("Reg%02X = 0x%02X", r.addr, r.value);
    return sheet;
}

QVector<S_ParamTable> PowerParamDialog::paramRows(int group) const
{
    QVector<S_ParamTable> rows;
    DbManager db;
    db.findParamTable(rows, chipInfo.cid, group, 255, 255);
    return rows;
}

ExportExcelDialog* PowerParamDialog::createExportDialog()
{
    return new ExportExcelDialog(this);
}

void PowerParamDialog::onClickedExportBtn()
{
    QWidget* page = tabWidget->currentWidget();
    // There is no current page when every group had value 0 and no tab was added.
    if (!page)
        return;
    const int group = page->property(kGroupProperty).toInt();
    const QList<QStringList> rows = exportRows(group);
    ExportExcelDialog* dialog = createExportDialog();
    // The dialog has this dialog as its parent. It is shown only when exportExcel reports success.
    if (dialog->exportExcel(rows, exportTitle(group), QStringLiteral("ZAVIX")))
        dialog->exec();
}
