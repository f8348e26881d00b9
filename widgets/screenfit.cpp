#include "screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

// Longer than the window manager takes between the reports of one framing, short enough to be
// over before a user reaches for the window.
constexpr int kSettleMs = 60;

} // namespace

QSize ScreenFit::roomFor(const QSize& freeArea, const QMargins& frame)
{
    const QSize room = freeArea.shrunkBy(frame);
    return QSize(qMax(0, room.width()), qMax(0, room.height()));
}

ScreenFit::Fit ScreenFit::fit(const QRect& area, const QMargins& frame, const QSize& wanted,
                              const QSize& least, const QPoint& frameTopLeft)
{
    if (area.isEmpty())
        return {wanted.expandedTo(least), frameTopLeft};
    const QSize size = wanted.boundedTo(roomFor(area.size(), frame)).expandedTo(least);
    const QSize outer = size.grownBy(frame);
    QPoint place = frameTopLeft;
    place.setX(qMax(area.left(), qMin(place.x(), area.right() + 1 - outer.width())));
    place.setY(qMax(area.top(), qMin(place.y(), area.bottom() + 1 - outer.height())));
    return {size, place};
}

QMargins ScreenFit::frameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QMargins ScreenFit::expectedFrame(const QWidget* window)
{
    const QMargins own = frameOf(window);
    if (!own.isNull())
        return own;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        const Qt::WindowType type = other->windowType();
        if (other == window || !other->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        const QMargins frame = frameOf(other);
        if (!frame.isNull())
            return frame;
    }
    return QMargins();
}

ScreenFit* ScreenFit::keep(QWidget* window)
{
    return new ScreenFit(window);
}

ScreenFit::ScreenFit(QWidget* window) : QObject(window), window(window)
{
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, &ScreenFit::fitFrame);
    window->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Before a dialog centres itself in its own show event, which comes after this filter.
        if (!event->spontaneous())
            fitBeforeShown();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The window manager moves and may resize a window when it frames it, and the geometry it
        // reports on the way (the window's place inside its new frame first) is not yet the window's
        // place on the screen: the fit waits until the reports have settled.
        settle.start();
        break;
    default:
        break;
    }
    return false;
}

void ScreenFit::fitBeforeShown()
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = expectedFrame(window);
    emit fitting(area, frame);
    const QSize size = fit(area, frame, window->size(), window->minimumSize(), window->pos()).size;
    if (size != window->size())
        window->resize(size);
}

bool ScreenFit::placeable() const
{
    // A maximised or full-screen window is where the window manager puts it.
    return window->isVisible() && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

void ScreenFit::fitFrame()
{
    if (!placeable())
        return;
    const QMargins frame = frameOf(window);
    // Only a new frame counts: a window the user moves partly off the screen stays there.
    if (frame.isNull() || frame == fittedFrame)
        return;
    fittedFrame = frame;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    emit fitting(screen->availableGeometry(), frame);
    place(frame);
}

void ScreenFit::refit()
{
    if (placeable())
        place(expectedFrame(window));
}

void ScreenFit::place(const QMargins& frame)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const Fit fitted = fit(screen->availableGeometry(), frame, window->size(), window->minimumSize(),
                           window->frameGeometry().topLeft());
    if (fitted.size != window->size())
        window->resize(fitted.size);
    if (fitted.frameTopLeft != window->frameGeometry().topLeft())
        window->move(fitted.frameTopLeft);
}
