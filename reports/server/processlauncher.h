#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting another program and ending this one, for the update hand-over and the restart after a
// data update. Tests put handlers in place to see what would be started without starting it.
class ProcessLauncher
{
public:
    using StartHandler = std::function<bool(const QString& program, const QStringList& arguments)>;
    using QuitHandler = std::function<void()>;

    static bool startDetached(const QString& program, const QStringList& arguments);
    static void quitApplication();

    // Empty handlers restore the real behaviour.
    static void setStartHandler(StartHandler handler);
    static void setQuitHandler(QuitHandler handler);
};
