/*
 * Reports the contained widget's own hints plus the area's frame, and QScrollArea's hints while no
 * widget is set.
 */
#include "wholescrollarea.h"

WholeScrollArea::WholeScrollArea(QWidget* widget, QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    // With no frame, frameWidth() is zero, so framed() adds nothing.
    setFrameShape(QFrame::NoFrame);
    setWidget(widget);
}

QSize WholeScrollArea::sizeHint() const
{
    // QScrollArea caps its hint at a few dozen lines of text.
    const QWidget* shown = widget();
    if (!shown)
        return QScrollArea::sizeHint();
    // Expanding to the minimum keeps the preferred size from falling below the least.
    return shown->sizeHint().expandedTo(shown->minimumSizeHint()) + framed();
}

QSize WholeScrollArea::minimumSizeHint() const
{
    const QWidget* shown = widget();
    if (!shown)
        return QScrollArea::minimumSizeHint();
    return shown->minimumSizeHint() + framed();
}

QSize WholeScrollArea::framed() const
{
    return QSize(2 * frameWidth(), 2 * frameWidth());
}
