/*
 * Reads and writes a chip's registers over the serial link and shows them as a grid. regMap holds
 * one byte per register address: it is first loaded from the database, then replaced by values
 * read from the device. Grid cells hold only the text "RegXX = 0xYY", and clicks parse that text
 * back through cellRegister. The editor at the right shows the current register as hex and as
 * eight bit boxes kept in step both ways. A list box holds registers the user picked, each with
 * its own read, write and remove buttons, and Reads and Sets act on all of them at once. Every
 * device exchange runs through exchangeRegisters under a BusyScope, and done() closes only once no
 * exchange is running.
 */
#include "registerdialog.h"

#include "busyscope.h"
#include "buttonrow.h"
#include "dbmanager.h"
#include "registergridview.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "uiprompter.h"
#include "utils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Hexadecimal text with an optional "0x" prefix; 0 when it does not parse.
uint hexValue(const QString& text, bool* ok = nullptr)
{
    // Example: "0x1F" and " 1f " give 31; "zz" or a bare "0x" gives 0 with *ok false.
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    bool parsed = false;
    const uint value = t.toUInt(&parsed, 16);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

quint16 crcOf(const QList<quint8>& values)
{
    // The value starts at 0xFFFF and each byte is fed to crc16 on its own, chaining the previous
    // result, so the order of the list matters.
    quint16 crc = 0xFFFF;
    for (quint8 v : values) {
        const char byte = static_cast<char>(v);
        crc = static_cast<quint16>(crc16(&byte, 1, crc));
    }
    return crc;
}

// Width in pixels set aside for each grid column; resizeEvent divides the view width by it.
constexpr int kCellWidth = 105;

} // namespace

RegisterDialog::RegisterDialog(S_ChipsTable chip, S_RegData data, QWidget* parent)
    : QDialog(parent), chipInfo(chip), regData(data)
{
    model = new QStandardItemModel(this);
    view = new RegisterGridView(model, this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QTableView::clicked, this, &RegisterDialog::onClickedItem);
    connect(view, &QTableView::doubleClicked, this, &RegisterDialog::onDoubleClickedItem);
    connect(view, &QTableView::customContextMenuRequested, this, &RegisterDialog::onShowContextMenu);

    // Editor of the current register.
    auto* editorBox = new QGroupBox(this);
    editorBox->setFixedWidth(200);
    auto* editorLayout = new QVBoxLayout(editorBox);
    auto* hexRow = new QHBoxLayout;
    hexRow->addWidget(new QLabel(tr("Hex:"), editorBox));
    regLabel = new QLabel(QStringLiteral("Reg00 = "), editorBox);
    hexRow->addWidget(regLabel);
    regEdit = new QLineEdit(editorBox);
    regEdit->setFixedWidth(50);
    // Accepts two hex digits with or without a 0x prefix, e.g. "1F" or "0x1F". Shorter text is
    // allowed while typing.
    regEdit->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("[0-9a-fA-F]{2}|^(0[xX][0-9a-fA-F]{2})"), Qt::CaseSensitive), regEdit));
    // Typing updates the bit boxes. The boxes answer only to clicked, which setChecked does not
    // emit, so updating one side from the other never loops back.
    connect(regEdit, &QLineEdit::textChanged, this, &RegisterDialog::onRegEditChanged);
    hexRow->addWidget(regEdit);
    hexRow->addStretch();
    editorLayout->addLayout(hexRow);
    auto* bitGrid = new QGridLayout;
    bitGrid->addWidget(new QLabel(tr("Bit:"), editorBox), 0, 0);
    // Bit 7 goes in the leftmost box column (1) and bit 0 in column 8, with the "Bit:" label in
    // column 0.
    for (int bit = 7; bit >= 0; --bit) {
        const int column = 8 - bit;
        bitGrid->addWidget(new QLabel(QString::number(bit), editorBox), 0, column);
        auto* box = new QCheckBox(editorBox);
        connect(box, &QCheckBox::clicked, this, &RegisterDialog::onClickedRegCheckBox);
        bitGrid->addWidget(box, 1, column);
        bitBoxes.insert(bit, box);
    }
    editorLayout->addLayout(bitGrid);
    auto* buttonRow = new ButtonRow;
    buttonRow->addButton(tr("Read"), editorBox, this, &RegisterDialog::onClickedReadBtn);
    buttonRow->addButton(tr("Write"), editorBox, this, &RegisterDialog::onClickedWriteBtn);
    editorLayout->addLayout(buttonRow);
    editorLayout->addStretch();

    listBox = new QGroupBox(this);
    listBox->setFixedWidth(200);

    auto* crcBox = new QGroupBox(this);
    auto* crcLayout = new QVBoxLayout(crcBox);
    crcLayout->addWidget(new QLabel(tr("CRC仅计算导出部分寄存器"), crcBox));
    // The No-ID label exists only when regData has such registers; every later use checks it for
    // null.
    if (!regData.noIdRegs.isEmpty()) {
        noIdLabel = new QLabel(tr("No ID CRC: error"), crcBox);
        crcLayout->addWidget(noIdLabel);
    }
    crcLabel = new QLabel(tr("Reg   CRC: error"), crcBox);
    crcLayout->addWidget(crcLabel);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(editorBox);
    rightColumn->addWidget(listBox);
    rightColumn->addWidget(crcBox);
    auto* top = new QHBoxLayout;
    top->addWidget(view);
    top->addLayout(rightColumn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(tr("注：双击表格单元为读取所有寄存器，单击表格单元为更新至右边内容"), this));

    // refreshRegList hides the still-empty list box. regMap then gets its values from the
    // database, and the grid is drawn from them.
    refreshRegList();
    loadRegisterTable();
    refreshTable();

    setWindowTitle(tr("ZAVIX (%1)").arg(chipInfo.name));
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/zavix.png")));

    // The first device read runs from the event loop after the constructor returns, so the dialog
    // can appear before the serial exchange starts.
    QTimer::singleShot(100, this, &RegisterDialog::initialRead);
}

