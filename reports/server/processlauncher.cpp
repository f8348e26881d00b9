/*
 * Routes program start and application quit through replaceable handlers held in function-local
 * statics; an empty handler means the real QProcess::startDetached or QCoreApplication::quit is
 * used.
 */
#include "processlauncher.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
ProcessLauncher::StartHandler& startHandler()
{
    static ProcessLauncher::StartHandler handler;
    return handler;
}
ProcessLauncher::QuitHandler& quitHandler()
{
    static ProcessLauncher::QuitHandler handler;
    return handler;
}
} // namespace

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    if (startHandler())
        return startHandler()(program, arguments);
    // The new process is detached: it keeps running after this program quits.
    return QProcess::startDetached(program, arguments);
}

void ProcessLauncher::quitApplication()
{
    if (quitHandler()) {
        quitHandler()();
        return;
    }
    QCoreApplication::quit();
}

void ProcessLauncher::setStartHandler(StartHandler handler)
{
    startHandler() = std::move(handler);
}

void ProcessLauncher::setQuitHandler(QuitHandler handler)
{
    quitHandler() = std::move(handler);
}
