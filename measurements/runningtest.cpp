/*
 * Keeps one process-wide claim: the owner and its test name. A claim succeeds when the slot is
 * free or already this owner's, and a release clears it only for its holder.
 */
#include "runningtest.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

namespace {

struct Claim
{
    // QPointer turns null when the owner is destroyed, so that claim reads as free without a
    // release.
    QPointer<const QObject> owner;
    QString test;
};

Claim& current()
{
    static Claim claim;
    return claim;
}

} // namespace

bool RunningTest::claim(const QObject* owner, const QString& test)
{
    Claim& held = current();
    if (held.owner && held.owner != owner)
        return false;
    held.owner = owner;
    held.test = test;
    return true;
}

void RunningTest::release(const QObject* owner)
{
    Claim& held = current();
    if (held.owner == owner) {
        held.owner = nullptr;
        held.test.clear();
    }
}

QString RunningTest::name()
{
    const Claim& held = current();
    return held.owner ? held.test : QString();
}

QString RunningTest::refusal()
{
    return QCoreApplication::translate("RunningTest", "%1 is running, please stop it first!").arg(name());
}
