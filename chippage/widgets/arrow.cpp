/*
 * Paints a straight arrow in one of the four Qt::ArrowType directions from a stored size, pen
 * width, head size, color and label; every setter stores its value and repaints, and the size
 * setters keep the stored size equal to the widget's fixed size. Any other direction value draws
 * nothing.
 */
#include "arrow.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

Arrow::Arrow(int directionValue, QWidget* parent) : QWidget(parent), w(80), h(30), direction(directionValue)
{
    QWidget::setFixedSize(w, h);
}

Arrow::~Arrow() = default;

void Arrow::setFixedSize(int width, int height)
{
    w = width;
    h = height;
    QWidget::setFixedSize(width, height);
}

void Arrow::setFixedWidth(int width)
{
    w = width;
    QWidget::setFixedWidth(width);
}

void Arrow::setFixedHeight(int height)
{
    h = height;
    QWidget::setFixedHeight(height);
}

void Arrow::setLineWidth(int width)
{
    lineWidth = width;
    update();
}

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

void Arrow::setColor(const QColor& newColor)
{
    color = newColor;
    update();
}

void Arrow::setText(const QString& newText)
{
    text = newText;
    update();
}

void Arrow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(color), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int lw = lineWidth;
    const int x0 = w / 2 - lw / 2;
    const int y0 = h / 2 - lw / 2;
    // The head lines reach d = arrowSize / 1.7 along the shaft and e = arrowSize / 2 across it:
    // the default 10 gives about 5.9 and 5.
    const double d = arrowSize / 1.7;
    const int e = arrowSize / 2;
    const int len = text.size();
    switch (direction) {
    // Vertical arrows run along x0 over the full height, with the head at the top or bottom edge
    // and no label.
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
        // Horizontal labels sit just above the shaft, starting 3 pixels left of centre per
        // character.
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
