/*
 * Paints one of four arrows with the base class's pen along the centre line of its box; any other
 * direction value, such as Qt::NoArrow, paints nothing.
 */
#include "arrow.h"

#include <QLineF>
#include <QPainter>

Arrow::Arrow(int directionValue, QWidget* parent) : DiagramSymbol(80, 30, parent), direction(directionValue)
{
}

Arrow::~Arrow() = default;

void Arrow::setArrowSize(int size)
{
    arrowSize = size;
    update();
}

void Arrow::setDirection(int newDirection)
{
    direction = newDirection;
    update();
}

void Arrow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    preparePainter(painter);
    const int lw = lineWidth;
    const int x0 = w / 2 - lw / 2;
    const int y0 = h / 2 - lw / 2;
    // d is the head's spread across the shaft and e its length along it. With the default size 10,
    // d is about 5.9 and e is 5, so an up arrow's head lines run from the tip to about 5.9 pixels
    // either side, 5 pixels down.
    const double d = arrowSize / 1.7;
    const int e = arrowSize / 2;
    const int len = text.size();
    switch (direction) {
    case Qt::UpArrow:
        painter.drawLine(x0, 0, x0, h);
        painter.drawLine(QLineF(x0, 0, x0 + d, e));
        painter.drawLine(QLineF(x0, 0, x0 - d, e));
        break;
    case Qt::DownArrow:
        painter.drawLine(x0, h, x0, 0);
        painter.drawLine(QLineF(x0, h, x0 + d, h - e));
        painter.drawLine(QLineF(x0, h, x0 - d, h - e));
        break;
    case Qt::LeftArrow:
        // The label sits just above the shaft, shifted left three pixels per character to centre
        // it roughly.
        painter.drawText(w / 2 - 3 * len, h / 2 - lw - 2, text);
        painter.drawLine(0, y0, w, y0);
        painter.drawLine(QLineF(0, y0, d, y0 + e));
        painter.drawLine(QLineF(0, y0, d, y0 - e));
        break;
    case Qt::RightArrow:
        painter.drawText(w / 2 - 3 * len, h / 2 - lw - 2, text);
        painter.drawLine(0, y0, w, y0);
        painter.drawLine(QLineF(w, y0, w - d, y0 + e));
        painter.drawLine(QLineF(w, y0, w - d, y0 - e));
        break;
    default:
        break;
    }
}