RegisterDialog::~RegisterDialog() = default;

QSize RegisterDialog::sizeHint() const
{
    return QSize(800, 576);
}

QString RegisterDialog::regName(int address) const
{
    // Four hex digits as soon as any database register address is above 255; see
    // loadRegisterTable.
    return twoDigitNames ? QString::asprintf("Reg%02X", address) : QString::asprintf("Reg%04X", address);
}

void RegisterDialog::loadRegisterTable()
{
    QVector<S_RegisterTable> rows;
    {
        DbManager db;
        db.findRegTable(rows, chipInfo.cid, -1);
    }
    for (const S_RegisterTable& row : rows) {
        // The map is keyed by the address's low byte, so rows whose addresses share a low byte
        // share one entry and the later row wins.
        regMap.insert(static_cast<quint8>(row.addr & 0xFF), static_cast<quint8>(row.value & 0xFF));
        if (row.addr > 255)
            twoDigitNames = false;
    }
}

void RegisterDialog::refreshTable()
{
    // An empty regMap leaves the grid as it is, so a failed first load shows no cells.
    if (BusyScope::isClosing(this) || regMap.isEmpty())
        return;
    model->clear();
    model->setColumnCount(columnCount);
    int i = 0;
    // Cells are filled row by row. With columnCount 4, the sixth register (i = 5) goes to row 1,
    // column 1.
    for (auto it = regMap.constBegin(); it != regMap.constEnd(); ++it, ++i) {
        const QString text = twoDigitNames ? QString::asprintf("Reg%02X = 0x%02X", it.key(), it.value())
                                           : QString::asprintf("Reg%04X = 0x%02X", it.key(), it.value());
        model->setItem(i / columnCount, i % columnCount, new QStandardItem(text));
    }
    showCurrentRegister();
    updateCrcLabels();
}

void RegisterDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (BusyScope::isClosing(this))
        return;
    // Example: a view 430 px wide gives 4 columns, but with only 3 registers it is cut to 3. The
    // result is never below 1. The grid is redrawn only when the count changes.
    int columns = view->width() / kCellWidth;
    columns = qMin(columns, qMax(1, regMap.size()));
    columns = qMax(columns, 1);
    if (columns != columnCount) {
        columnCount = columns;
        refreshTable();
    }
}

