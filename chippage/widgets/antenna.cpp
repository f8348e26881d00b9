/*
 * Paints an antenna from a stored size, pen width, head size, color and label; each setter stores
 * its value and repaints, and the size setters keep the stored size equal to the widget's fixed
 * size.
 */
#include "antenna.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

Antenna::Antenna(int directionValue, QWidget* parent)
    : QWidget(parent), w(80), h(80), direction(directionValue)
{
    QWidget::setFixedSize(w, h);
}

Antenna::~Antenna() = default;

void Antenna::setFixedSize(int width, int height)
{
    w = width;
    h = height;
    QWidget::setFixedSize(width, height);
}

void Antenna::setFixedWidth(int width)
{
    w = width;
    QWidget::setFixedWidth(width);
}

void Antenna::setFixedHeight(int height)
{
    h = height;
    QWidget::setFixedHeight(height);
}

void Antenna::setLineWidth(int width)
{
    lineWidth = width;
    update();
}

void Antenna::setHeadSize(int size)
{
    headSize = size;
    update();
}

void Antenna::setColor(const QColor& newColor)
{
    color = newColor;
    update();
}

void Antenna::setText(const QString& newText)
{
    text = newText;
    update();
}

void Antenna::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(color), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int hs = headSize;
    const int lw = lineWidth;
    // The mast stands half a pen width left of centre; the V arms rise from height hs to the top
    // edge, about hs / 2 out to each side.
    const int x = w / 2 - lw / 2;
    const int len = text.size();
    painter.drawLine(x, hs, x, h);
    painter.drawLine(x, hs, w / 2 - lw / 2 - hs / 2, 0);
    painter.drawLine(x, hs, w / 2 + lw / 2 + hs / 2, 0);
    if (direction == Qt::LeftArrow) {
        painter.drawLine(x, h, 0, h - lw);
        // The label starts 3 pixels left per character of the feed line's quarter point, roughly
        // centring it.
        painter.drawText(w / 4 - 3 * len, h - lw - 2, text);
    } else {
        painter.drawLine(x, h, w, h - lw);
        painter.drawText(3 * (w / 4) - 3 * len, h - lw - 2, text);
    }
}
