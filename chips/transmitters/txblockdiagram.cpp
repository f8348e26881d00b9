/*
 * Builds the transmitter block diagram as a zero-spaced grid inside a parentless group box: the
 * antenna at the left, the chip button in the middle, the data arrow at the right and, when asked,
 * a clock path of two lines and an arrow below. Both public forms funnel into the four-argument
 * build, which fills a Parts record. The full form copies the clock pointers out of that record
 * for the page's hook, and the short form discards it.
 */
#include "txblockdiagram.h"

#include "antenna.h"
#include "arrow.h"
#include "chipwidget.h"
#include "line.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kChipTab = 0x20;
}

QGroupBox* TxBlockDiagram::build(ChipWidget* page, QPointer<Arrow>& clockArrow, QPointer<Line>& clockLineV,
                                 QPointer<Line>& clockLineH)
{
    Parts parts;
    QGroupBox* box = build(page, kChipTab, true, parts);
    clockArrow = parts.clockArrow;
    clockLineV = parts.clockLineV;
    clockLineH = parts.clockLineH;
    return box;
}

QGroupBox* TxBlockDiagram::build(ChipWidget* page)
{
    Parts parts;
    return build(page, kChipTab, false, parts);
}

QGroupBox* TxBlockDiagram::build(ChipWidget* page, int chipTab, bool withClock, Parts& parts)
{
    // Reset first, so the clock members stay null when withClock is false even if the caller
    // passes a Parts it has used before.
    parts = Parts();
    const char* context = page->metaObject()->className();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto* antenna = new Antenna(4);
    antenna->setFixedHeight(withClock ? 60 : 63);
    antenna->setText(QCoreApplication::translate(context, "RFO"));
    grid->addWidget(antenna, 0, 0, 2, 1);

    auto* spacer = new QLabel;
    // With the clock path, the spacer pushes the chip button down by 38 pixels to make room for
    // the lines below; without it, the spacer takes no height.
    spacer->setFixedHeight(withClock ? 38 : 0);
    grid->addWidget(spacer, 0, 1, 1, 1);

    auto* chipButton = new QPushButton(page->chipInfo().name);
    chipButton->setFixedSize(160, 40);
    // A click emits the page's tab signal with chipTab, which is 0x20 for both shorter forms.
    QObject::connect(chipButton, &QPushButton::clicked, page,
                     [page, chipTab] { emit page->tabIndexActived(chipTab); });
    grid->addWidget(chipButton, 1, 1, 2, 3);

    auto* dataArrow = new Arrow(3);
    dataArrow->setFixedWidth(100);
    dataArrow->setText(QCoreApplication::translate(context, "Data"));
    grid->addWidget(dataArrow, 1, 4, 2, 1);
    parts.dataArrow = dataArrow;

    if (withClock) {
        auto* lineV = new Line(2);
        lineV->setFixedWidth(2);
        grid->addWidget(lineV, 3, 2, 2, 1);
        auto* lineH = new Line(1);
        lineH->setFixedHeight(2);
        grid->addWidget(lineH, 4, 3, 2, 1);
        auto* arrow = new Arrow(4);
        arrow->setFixedWidth(100);
        arrow->setText(QCoreApplication::translate(context, "Clock"));
        grid->addWidget(arrow, 4, 4, 2, 1);
        parts.clockArrow = arrow;
        parts.clockLineV = lineV;
        parts.clockLineH = lineH;
    }

    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    auto* box = new QGroupBox;
    box->setLayout(column);
    box->setStyleSheet(QStringLiteral("QGroupBox{border:none; height:143px;}"));
    return box;
}
