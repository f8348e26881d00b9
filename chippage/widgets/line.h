#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A plain vertical (orientation 2) or horizontal line between diagram blocks.
class Line : public QWidget
{
    Q_OBJECT
public:
    explicit Line(int orientation, QWidget* parent = nullptr);
    ~Line() override;

    // These hide QWidget's setters: the painting uses the stored size.
    void setFixedSize(int w, int h);
    void setFixedWidth(int w);
    void setFixedHeight(int h);
    void setLineWidth(int width);
    void setColor(const QColor& color);
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int w;
    int h;
    int lineWidth = 1;
    QColor color = Qt::black;
    QString text;
    int orientation;
};
