/*
 * Paints one straight line, vertical when orientation equals Qt::Vertical and horizontal for any
 * other value, from a stored size, pen width and color; the setters store and repaint, and the
 * size setters keep the stored size equal to the widget's fixed size.
 */
#include "line.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

Line::Line(int orientationValue, QWidget* parent)
    : QWidget(parent), w(80), h(30), orientation(orientationValue)
{
    QWidget::setFixedSize(w, h);
}

Line::~Line() = default;

void Line::setFixedSize(int width, int height)
{
    w = width;
    h = height;
    QWidget::setFixedSize(width, height);
}

void Line::setFixedWidth(int width)
{
    w = width;
    QWidget::setFixedWidth(width);
}

void Line::setFixedHeight(int height)
{
    h = height;
    QWidget::setFixedHeight(height);
}

void Line::setLineWidth(int width)
{
    lineWidth = width;
    update();
}

void Line::setColor(const QColor& newColor)
{
    color = newColor;
    update();
}

void Line::setText(const QString& newText)
{
    text = newText;
    update();
}

void Line::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(color), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int lw = lineWidth;
    // The line runs through the centre, shifted half a pen width toward the origin, across the
    // full height or width.
    if (orientation == Qt::Vertical)
        painter.drawLine(w / 2 - lw / 2, 0, w / 2 - lw / 2, h);
    else
        painter.drawLine(0, h / 2 - lw / 2, w, h / 2 - lw / 2);
}
