/*
 * Paints the antenna with the base class's pen. A mast runs down the centre from headSize to the
 * bottom, and two head lines run from the mast top out to the top edge. A feed line runs from the
 * mast foot to the left or right edge, with its label beside it. Example with the defaults 80 by
 * 80, line width 1 and head 20: the mast is at x 40 and the head lines reach (30,0) and (50,0).
 */
#include "antenna.h"

#include <QLineF>
#include <QPainter>

Antenna::Antenna(int directionValue, QWidget* parent)
    : DiagramSymbol(80, 80, parent), direction(directionValue)
{
}

Antenna::~Antenna() = default;

void Antenna::setHeadSize(int size)
{
    headSize = size;
    update();
}

void Antenna::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    preparePainter(painter);
    const int hs = headSize;
    const int lw = lineWidth;
    const int x = w / 2 - lw / 2;
    const int len = text.size();
    painter.drawLine(x, hs, x, h);
    painter.drawLine(x, hs, w / 2 - lw / 2 - hs / 2, 0);
    painter.drawLine(x, hs, w / 2 + lw / 2 + hs / 2, 0);
    if (direction == Qt::LeftArrow) {
        painter.drawLine(x, h, 0, h - lw);
        painter.drawText(w / 4 - 3 * len, h - lw - 2, text);
    } else {
        painter.drawLine(x, h, w, h - lw);
        painter.drawText(3 * (w / 4) - 3 * len, h - lw - 2, text);
    }
}
