/*
 * Answers a ping by running the system ping once and reading its result, with every wait bounded
 * so a hung command cannot hold the caller for long.
 */
#include "systempinger.h"

#include <QProcess>

bool SystemPinger::ping(const QString& host)
{
    if (host.isEmpty())
        return false;
    QProcess process;
#ifdef Q_OS_WIN
    process.start(QStringLiteral("ping"), {host, QStringLiteral("-n"), QStringLiteral("1")});
#else
    process.start(QStringLiteral("ping"), {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                           QStringLiteral("2"), host});
#endif
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(10000)) {
        // A ping still running after ten seconds is killed and counted as no reply.
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
#ifdef Q_OS_WIN
    const QByteArray out = process.readAllStandardOutput();
    // The output is cut at its first NUL byte before the search.
    const int nul = out.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? out : out.left(nul)).contains(QLatin1String("TTL"));
#else
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
#endif
}
