/*
 * Turns hexadecimal text typed into the edit into bytes, has TaviPacket decode them as one frame,
 * and lists the decoded fields in a two-column tree model shown below the buttons. Each Analyze
 * press empties the model first, so the tree only ever shows the latest result. A frame that fails
 * to decode leaves a single error row. Nothing here sends data anywhere.
 */
#include "tavitoolsdialog.h"

#include "taviprotocol.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

TaviToolsDialog::TaviToolsDialog(QWidget* parent) : QDialog(parent)
{
    textEdit = new QTextEdit(this);
    // The edit starts with a preset hex text, so Analyze gives a result before anything is typed.
    textEdit->setPlainText(QStringLiteral("bb01000e000600010001000600090003099c55"));
    auto* clear = new QPushButton(tr("Clear"), this);
    connect(clear, &QPushButton::clicked, textEdit, &QTextEdit::clear);
    auto* analyze = new QPushButton(tr("Analyze"), this);
    connect(analyze, &QPushButton::clicked, this, &TaviToolsDialog::onClickedAnalyzeBtn);
    treeView = new QTreeView(this);
    model = new QStandardItemModel(this);
    // Two columns, the field name and its value text; every row built in this dialog passes
    // exactly two texts to makeRow.
    model->setColumnCount(2);
    treeView->setModel(model);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(analyze);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textEdit);
    layout->addLayout(buttons);
    layout->addWidget(treeView);

    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Tavi Protocol"));
}

TaviToolsDialog::~TaviToolsDialog() = default;

QSize TaviToolsDialog::sizeHint() const
{
    return QSize(726, 448);
}

// Gives eight labels, the digits 1 to 8, each padded with trailing blanks.
QStringList TaviToolsDialog::rulerText()
{
    QStringList texts;
    for (int i = 1; i <= 8; ++i)
        texts << tr("%1        ").arg(i);
    return texts;
}

// Builds one row with one new item per text, in order; the items belong to whichever model or
// parent item the row is appended to.
QList<QStandardItem*> TaviToolsDialog::makeRow(const QStringList& texts)
{
    QList<QStandardItem*> row;
    for (const QString& text : texts)
        row << new QStandardItem(text);
    return row;
}

void TaviToolsDialog::onClickedAnalyzeBtn()
{
    // Characters that are not hex digits are skipped, so blanks and line breaks may separate bytes.
    const QByteArray frame = QByteArray::fromHex(textEdit->toPlainText().toUtf8());
    TaviPacket packet;
    const bool ok = packet.decodeFrame(frame);
    // The model is emptied after decoding but before filling, so every press replaces the previous
    // tree, even when decoding fails.
    model->removeRows(0, model->rowCount());
    if (ok)
        showPacket(packet);
    else
        model->appendRow(makeRow({QStringLiteral("Analyze"), QStringLiteral("Error")}));
}

void TaviToolsDialog::showPacket(const TaviPacket& packet)
{
    model->appendRow(makeRow({QStringLiteral("Head"), QString::asprintf("0x%02X", packet.head())}));
    model->appendRow(makeRow({QStringLiteral("Cmd"), QString::asprintf("0x%02X", packet.cmd())}));
    model->appendRow(makeRow({QStringLiteral("Length"), QString::asprintf("0x%04X", packet.length())}));
    const TaviItemList items = packet.items();
    for (int i = 0; i < items.size(); ++i) {
        const TaviItem item = items.at(i);
        const QString data = QString::fromLatin1(item.data.toHex().toUpper());
        // Each item gets one parent row holding a one-line summary, with four child rows under its
        // first column that show the same values separately. For an item with len 3 the summary
        // shows Len:3, while its len child shows 0x0008.
        QList<QStandardItem*> row = makeRow(
            {QStringLiteral("OID"),
             QString::asprintf("0x%04X -> [Len:%d][Reply:0x%02X][Data:", item.oid, item.len, item.reply) +
                 data + QStringLiteral("]")});
        // The decoded len is the claimed data count; the wire length adds the 5 header bytes.
        row.first()->appendRow(
            makeRow({QStringLiteral("len"),
                     QString::asprintf("0x%04X", item.len + TaviProtocol::Frame::ItemHeaderSize)}));
        row.first()->appendRow(makeRow({QStringLiteral("Oid"), QString::asprintf("0x%04X", item.oid)}));
        row.first()->appendRow(makeRow({QStringLiteral("Reply"), QString::asprintf("0x%02X", item.reply)}));
        row.first()->appendRow(makeRow({QStringLiteral("Buffer"), QStringLiteral("0x") + data}));
        // The parent row is appended only after its children are attached, so the model receives
        // it complete.
        model->appendRow(row);
    }
    // CRC and Tail rows always come after every item row.
    model->appendRow(makeRow({QStringLiteral("CRC"), QString::asprintf("0x%04X", packet.crc())}));
    model->appendRow(makeRow({QStringLiteral("Tail"), QString::asprintf("0x%02X", packet.tail())}));
}
