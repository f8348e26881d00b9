/*
 * Draws a progress ring over a styled round push button. The progress property, driven from 0 to
 * 100 by an animation that each click starts, sets how much of the ring is filled and the
 * percentage shown. Every colour and pen-width setter repaints at once.
 */
#include "progressbutton.h"

#include <QPainter>
#include <QPen>
#include <QPropertyAnimation>

ProgressButton::ProgressButton(QWidget* parent) : QPushButton(parent)
{
    setUp();
}

ProgressButton::ProgressButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setUp();
}

ProgressButton::~ProgressButton() = default;

void ProgressButton::setUp()
{
    // A 40px radius on the 80x80 size hint makes the button a circle.
    setStyleSheet(QStringLiteral(
        "QPushButton {    background-color: #3498db;    border: none;    border-radius: 40px;    color: "
        "white;"
        "    font-weight: bold;}QPushButton:hover {    background-color: #2980b9;}QPushButton:pressed {"
        "    background-color: #21618c;}"));
    // The animation writes the progress property, so each step goes through setProgress, which
    // repaints and emits progressChanged.
    animation = new QPropertyAnimation(this, "progress", this);
    animation->setDuration(100);
    animation->setStartValue(0);
    animation->setEndValue(100);
    // clicked(bool) hands its bool on as the duration; the string-based connect cannot do that.
    connect(this, &QPushButton::clicked, this, QOverload<int>::of(&ProgressButton::onStartAnimation));
}

QSize ProgressButton::sizeHint() const
{
    return QSize(80, 80);
}

int ProgressButton::progress() const
{
    return progressValue;
}

void ProgressButton::setProgress(int value)
{
    if (value == progressValue)
        return;
    // Values are clamped to 0..100, e.g. 150 stores 100.
    progressValue = qBound(0, value, 100);
    update();
    emit progressChanged(progressValue);
}

void ProgressButton::setProgressColor(const QColor& color)
{
    progressColor = color;
    update();
}

void ProgressButton::setTextColor(const QColor& color)
{
    textColor = color;
    update();
}

void ProgressButton::setRingColor(const QColor& color)
{
    ringColor = color;
    update();
}

void ProgressButton::setPenWidth(int width)
{
    penWidth = width;
    update();
}

void ProgressButton::onStartAnimation(int duration)
{
    // The duration is in milliseconds and stays in effect for later starts that pass the same
    // value.
    if (animation->duration() != duration)
        animation->setDuration(duration);
    animation->start();
}

void ProgressButton::onStartAnimation()
{
    // 100 ms, the duration setUp gives.
    onStartAnimation(100);
}

void ProgressButton::onStopAnimation()
{
    animation->stop();
}

void ProgressButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The stroke is centred on the ellipse, so the ring is inset by half the pen width to keep it
    // inside the widget: a pen of 4 insets 2 pixels on every side.
    const int half = penWidth / 2;
    const QRect ring(half, half, width() - 2 * half, height() - 2 * half);
    painter.setPen(QPen(QBrush(ringColor), penWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    if (progressValue > 0) {
        painter.setPen(QPen(QBrush(progressColor), penWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt angles are in sixteenths of a degree: the arc starts at 12 o'clock (90*16), and a
        // negative span runs clockwise. Progress 25 gives -25*3.6*16 = -1440, a quarter turn.
        painter.drawArc(ring, 90 * 16, int(-(progressValue * 3.6 * 16)));
    }
    if (progressValue >= 1 && progressValue <= 100) {
        painter.setPen(textColor);
        painter.drawText(QRect(0, 0, width(), height() - 10), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("%1%").arg(progressValue));
    }
}
