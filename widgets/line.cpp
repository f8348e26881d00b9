/*
 * Paints one straight line through the middle of the symbol, using the painter that preparePainter
 * sets up.
 */
#include "line.h"

#include <QLineF>
#include <QPainter>

Line::Line(int orientationValue, QWidget* parent)
    : DiagramSymbol(80, 30, parent), orientation(orientationValue)
{
}

Line::~Line() = default;

void Line::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    preparePainter(painter);
    const int lw = lineWidth;
    // Any value but Qt::Vertical draws horizontally; the line sits lw / 2 before the middle
    // coordinate, e.g. 2 pixels for a line width of 4.
    if (orientation == Qt::Vertical)
        painter.drawLine(w / 2 - lw / 2, 0, w / 2 - lw / 2, h);
    else
        painter.drawLine(0, h / 2 - lw / 2, w, h / 2 - lw / 2);
}
