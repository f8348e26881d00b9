/*
 * Declares the round button whose progress property, 0 to 100, is animated on each click and
 * painted as the filled part of a ring with a percentage.
 */
#pragma once

#include <QColor>
#include <QPushButton>

class QPropertyAnimation;

// The round Start button of the test windows: a ring that fills with the run's progress.
class ProgressButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int progress READ progress WRITE setProgress NOTIFY progressChanged)
public:
    explicit ProgressButton(QWidget* parent = nullptr);
    ProgressButton(const QString& text, QWidget* parent = nullptr);
    ~ProgressButton() override;

    QSize sizeHint() const override;

    int progress() const;
    void setProgress(int value);
    void setProgressColor(const QColor& color);
    void setTextColor(const QColor& color);
    void setRingColor(const QColor& color);
    void setPenWidth(int width);

    // Owned by the button and made in setUp.
    QPropertyAnimation* progressAnimation() const { return animation; }

signals:
    void progressChanged(int progress);

public slots:
    // Runs the progress animation over duration milliseconds; it is also connected to clicked.
    void onStartAnimation(int duration);
    void onStartAnimation();
    void onStopAnimation();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp();

    // Kept within 0..100 by setProgress.
    int progressValue = 0;
    // Stroke width in pixels for both the ring and the progress arc.
    int penWidth = 4;
    QColor progressColor = QColor(65, 150, 225);
    QColor textColor = Qt::white;
    QColor ringColor = QColor(220, 220, 220);
    QPropertyAnimation* animation = nullptr;
};
