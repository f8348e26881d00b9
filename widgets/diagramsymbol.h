#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// A painted symbol of a block diagram, drawn with one pen into its stored size.
class DiagramSymbol : public QWidget
{
    Q_OBJECT
public:
    ~DiagramSymbol() override;

    // These hide QWidget's setters: the painting uses the stored size.
    void setFixedSize(int w, int h);
    void setFixedWidth(int w);
    void setFixedHeight(int h);
    void setLineWidth(int width);
    void setColor(const QColor& color);
    void setText(const QString& text);
    QString label() const { return text; }

protected:
    DiagramSymbol(int width, int height, QWidget* parent);

    // Antialiased, with the symbol's colour and line width, square caps and bevel joins.
    void preparePainter(QPainter& painter) const;

    int w;
    int h;
    int lineWidth = 1;
    QColor color = Qt::black;
    QString text;
};
