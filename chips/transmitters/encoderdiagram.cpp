/*
 * Builds the diagram box of an encoder transmitter page: either the block diagram from
 * TxBlockDiagram or a row of six field buttons with title boxes above and below. Each build
 * deletes the previous hidden holder and makes twelve fresh title boxes under a new one. For the
 * frame-row face it also puts arrows and lines there, so the members always name the current set.
 * Each button emits the page's tabIndexActived with its group's tab.
 */
#include "encoderdiagram.h"

#include "arrow.h"
#include "chipwidget.h"
#include "line.h"
#include "stylesheets.h"
#include "txblockdiagram.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The chip button of the block diagram opens this group's tab; a page without it ignores the click.
constexpr int kChipTab = 0x27;

// The button text, kept untranslated but marked for the EncoderDiagram context, and the tab its
// click asks for.
struct Field
{
    const char* text;
    int tab;
};

const Field kFields[] = {
    {QT_TRANSLATE_NOOP("EncoderDiagram", "Preamble"), 0x31}, {QT_TRANSLATE_NOOP("EncoderDiagram", "SyncWord"), 0x32},
    {QT_TRANSLATE_NOOP("EncoderDiagram", "ID/ADDR"), 0x33},  {QT_TRANSLATE_NOOP("EncoderDiagram", "Key"), 0x34},
    {QT_TRANSLATE_NOOP("EncoderDiagram", "LBD"), 0x35},      {QT_TRANSLATE_NOOP("EncoderDiagram", "Stop Bit"), 0x36},
};
} // namespace

QGroupBox* EncoderDiagram::build(ChipWidget* page, int packetIndex, bool withClock)
{
    // Deleting the old holder also deletes the unplaced widgets of the previous build, so their
    // QPointers read null until they are reassigned below.
    delete holder;
    holder = new QWidget(page);
    // Children of a hidden widget stay off screen even after setVisible(true).
    holder->hide();

    QPointer<QGroupBox>* boxes[] = {&preambleTopBox, &preambleBottomBox, &syncWordTopBox, &syncWordBottomBox,
                                    &idAddrTopBox,   &idAddrBottomBox,   &keyTopBox,      &keyBottomBox,
                                    &lbdTopBox,      &lbdBottomBox,      &stopBitTopBox,  &stopBitBottomBox};
    // All twelve boxes are made for either face. The frame row moves them into its grid; the block
    // diagram leaves them in the holder.
    for (QPointer<QGroupBox>* box : boxes)
        *box = new QGroupBox(holder);

    QGroupBox* outer = nullptr;
    if (packetIndex == 0) {
        TxBlockDiagram::Parts parts;
        outer = TxBlockDiagram::build(page, kChipTab, withClock, parts);
        dataArrow = parts.dataArrow;
        clockArrow = parts.clockArrow;
        clockLineV = parts.clockLineV;
        clockLineH = parts.clockLineH;
    } else {
        dataArrow = new Arrow(3, holder);
        // Without a clock the clock members are null, so the hooks skip them.
        clockArrow = withClock ? new Arrow(4, holder) : nullptr;
        clockLineV = withClock ? new Line(2, holder) : nullptr;
        clockLineH = withClock ? new Line(1, holder) : nullptr;
        outer = buildFrameRow(page);
    }
    // The borderless, fixed-height style applies to both faces.
    outer->setStyleSheet(QStringLiteral("QGroupBox{border:none; height:143px;}"));
    return outer;
}

QGroupBox* EncoderDiagram::buildFrameRow(ChipWidget* page)
{
    const QPointer<QGroupBox> tops[] = {preambleTopBox, syncWordTopBox, idAddrTopBox,
                                        keyTopBox,      lbdTopBox,      stopBitTopBox};
    const QPointer<QGroupBox> bottoms[] = {preambleBottomBox, syncWordBottomBox, idAddrBottomBox,
                                           keyBottomBox,      lbdBottomBox,      stopBitBottomBox};
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Column c of tops, bottoms and kFields must name the same field; the three six-entry arrays
    // have to line up.
    for (int column = 0; column < 6; ++column) {
        tops[column]->setStyleSheet(topTitleGroupStyle);
        bottoms[column]->setStyleSheet(bottomTitleGroupStyle);
        auto* button = new QPushButton(QCoreApplication::translate("EncoderDiagram", kFields[column].text));
        button->setFixedSize(120, 40);
        button->setContentsMargins(0, 0, 0, 0);
        const int tab = kFields[column].tab;
        // The lambda copies page and tab. With page as the context, the connection ends when the
        // page is deleted.
        QObject::connect(button, &QPushButton::clicked, page, [page, tab] { emit page->tabIndexActived(tab); });
        grid->addWidget(tops[column], 0, column);
        grid->addWidget(button, 1, column);
        grid->addWidget(bottoms[column], 2, column);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addLayout(grid);
    row->addStretch();
    auto* column = new QVBoxLayout;
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
    // Returned without a parent, so whoever places it takes it over.
    auto* outer = new QGroupBox;
    outer->setLayout(column);
    return outer;
}