void RegisterDialog::showCurrentRegister()
{
    // A current register that is not in regMap leaves the editor showing its old content.
    if (BusyScope::isClosing(this) || !regMap.contains(currentReg))
        return;
    const quint8 value = regMap.value(currentReg);
    regLabel->setText(QString::asprintf("Reg%02X = ", currentReg));
    regEdit->setText(QString::asprintf("0x%02X", value));
    for (auto it = bitBoxes.constBegin(); it != bitBoxes.constEnd(); ++it)
        it.value()->setChecked((value >> it.key()) & 1);
}

void RegisterDialog::updateCrcLabels()
{
    if (BusyScope::isClosing(this))
        return;
    QList<quint8> boardValues;
    QList<quint8> noIdValues;
    // Every register of regData.regs must be in regMap; one missing register sets both labels to
    // error. The No-ID list uses regData's own value where it has one, and the board value
    // otherwise.
    for (auto it = regData.regs.constBegin(); it != regData.regs.constEnd(); ++it) {
        if (!regMap.contains(it.key())) {
            if (noIdLabel)
                noIdLabel->setText(QStringLiteral("No ID CRC: error"));
            crcLabel->setText(QStringLiteral("Reg   CRC: error"));
            return;
        }
        const quint8 value = regMap.value(it.key());
        boardValues.append(value);
        noIdValues.append(regData.noIdRegs.contains(it.key()) ? regData.noIdRegs.value(it.key()) : value);
    }
    crcLabel->setText(QString::asprintf("Reg   CRC: 0x%04X", crcOf(boardValues)));
    if (noIdLabel)
        noIdLabel->setText(QString::asprintf("No ID CRC: 0x%04X", crcOf(noIdValues)));
}

bool RegisterDialog::readRegisters(QMap<quint8, quint8>& regs)
{
    // The request is built from the map's keys; each register answered Ok is written back into
    // regs.
    return exchangeRegisters(TaviProtocol::registerReadRequest(regs.keys()), tr("Reg query value is failed: \n"),
                             &regs);
}

bool RegisterDialog::writeRegisters(QMap<quint8, quint8> regs)
{
    return exchangeRegisters(TaviProtocol::registerWriteRequest(chipInfo.cid, regs),
                             tr("Reg set value is failed: \n"), nullptr);
}

bool RegisterDialog::exchangeRegisters(const TaviPacket& request, const QString& failureText,
                                       QMap<quint8, quint8>* readBack)
{
    if (BusyScope::isClosing(this))
        return false;
    // The close waits for the exchange: the dialog announces it has finished only afterwards.
    BusyScope scope(this);

    TaviPacket response;
    // A failed transfer returns false without a message.
    if (!SerialManager::instance()->writeReadTavi(request, response, 3, 3000))
        return false;

    QString failures;
    int failed = 0;
    const TaviItemList items = response.items();
    // Failed registers are listed by name with a line break after every fifth. For example, 7
    // failures give 5 names, a break, then 2 names.
    for (int i = 0; i < items.size(); ++i) {
        const TaviItem item = items.at(i);
        if (item.reply != TaviProtocol::Result::Ok) {
            failures += regName(TaviProtocol::registerNumber(item.oid)) + QStringLiteral(", ");
            if (++failed % 5 == 0)
                failures += QLatin1Char('\n');
        } else if (readBack) {
            // The value is stored even when other items of the same reply fail. When readBack is
            // regMap itself, those values are already in place although false is returned.
            readBack->insert(TaviProtocol::registerAddress(item.oid), static_cast<quint8>(item.value() & 0xFF));
        }
    }
    if (!failures.isEmpty()) {
        UiPrompter::instance()->information(this, tr("Tips:"), failureText + failures, QMessageBox::Ok);
        return false;
    }
    // A close came meanwhile: the answer is not drawn into a dialog on its way out.
    return !BusyScope::isClosing(this);
}

