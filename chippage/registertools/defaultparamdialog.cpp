/*
 * Shows each preset group of a chip as a box with a register table. The user can replace a group's
 * registers from a header file or save them to one, and Update writes all groups back to the
 * database. Each group lives in a GroupRecord holding its number, its register map and its table;
 * the tables are rebuilt from the maps when the column count changes or a load succeeds. The Load
 * and Export buttons carry their group number in a dynamic property, which the shared slots read
 * through sender(). Loads change only the in-memory maps until Update stores them.
 */
#include "defaultparamdialog.h"

#include "boundedfilereader.h"
#include "buttonrow.h"
#include "dbmanager.h"
#include "fileopener.h"
#include "uiprompter.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kCellWidth = 105;
const char* const kGroupProperty = "userData";

// A hexadecimal number with blanks around it and an optional "0x"; 0 when unreadable.
uint headerNumber(QByteArray text)
{
    // A lone "0x" leaves an empty string, which fails to parse. An unreadable part and a written
    // zero both give 0.
    text = text.trimmed();
    if (text.startsWith("0x") || text.startsWith("0X"))
        text = text.mid(2);
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

DefaultParamDialog::DefaultParamDialog(S_ChipsTable chip, QWidget* parent) : QDialog(parent), chipInfo(chip)
{
    QVector<S_ParamTable> groupRows;
    {
        DbManager db;
        // Group 0 holds the index rows. Each row with value 0 names a preset group by its addr and
        // labels that group by its remark.
        db.findParamTable(groupRows, chipInfo.cid, 0, 255, 255);
    }

    auto* buttons = new ButtonRow;
    buttons->addButton(tr("Update"), this, this, &DefaultParamDialog::onClickedOkBtn);
    buttons->addButton(tr("Cancel"), this, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    // Records are appended while the boxes are built: reserve so the pointers to them stay valid.
    groups.reserve(groupRows.size());
    for (const S_ParamTable& row : groupRows) {
        // Rows of any other value get no box, so their group cannot be loaded, exported or updated
        // here.
        if (row.value == 0)
            layout->addWidget(createGroupBox(row));
    }
    layout->addLayout(buttons);

    setWindowTitle(tr("Default Reg Param"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

DefaultParamDialog::~DefaultParamDialog() = default;

QSize DefaultParamDialog::sizeHint() const
{
    return QSize(726, 448);
}

QWidget* DefaultParamDialog::createGroupBox(S_ParamTable groupRow)
{
    GroupRecord rec;
    rec.group = groupRow.addr;
    QVector<S_ParamTable> rows;
    {
        DbManager db;
        db.findParamTable(rows, chipInfo.cid, rec.group, 255, 255);
    }
    for (const S_ParamTable& row : rows)
        rec.regs.insert(static_cast<quint8>(row.addr & 0xFF), static_cast<quint8>(row.value & 0xFF));

    auto* box = new QGroupBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(groupRow.remark + QString::asprintf("  -  (Group: 0x%02X)", rec.group), box));
    auto* load = new QPushButton(tr("Load"), box);
    // The group number rides on the button so the one Load slot can tell which box was clicked;
    // the Export button below does the same.
    load->setProperty(kGroupProperty, rec.group);
    connect(load, &QPushButton::clicked, this, &DefaultParamDialog::onClickedLoadBtn);
    head->addWidget(load);
    auto* exportButton = new QPushButton(tr("Export"), box);
    exportButton->setProperty(kGroupProperty, rec.group);
    connect(exportButton, &QPushButton::clicked, this, &DefaultParamDialog::onClickedExportBtn);
    head->addWidget(exportButton);
    head->addStretch();
    boxLayout->addLayout(head);

    rec.view = new QTableView(box);
    // The model is a child of the view, so it goes away with the view and its box.
    rec.model = new QStandardItemModel(rec.view);
    rec.view->setModel(rec.model);
    rec.view->setContentsMargins(0, 0, 0, 0);
    rec.view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    rec.view->horizontalHeader()->hide();
    rec.view->verticalHeader()->hide();
    // Read-only: the maps change only through Load, and the tables are rebuilt from them.
    rec.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    boxLayout->addWidget(rec.view);

    groups.append(rec);
    return box;
}

void DefaultParamDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // For example, a width of 726 gives 726 / 105 = 6 columns; a window narrower than one cell
    // still gets 1.
    const int columns = qMax(1, width() / kCellWidth);
    // The tables are rebuilt only when the column count changes, not on every pixel of a resize.
    if (columns != columnCount) {
        columnCount = columns;
        refreshTables();
    }
}

void DefaultParamDialog::refreshTables()
{
    for (GroupRecord& rec : groups) {
        // clear() also drops the column count, so it is set again for each group; an empty group
        // is left as an empty table.
        rec.model->clear();
        if (rec.regs.isEmpty())
            continue;
        // A group with fewer registers than the row width gets one column per register, so 3
        // registers with 6 columns give 3 stretched columns.
        const int columns = qMax(1, qMin(columnCount, rec.regs.size()));
        rec.model->setColumnCount(columns);
        int i = 0;
        // Registers fill row by row in ascending address. With 14 registers and 6 columns, the
        // 14th (i = 13) lands at row 2, column 1.
        for (auto it = rec.regs.constBegin(); it != rec.regs.constEnd(); ++it, ++i)
            rec.model->setItem(
                i / columns, i % columns,
                new QStandardItem(QString::asprintf("Reg%02X = 0x%02X", it.key(), it.value())));
    }
}

// The pointer points into groups, so it holds only while the vector is not reallocated.
DefaultParamDialog::GroupRecord* DefaultParamDialog::record(int group)
{
    for (GroupRecord& rec : groups) {
        if (rec.group == group)
            return &rec;
    }
    return nullptr;
}

int DefaultParamDialog::senderGroup() const
{
    const QObject* button = sender();
    // A direct call with no sender gives 0. loadGroup and exportGroup refuse 0, so a group
    // numbered 0 is refused the same way.
    return button ? button->property(kGroupProperty).toInt() : 0;
}

QVector<int> DefaultParamDialog::groupNumbers() const
{
    QVector<int> numbers;
    for (const GroupRecord& rec : groups)
        numbers.append(rec.group);
    return numbers;
}

QMap<quint8, quint8> DefaultParamDialog::groupRegisters(int group) const
{
    for (const GroupRecord& rec : groups) {
        if (rec.group == group)
            return rec.regs;
    }
    return {};
}

QTableView* DefaultParamDialog::groupTable(int group) const
{
    for (const GroupRecord& rec : groups) {
        if (rec.group == group)
            return rec.view;
    }
    return nullptr;
}

// Scans line by line, and the last line counts even without a newline. Each line is read between
// its first '{' and its first "},", and lines lacking either, such as "{" or "}; ", are skipped.
// The first two comma parts give address and value: "    {0x0A, 0xFF}," maps 0x0A to 0xFF. A
// repeated address keeps the later value.
QMap<quint8, quint8> DefaultParamDialog::readHeaderPairs(const QByteArray& content)
{
    QMap<quint8, quint8> pairs;
    int start = 0;
    while (start < content.size()) {
        int end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        const QByteArray line = content.mid(start, end - start);
        start = end;
        const int open = line.indexOf('{');
        const int close = line.indexOf("},");
        if (open < 0 || close < 0 || close <= open)
            continue;
        const QList<QByteArray> parts = line.mid(open + 1, close - open - 1).split(',');
        if (parts.size() < 2)
            continue;
        pairs.insert(static_cast<quint8>(headerNumber(parts.at(0)) & 0xFF),
                     static_cast<quint8>(headerNumber(parts.at(1)) & 0xFF));
    }
    return pairs;
}

void DefaultParamDialog::onClickedLoadBtn()
{
    loadGroup(senderGroup());
}

void DefaultParamDialog::loadGroup(int group)
{
    UiPrompter* prompter = UiPrompter::instance();
    if (group == 0) {
        prompter->information(this, tr("Tips:"), tr("load error ,please try again later!"), QMessageBox::Ok);
        return;
    }
    const QString path =
        prompter->getOpenFileName(this, tr("please choose default config file"), QString(), tr(".h(*.h)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.exists()) {
        prompter->information(this, tr("Tips:"), tr("The config file is not exists!"), QMessageBox::Ok);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        prompter->information(this, tr("Tips:"), tr("The config file open is failed!"), QMessageBox::Ok);
        return;
    }
    QByteArray content;
    // The read stops at BoundedFileReader's limit; a file beyond it is refused whole rather than
    // loaded in part.
    const bool whole = BoundedFileReader::readAll(file, content);
    file.close();
    if (!whole) {
        prompter->information(
            this, tr("Tips:"),
            tr("The config file is larger than %1, Please choose new config file and try again later!")
                .arg(BoundedFileReader::limitText()),
            QMessageBox::Ok);
        return;
    }
    const QMap<quint8, quint8> pairs = readHeaderPairs(content);
    // A file with no readable pair leaves the group as it was.
    if (pairs.isEmpty()) {
        prompter->information(
            this, tr("Tips:"),
            tr("The config file format is error, Please choose new config file and try again later!"),
            QMessageBox::Ok);
        return;
    }
    // Only the in-memory map is replaced; the database keeps the old rows until Update.
    if (GroupRecord* rec = record(group)) {
        rec->regs = pairs;
        refreshTables();
    }
}

// Uses the same array layout as the full export header, without the banner and comment block, so
// readHeaderPairs can read these files back.
QString DefaultParamDialog::shortHeaderText(const QMap<quint8, quint8>& regs)
{
    QString text;
    text += QStringLiteral("#ifndef __RFCONFIG__\n");
    text += QStringLiteral("#define __RFCONFIG__ \n");
    text += QStringLiteral("\n");
    text += QStringLiteral("const unsigned char rf_config[][2] = \n");
    text += QStringLiteral("{\n");
    for (auto it = regs.constBegin(); it != regs.constEnd(); ++it)
        text += QString::asprintf("    {0x%02X, 0x%02X},", it.key(), it.value()) + QStringLiteral("\n");
    text += QStringLiteral("}; \n");
    text += QStringLiteral("\n");
    text += QStringLiteral("#endif \n");
    return text;
}

void DefaultParamDialog::onClickedExportBtn()
{
    exportGroup(senderGroup());
}

void DefaultParamDialog::exportGroup(int group)
{
    UiPrompter* prompter = UiPrompter::instance();
    if (group == 0) {
        prompter->information(this, tr("Tips:"), tr("export default reg data error ,please try again later!"),
                              QMessageBox::Ok);
        return;
    }
    const QString filter = tr(".h(*.h)");
    const QString path =
        prompter->askSavePath(this, tr("please save data config file"), QStringLiteral("rfconfig"), filter);
    if (path.isEmpty())
        return;
    // An empty group is refused before the chosen file is touched: an existing file stays as it was.
    const GroupRecord* rec = record(group);
    if (!rec || rec->regs.isEmpty()) {
        prompter->information(this, tr("Tips:"), tr("Export config file is failed, please try again later!"),
                              QMessageBox::Ok);
        return;
    }
    QSaveFile file(path);
    // A folder that refuses new files but holds a writable target gets the target written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        prompter->information(this, tr("Tips:"), tr("open file is file, please try again later!"),
                              QMessageBox::Ok);
        return;
    }
    // Converted to the local 8-bit encoding, as the full export is.
    const QByteArray bytes = shortHeaderText(rec->regs).toLocal8Bit();
    // A short write and a failed commit are reported as the same failure, and the write is
    // cancelled.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        prompter->information(this, tr("Tips:"), tr("Export config file is failed, please try again later!"),
                              QMessageBox::Ok);
        return;
    }
    const QMessageBox::StandardButton answer =
        prompter->warning(this, tr("Tips"), tr("Do you want to open %1").arg(QFileInfo(path).fileName()),
                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer == QMessageBox::Ok)
        FileOpener::open(
            path, [this, prompter](const QString& text) { prompter->warning(this, tr("Tips"), text); });
}

