#pragma once

#include <QScrollArea>

// A scroll area that asks for its widget's whole size, least and preferred, as if the widget stood
// there alone: it scrolls only where its owner gives it less (a window that has no more room on a
// small screen), instead of squeezing the widget.
class WholeScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit WholeScrollArea(QWidget* widget, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // What the area's own frame adds around the widget.
    QSize framed() const;
};
