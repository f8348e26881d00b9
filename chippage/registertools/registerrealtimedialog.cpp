/*
 * Shows the register image passed to setRegData as a grid of "RegXX = 0xYY" cells, with its CRC at
 * the bottom and the picked register's bits in a side panel. refreshCells rebuilds the model from
 * regData and reselects the cell of selectedReg; resizeEvent rebuilds only when the number of
 * columns that fit changes. onClickedItem reads the address and value back out of the cell text,
 * so that text format is what links the grid to the bit panel.
 */
#include "registerrealtimedialog.h"

#include "registergridview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Pixel width per column when resizeEvent works out how many columns fit.
constexpr int kCellWidth = 105;
}

RegisterRealTimeDialog::RegisterRealTimeDialog(QWidget* parent) : QDialog(parent)
{
    model = new QStandardItemModel(this);
    view = new RegisterGridView(model, this);
    connect(view, &QTableView::clicked, this, &RegisterRealTimeDialog::onClickedItem);

    auto* bitsBox = new QGroupBox(this);
    bitsBox->setFixedWidth(200);
    auto* bitsLayout = new QVBoxLayout(bitsBox);
    auto* hexRow = new QHBoxLayout;
    hexLabel = new QLabel(bitsBox);
    hexRow->addWidget(hexLabel);
    bitsLayout->addLayout(hexRow);
    auto* bitGrid = new QGridLayout;
    bitGrid->addWidget(new QLabel(tr("Bit:"), bitsBox), 0, 0);
    // Bit 7 goes in column 1, beside the "Bit:" label in column 0, and bit 0 in column 8.
    for (int bit = 7; bit >= 0; --bit) {
        bitGrid->addWidget(new QLabel(QString::number(bit), bitsBox), 0, 8 - bit);
        auto* box = new QCheckBox(bitsBox);
        box->setEnabled(false);
        bitGrid->addWidget(box, 1, 8 - bit);
        bitBoxes.insert(bit, box);
    }
    bitsLayout->addLayout(bitGrid);
    bitsLayout->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(view);
    top->addWidget(bitsBox);
    auto* bottom = new QHBoxLayout;
    crcLabel = new QLabel(this);
    bottom->addWidget(crcLabel);
    bottom->addStretch();
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/zavix.png")));
    setWindowTitle(tr("Real Time Register(导出寄存器,实时更新界面寄存器)"));
}

RegisterRealTimeDialog::~RegisterRealTimeDialog() = default;

QSize RegisterRealTimeDialog::sizeHint() const
{
    return QSize(800, 576);
}

void RegisterRealTimeDialog::setRegData(S_RegData data)
{
    regData = data;
    crcLabel->setText(QString::asprintf("CRC : 0x%04X", regData.crc));
    refreshCells();
}

void RegisterRealTimeDialog::refreshCells()
{
    model->clear();
    if (regData.regs.isEmpty())
        return;
    // Never more columns than registers and never fewer than one: 3 registers with columnCount 6
    // give 3 columns.
    const int columns = qBound(1, columnCount, regData.regs.size());
    model->setColumnCount(columns);
    int i = 0;
    // Stays 0 when selectedReg is not in the map, so the first cell is selected then.
    int selectedIndex = 0;
    for (auto it = regData.regs.constBegin(); it != regData.regs.constEnd(); ++it, ++i) {
        // Cells fill row by row in key order: with 4 columns the sixth register lands in row 1,
        // column 1.
        model->setItem(i / columns, i % columns,
                       new QStandardItem(QString::asprintf("Reg%02X = 0x%02X", it.key(), it.value())));
        if (it.key() == selectedReg)
            selectedIndex = i;
    }
    const QModelIndex current = model->index(selectedIndex / columns, selectedIndex % columns);
    view->setCurrentIndex(current);
    // setCurrentIndex does not emit clicked, so the hex label and bits are refreshed here
    // directly.
    onClickedItem(current);
}

void RegisterRealTimeDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A 600-pixel view gives 600 / 105 = 5 columns, then capped at the register count.
    const int columns = qBound(1, view->width() / kCellWidth, qMax(1, regData.regs.size()));
    if (columns != columnCount) {
        columnCount = columns;
        refreshCells();
    }
}

void RegisterRealTimeDialog::onClickedItem(const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    hexLabel->setText(tr("Hex: ") + text);

    const int equals = text.indexOf(QLatin1Char('='));
    // The hex text between "Reg" and "=" is the address: "Reg1A = 0x3F" gives 0x1A, and an
    // unreadable name gives 0.
    const QString name = text.contains(QLatin1String("Reg"))
                             ? text.mid(3, equals < 0 ? -1 : equals - 3).trimmed()
                             : text.trimmed();
    bool ok = false;
    const int address = static_cast<int>(name.toUInt(&ok, 16));
    selectedReg = ok ? address : 0;

    const int valueAt = text.indexOf(QLatin1String("= "));
    if (valueAt < 0)
        return;
    QString valueText = text.mid(valueAt + 2).trimmed();
    if (!valueText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return;
    const uint value = valueText.mid(2).toUInt(&ok, 16);
    if (!ok)
        return;
    // Each box mirrors one bit of the value: 0x3F checks bits 0 to 5.
    for (auto it = bitBoxes.constBegin(); it != bitBoxes.constEnd(); ++it) {
        // Enabled only for the moment of setting: the user must not change them.
        it.value()->setEnabled(true);
        it.value()->setChecked((value >> it.key()) & 1);
        it.value()->setEnabled(false);
    }
}
