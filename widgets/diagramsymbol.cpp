/*
 * Holds the size, pen width, colour and label shared by the diagram symbols. Each setter stores
 * its value and asks for a repaint. The size setters store w and h before resizing, so the
 * painting code reads the same size the widget has.
 */
#include "diagramsymbol.h"

#include <QPainter>
#include <QPen>

DiagramSymbol::DiagramSymbol(int width, int height, QWidget* parent) : QWidget(parent), w(width), h(height)
{
    QWidget::setFixedSize(w, h);
}

DiagramSymbol::~DiagramSymbol() = default;

void DiagramSymbol::setFixedSize(int width, int height)
{
    w = width;
    h = height;
    QWidget::setFixedSize(width, height);
}

void DiagramSymbol::setFixedWidth(int width)
{
    w = width;
    QWidget::setFixedWidth(width);
}

void DiagramSymbol::setFixedHeight(int height)
{
    h = height;
    QWidget::setFixedHeight(height);
}

void DiagramSymbol::setLineWidth(int width)
{
    lineWidth = width;
    update();
}

void DiagramSymbol::setColor(const QColor& newColor)
{
    color = newColor;
    update();
}

void DiagramSymbol::setText(const QString& newText)
{
    text = newText;
    update();
}

void DiagramSymbol::preparePainter(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(color), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}
