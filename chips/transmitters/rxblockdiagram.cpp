/*
 * Builds the receivers' block diagram from parentless widgets in a grid, then wraps the grid's
 * column in a borderless group box. The widgets get their parent only when the box takes the
 * layout. The caller receives the box, and with it the antenna, the button and the arrow it passed
 * in.
 */
#include "rxblockdiagram.h"

#include "antenna.h"
#include "arrow.h"
#include "chipwidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QGroupBox* RxBlockDiagram::build(ChipWidget* page, int chipTab, Arrow* dataArrow)
{
    auto* antenna = new Antenna(4);
    antenna->setText(QCoreApplication::translate(page->metaObject()->className(), "RFI"));
    antenna->setFixedHeight(60);
    auto* spacer = new QLabel;
    spacer->setFixedHeight(18);

    auto* chipButton = new QPushButton(page->chipInfo().name);
    chipButton->setFixedSize(160, 40);
    // The lambda holds chipTab by value, so each click re-emits the page's tab signal with the tab
    // chosen when the diagram was built.
    QObject::connect(chipButton, &QPushButton::clicked, page,
                     [page, chipTab] { emit page->tabIndexActived(chipTab); });

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The antenna spans rows 0 and 1 of column 0. The 18-pixel spacer fills row 0 of column 1, so
    // the button and the arrow both start at row 1 and sit level.
    grid->addWidget(antenna, 0, 0, 2, 1);
    grid->addWidget(spacer, 0, 1);
    grid->addWidget(chipButton, 1, 1, 2, 3);
    grid->addWidget(dataArrow, 1, 4, 2, 1);

    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    return box(column);
}

QGroupBox* RxBlockDiagram::box(QVBoxLayout* column)
{
    auto* outer = new QGroupBox;
    outer->setLayout(column);
    outer->setStyleSheet(QStringLiteral("QGroupBox{border:none; height:120px;}"));
    return outer;
}
