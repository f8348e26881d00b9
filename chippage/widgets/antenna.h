#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// An antenna: mast, V head and a feed line with its label to the left (direction 3) or right.
class Antenna : public QWidget
{
    Q_OBJECT
public:
    explicit Antenna(int direction, QWidget* parent = nullptr);
    ~Antenna() override;

    // These hide QWidget's setters: the painting uses the stored size.
    void setFixedSize(int w, int h);
    void setFixedWidth(int w);
    void setFixedHeight(int h);
    void setLineWidth(int width);
    void setHeadSize(int size);
    void setColor(const QColor& color);
    void setText(const QString& text);
    QString label() const { return text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int w;
    int h;
    int lineWidth = 1;
    int headSize = 20;
    QColor color = Qt::black;
    QString text;
    int direction;
};