void RegisterDialog::initialRead()
{
    if (BusyScope::isClosing(this))
        return;
    // The whole dialog is disabled during the exchange, so no second request can start from a
    // click.
    setEnabled(false);
    if (readRegisters(regMap))
        refreshTable();
    setEnabled(true);
    if (BusyScope::isClosing(this))
        return;
    // Selects the top-left cell and loads it into the editor, even when the read failed and the
    // database values are shown.
    const QModelIndex first = model->index(0, 0);
    view->setCurrentIndex(first);
    onClickedItem(first);
}

bool RegisterDialog::cellRegister(const QModelIndex& index, int& address, int& value) const
{
    // Matches both two- and four-digit names. For example, "Reg1A = 0x3F" gives address 26 and
    // value 63.
    static const QRegularExpression cell(QStringLiteral("Reg([0-9A-Fa-f]+)\\s*=\\s*0x([0-9A-Fa-f]+)"));
    const QRegularExpressionMatch match = cell.match(index.data(Qt::DisplayRole).toString());
    if (!match.hasMatch())
        return false;
    address = static_cast<int>(match.captured(1).toUInt(nullptr, 16));
    value = static_cast<int>(match.captured(2).toUInt(nullptr, 16));
    return true;
}

void RegisterDialog::onClickedItem(const QModelIndex& index)
{
    if (BusyScope::isClosing(this))
        return;
    int address = 0;
    int value = 0;
    if (!cellRegister(index, address, value))
        return;
    // Only the low byte is kept, matching the keys of regMap.
    currentReg = static_cast<quint8>(address & 0xFF);
    showCurrentRegister();
}

void RegisterDialog::onDoubleClickedItem(const QModelIndex& clicked)
{
    if (BusyScope::isClosing(this))
        return;
    // The re-read rebuilds the table's items, so the clicked index dies with them: keep its cell.
    const int row = clicked.row();
    const int column = clicked.column();
    setEnabled(false);
    // Reads every register currently in regMap in one request.
    if (readRegisters(regMap)) {
        refreshTable();
        onClickedItem(model->index(row, column));
    }
    // Once a close has started, the widgets are no longer touched.
    if (BusyScope::isClosing(this))
        return;
    view->setCurrentIndex(model->index(row, column));
    setEnabled(true);
}

void RegisterDialog::copyBack(const QMap<quint8, quint8>& regs)
{
    for (auto it = regs.constBegin(); it != regs.constEnd(); ++it) {
        // Only addresses already in regMap are updated; others in the reply are dropped, so the
        // grid never grows here.
        if (regMap.contains(it.key()))
            regMap.insert(it.key(), it.value());
    }
}

void RegisterDialog::showExchanged(const QMap<quint8, quint8>& regs)
{
    copyBack(regs);
    // refreshTable clears the model, so the current cell is remembered first and restored
    // afterwards by its row and column.
    const QModelIndex selected = rememberedSelection();
    refreshTable();
    restoreSelection(selected);
}

QModelIndex RegisterDialog::rememberedSelection() const
{
    return view->currentIndex();
}

void RegisterDialog::restoreSelection(const QModelIndex& index)
{
    if (!index.isValid() || BusyScope::isClosing(this))
        return;
    // A new index is taken from the rebuilt model at the same row and column; the saved index is
    // used only for its position.
    view->setCurrentIndex(model->index(index.row(), index.column()));
}

void RegisterDialog::onClickedReadBtn()
{
    if (BusyScope::isClosing(this))
        return;
    setEnabled(false);
    // Reads just the register shown in the editor.
    QMap<quint8, quint8> regs{{currentReg, 0}};
    if (readRegisters(regs)) {
        showExchanged(regs);
    }
    setEnabled(true);
}

void RegisterDialog::onClickedWriteBtn()
{
    if (BusyScope::isClosing(this))
        return;
    setEnabled(false);
    // The editor text is parsed as hex and its low byte is written to the current register.
    const quint8 value = static_cast<quint8>(hexValue(regEdit->text()) & 0xFF);
    QMap<quint8, quint8> regs{{currentReg, value}};
    if (writeRegisters(regs)) {
        showExchanged(regs);
    }
    setEnabled(true);
}

