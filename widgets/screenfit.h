#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWidget;

// Keeps a top-level window whole on a screen that may be smaller than the window wants: a laptop's
// 1366 x 768 less a panel and the window manager's title bar. The geometry is a pair of pure
// functions; keep() applies them to a window, before it is first shown (with the frame the window
// manager is expected to draw) and again once the window manager has framed it.
class ScreenFit : public QObject
{
    Q_OBJECT
public:
    struct Fit
    {
        QSize size;          // the window without its frame
        QPoint frameTopLeft; // where its frame goes
    };

    // The largest window (without its frame) whose frame still fits the free area.
    static QSize roomFor(const QSize& freeArea, const QMargins& frame);
    // A window that wants `wanted` (without its frame), can be no smaller than `least`, and has its
    // frame's top-left corner at `frameTopLeft`: its size bounded by the room `area` leaves its frame,
    // and its frame moved by as little as it takes onto `area`: the right and bottom edges first, then
    // the left and top, so that the title bar stays reachable when the frame cannot fit. An empty area
    // (a screen that tells nothing) changes nothing.
    static Fit fit(const QRect& area, const QMargins& frame, const QSize& wanted, const QSize& least,
                   const QPoint& frameTopLeft);

    // The window manager's frame around a top-level window: none until it has framed the window.
    static QMargins frameOf(const QWidget* window);
    // The frame of `window`, or while the window manager has not framed it yet, the frame of another
    // window of the program that it has framed (it frames them alike); none when there is none, rather
    // than a guessed title bar that takes room where no window manager draws one.
    static QMargins expectedFrame(const QWidget* window);

    // Fits `window` (a top-level widget) to its screen from now on: each time it is shown, its size is
    // bounded by the room the screen's free area leaves the expected frame; each time the window
    // manager frames it anew, its size and place are fitted to the real frame. A window the user
    // moves or resizes afterwards stays as the user left it. The fit is a child of the window.
    static ScreenFit* keep(QWidget* window);

    // Fits the shown window to its screen again now: for a window that has grown by itself (a page
    // with more rows), which may have pushed its frame off the screen.
    void refit();

signals:
    // The window is about to be fitted to the free area with this frame around it (before it is shown,
    // and whenever the window manager frames it anew): a window whose least size depends on the room
    // sets it now, as no window can be made smaller than its least size.
    void fitting(const QRect& freeArea, const QMargins& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScreenFit(QWidget* window);
    void fitBeforeShown();
    void fitFrame();
    bool placeable() const;
    // The window's size and place for `frame` around it.
    void place(const QMargins& frame);

    QWidget* window;
    QMargins fittedFrame;
    QTimer settle;
};
