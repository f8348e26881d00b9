#pragma once

#include <QPointer>

#include <functional>

class QObject;
class QWidget;

// Keeps an object alive while one of its own calls that may run a nested event loop (a timed
// wait, a board or instrument exchange, a modal child window) is on the stack.
//
// Every such call holds a scope on its owner for its whole length. Whoever wants the owner gone
// (closed, deleted) asks through whenIdle(), closeWhenIdle() or deleteWhenIdle(): with no scope
// held the action runs at once, otherwise when the last scope of the owner has ended. A nested
// loop can then deliver any close or delete request without freeing the object under the call
// that waits.
//
// GUI thread only.
class BusyScope
{
public:
    explicit BusyScope(QObject* owner);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Whether a call of `owner` holds a scope.
    static bool isBusy(const QObject* owner);
    // Runs `action` now when `owner` is idle, else once its last scope has ended. Actions queued
    // for an owner that is destroyed first are dropped.
    static void whenIdle(QObject* owner, std::function<void()> action);
    // deleteLater() once idle: the deferred delete comes after the call that held the last scope
    // has returned to its event loop.
    static void deleteWhenIdle(QObject* owner);

    // The one way a window whose calls run nested loops closes, whatever asked for it (Escape,
    // its close button, its owner going away): the window hides at once, `stop` tells its work to
    // end at its next step, and `finish` (the window's real close, which announces it) runs once
    // no call of the window is on the stack. A close asked for while one is under way is
    // dropped. `stop` must not run a nested loop itself: what a close owes the outside world
    // belongs in `finish`. The program does not quit before `finish` has returned, even when the
    // window was the last one shown.
    static void closeWhenIdle(QWidget* window, const std::function<void()>& stop, std::function<void()> finish);
    // From closeWhenIdle() until its `finish` has run: the window's calls give up at their next check.
    static bool isClosing(const QObject* window);

private:
    QPointer<QObject> owner;
};