void RegisterDialog::onShowContextMenu(const QPoint& pos)
{
    if (BusyScope::isClosing(this))
        return;
    // Kept in a member because the menu action calls onAddListItem with no arguments.
    contextIndex = view->indexAt(pos);
    QMenu menu(this);
    if (contextIndex.isValid()) {
        menu.addAction(tr("Add List"), this, &RegisterDialog::onAddListItem);
        // A right-click on a cell also makes that register the current one in the editor.
        onClickedItem(contextIndex);
    }
    menu.exec(view->viewport()->mapToGlobal(pos));
}

void RegisterDialog::onAddListItem()
{
    addListItem(contextIndex);
}

void RegisterDialog::addListItem(const QModelIndex& index)
{
    if (BusyScope::isClosing(this) || !index.isValid())
        return;
    int address = 0;
    int value = 0;
    if (!cellRegister(index, address, value))
        return;
    address &= 0xFF;
    // The new edit starts with the cell's value. An existing edit for the same address is replaced
    // and deleted later, so each address appears once in the list.
    auto* edit = new QLineEdit(QString::asprintf("0x%02X", value & 0xFF), listBox);
    if (QLineEdit* old = listValues.value(address))
        old->deleteLater();
    listValues.insert(address, edit);
    refreshRegList();
}

void RegisterDialog::refreshRegList()
{
    if (listValues.isEmpty()) {
        listBox->hide();
        return;
    }
    // The value edits are kept; the rows around them are built again.
    const QList<QWidget*> children = listBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (qobject_cast<QPushButton*>(child) || qobject_cast<QLabel*>(child)) {
            child->hide();
            child->deleteLater();
        }
    }
    // The old layout has to go before a new one can be set on listBox; deleting a layout does not
    // delete its widgets.
    delete listBox->layout();
    listBox->show();

    auto* layout = new QVBoxLayout(listBox);
    for (auto it = listValues.constBegin(); it != listValues.constEnd(); ++it) {
        const int address = it.key();
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new QLabel(QString::asprintf("Reg%02X = ", address), listBox));
        row->addWidget(it.value());
        it.value()->show();
        auto* read = new QPushButton(tr("R"), listBox);
        auto* write = new QPushButton(tr("W"), listBox);
        auto* remove = new QPushButton(QStringLiteral("-"), listBox);
        for (QPushButton* b : {read, write, remove}) {
            b->setFixedWidth(20);
            row->addWidget(b);
        }
        // Each lambda holds its own row's address by value, so the buttons still work after the
        // list is rebuilt.
        connect(read, &QPushButton::clicked, this, [this, address] { readListRegister(address); });
        connect(write, &QPushButton::clicked, this, [this, address] { writeListRegister(address); });
        connect(remove, &QPushButton::clicked, this, [this, address] { removeListRegister(address); });
        layout->addLayout(row);
    }
    auto* buttons = new ButtonRow;
    buttons->addButton(tr("Reads"), listBox, this, &RegisterDialog::onClickedReadsBtn);
    buttons->addButton(tr("Sets"), listBox, this, &RegisterDialog::onClickedSetsBtn);
    layout->addLayout(buttons);
}

void RegisterDialog::updateListValues()
{
    for (auto it = listValues.constBegin(); it != listValues.constEnd(); ++it) {
        // Edits for addresses that are not in regMap keep their text.
        if (regMap.contains(static_cast<quint8>(it.key())))
            it.value()->setText(QString::asprintf("0x%02X", regMap.value(static_cast<quint8>(it.key()))));
    }
}

