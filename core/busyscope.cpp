#include "busyscope.h"

#include <QEventLoopLocker>
#include <QHash>
#include <QObject>
#include <QVector>
#include <QWidget>

#include <memory>

namespace {

struct OwnerState
{
    int depth = 0;
    // A close is under way (closeWhenIdle): the entry stays until its finish has run.
    bool closing = false;
    QVector<std::function<void()>> idleActions;
    QMetaObject::Connection destroyed;
};

QHash<const QObject*, OwnerState>& owners()
{
    static QHash<const QObject*, OwnerState> table;
    return table;
}

OwnerState& stateOf(QObject* owner)
{
    QHash<const QObject*, OwnerState>& table = owners();
    auto it = table.find(owner);
    if (it == table.end()) {
        it = table.insert(owner, OwnerState());
        // The address may come back for another object: its entry must not outlive this one.
        it->destroyed = QObject::connect(owner, &QObject::destroyed, [owner] { owners().remove(owner); });
    }
    return *it;
}

// Forgets an owner with nothing held, queued or under way.
void forgetIfIdle(const QObject* owner)
{
    QHash<const QObject*, OwnerState>& table = owners();
    const auto it = table.find(owner);
    if (it == table.end() || it->depth > 0 || it->closing || !it->idleActions.isEmpty())
        return;
    QObject::disconnect(it->destroyed);
    table.erase(it);
}

} // namespace

BusyScope::BusyScope(QObject* owner) : owner(owner)
{
    if (owner)
        ++stateOf(owner).depth;
}

BusyScope::~BusyScope()
{
    if (!owner)
        return;
    QHash<const QObject*, OwnerState>& table = owners();
    auto it = table.find(owner.data());
    if (it == table.end() || --it->depth > 0)
        return;
    const QVector<std::function<void()>> actions = std::move(it->idleActions);
    it->idleActions.clear();
    forgetIfIdle(owner.data());
    // An action may close or delete the owner, or take a new scope on it.
    const QPointer<QObject> alive = owner;
    for (const std::function<void()>& action : actions) {
        if (!alive)
            return;
        action();
    }
}

bool BusyScope::isBusy(const QObject* owner)
{
    const auto it = owners().constFind(owner);
    return it != owners().constEnd() && it->depth > 0;
}

void BusyScope::whenIdle(QObject* owner, std::function<void()> action)
{
    if (!owner)
        return;
    if (!isBusy(owner)) {
        action();
        return;
    }
    stateOf(owner).idleActions.append(std::move(action));
}

void BusyScope::deleteWhenIdle(QObject* owner)
{
    whenIdle(owner, [owner] { owner->deleteLater(); });
}

void BusyScope::closeWhenIdle(QWidget* window, const std::function<void()>& stop, std::function<void()> finish)
{
    if (!window || isClosing(window))
        return;
    stateOf(window).closing = true;
    // Hidden, the window no longer keeps the program running: when it was the last one, quitting
    // would end every nested loop at once, cutting the request a close owes (an idle frame to the
    // board) and the process with it. The program ends once the window has finished closing.
    auto quitLock = std::make_shared<QEventLoopLocker>();
    window->hide();
    stop();
    whenIdle(window, [window, finish = std::move(finish), quitLock]() mutable {
        // Still closing while finish runs: what a close owes may wait in a loop of its own, and a
        // close asked for from there is this one.
        const QPointer<QWidget> alive(window);
        finish();
        quitLock.reset();
        if (!alive)
            return;
        const auto it = owners().find(window);
        if (it != owners().end())
            it->closing = false;
        forgetIfIdle(window);
    });
}

bool BusyScope::isClosing(const QObject* window)
{
    const auto it = owners().constFind(window);
    return it != owners().constEnd() && it->closing;
}
