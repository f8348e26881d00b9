#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// An arrow up, down, left or right (Qt::ArrowType values); horizontal arrows carry a label.
class Arrow : public QWidget
{
    Q_OBJECT
public:
    explicit Arrow(int direction, QWidget* parent = nullptr);
    ~Arrow() override;

    // These hide QWidget's setters: the painting uses the stored size.
    void setFixedSize(int w, int h);
    void setFixedWidth(int w);
    void setFixedHeight(int h);
    void setLineWidth(int width);
    void setArrowSize(int size);
    void setDirection(int direction);
    void setColor(const QColor& color);
    void setText(const QString& text);
    QString label() const { return text; }
    int arrowDirection() const { return direction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int w;
    int h;
    int lineWidth = 1;
    int arrowSize = 10;
    QColor color = Qt::black;
    QString text;
    int direction;
};