void DefaultParamDialog::onClickedOkBtn()
{
    QStringList failed;
    {
        DbManager db;
        for (const GroupRecord& rec : groups) {
            QVector<S_ParamTable> oldRows;
            db.findParamTable(oldRows, chipInfo.cid, rec.group, 255, 255);
            QVector<S_ParamTable> newRows;
            // Builds one row per register of the map, in ascending address.
            for (auto it = rec.regs.constBegin(); it != rec.regs.constEnd(); ++it) {
                S_ParamTable row;
                row.cid = chipInfo.cid;
                row.groups = rec.group;
                // An address the group already had keeps its stored cid, group, key and remark, so
                // loading a file changes only values. A new address gets the chip's cid and this
                // group, with its other fields as a fresh row has them.
                for (const S_ParamTable& old : oldRows) {
                    if (old.addr == it.key()) {
                        row.cid = old.cid;
                        row.groups = old.groups;
                        row.key = old.key;
                        row.remark = old.remark;
                        break;
                    }
                }
                row.addr = it.key();
                row.value = it.value();
                newRows.append(row);
            }
            // Delete and insert in one transaction: a failed insert keeps the group's old rows.
            if (!db.replaceParamTable(chipInfo.cid, rec.group, newRows))
                failed << QString::asprintf("0x%02X", rec.group);
        }
    }
    // Emitted when at least one group was stored, even if others failed, so the presets can be
    // read again. With no groups, nothing is emitted.
    if (failed.size() < groups.size())
        emit presetsStored();
    if (!failed.isEmpty()) {
        UiPrompter::instance()->warning(
            this, tr("Tips"),
            tr("Update default param of group %1 is failed, please try again later!").arg(failed.join(", ")),
            QMessageBox::Ok);
        return;
    }
    // The dialog stays open after any failure, so the unsaved maps can be stored again with
    // another Update.
    close();
}