bool RegisterDialog::listValue(int address, quint8& value)
{
    QLineEdit* edit = listValues.value(address);
    bool ok = false;
    const uint parsed = edit ? hexValue(edit->text(), &ok) : 0;
    // Example: "0x1FF" parses to 511 and is rejected for being above 0xFF; "g1" does not parse at
    // all. In either case nothing is sent.
    if (!ok || parsed > 0xFF) {
        // A typo must not reach the chip as 0 or as its low byte.
        UiPrompter::instance()->information(
            this, tr("Tips:"),
            tr("%1 value [%2] is not a hexadecimal byte (0x00 to 0xFF), nothing was written!")
                .arg(QString::asprintf("Reg%02X", address), edit ? edit->text() : QString()),
            QMessageBox::Ok);
        return false;
    }
    value = static_cast<quint8>(parsed);
    return true;
}

void RegisterDialog::readListRegister(int address)
{
    if (BusyScope::isClosing(this))
        return;
    setEnabled(false);
    QMap<quint8, quint8> regs{{static_cast<quint8>(address), 0}};
    if (readRegisters(regs)) {
        // The read value goes into regMap and the grid, and into this row's edit, so it replaces
        // what the user typed there.
        copyBack(regs);
        for (auto it = regs.constBegin(); it != regs.constEnd(); ++it) {
            if (QLineEdit* edit = listValues.value(it.key()))
                edit->setText(QString::asprintf("0x%02X", it.value()));
        }
        refreshTable();
    }
    setEnabled(true);
}

void RegisterDialog::writeListRegister(int address)
{
    if (BusyScope::isClosing(this))
        return;
    quint8 value = 0;
    // An invalid edit shows a message and sends nothing.
    if (!listValue(address, value))
        return;
    setEnabled(false);
    QMap<quint8, quint8> regs{{static_cast<quint8>(address), value}};
    if (writeRegisters(regs)) {
        copyBack(regs);
        refreshTable();
    }
    setEnabled(true);
}

void RegisterDialog::removeListRegister(int address)
{
    // take() removes the address from the map, so the rebuild no longer creates its row.
    if (QLineEdit* edit = listValues.take(address)) {
        edit->hide();
        edit->deleteLater();
    }
    refreshRegList();
}

void RegisterDialog::onClickedReadsBtn()
{
    if (BusyScope::isClosing(this))
        return;
    setEnabled(false);
    QMap<quint8, quint8> regs;
    for (auto it = listValues.constBegin(); it != listValues.constEnd(); ++it)
        regs.insert(static_cast<quint8>(it.key()), 0);
    // All list registers are read in one request. updateListValues then copies the new regMap
    // values into their edits.
    if (readRegisters(regs)) {
        showExchanged(regs);
        updateListValues();
    }
    setEnabled(true);
}

void RegisterDialog::onClickedSetsBtn()
{
    if (BusyScope::isClosing(this))
        return;
    QMap<quint8, quint8> regs;
    for (auto it = listValues.constBegin(); it != listValues.constEnd(); ++it) {
        quint8 value = 0;
        // A single invalid value stops the whole batch before anything is sent.
        if (!listValue(it.key(), value))
            return;
        regs.insert(static_cast<quint8>(it.key()), value);
    }
    setEnabled(false);
    if (writeRegisters(regs)) {
        showExchanged(regs);
    }
    setEnabled(true);
}

void RegisterDialog::onRegEditChanged(const QString& text)
{
    // Unparsable text gives 0 and clears every box; the boxes show only bits 0 to 7 of the value.
    const uint value = hexValue(text);
    for (auto it = bitBoxes.constBegin(); it != bitBoxes.constEnd(); ++it)
        it.value()->setChecked((value >> it.key()) & 1);
}

void RegisterDialog::onClickedRegCheckBox()
{
    // Sums the checked bits; for example, bits 7 and 0 give 0x81.
    uint value = 0;
    for (auto it = bitBoxes.constBegin(); it != bitBoxes.constEnd(); ++it) {
        if (it.value()->isChecked())
            value += 1u << it.key();
    }
    regEdit->setText(QString::asprintf("0x%02X", value));
}

void RegisterDialog::done(int result)
{
    // Nothing to stop: the exchange under way is one request, and the dialog's calls look at
    // isClosing() before they start another or draw an answer.
    BusyScope::closeWhenIdle(
        this, [] {}, [this, result] { QDialog::done(result); });
}
