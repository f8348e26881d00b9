/*
 * Loads the server settings. Build-time defaults come first, then the [server] section of
 * server.ini in the application folder overrides them key by key. Invalid ports are collected and
 * logged once.
 */
#include "serversettings.h"

#include "appfolder.h"
#include "logfile.h"

#include <QSettings>
#include <QStringList>

#ifndef ZAVIX_LAN_SERVER
// A build without the macro gets an empty host, which the ini file may still supply.
#define ZAVIX_LAN_SERVER ""
#endif
#ifndef ZAVIX_PUBLIC_PING_HOST
#define ZAVIX_PUBLIC_PING_HOST ""
#endif
#ifndef ZAVIX_PUBLIC_SERVER
#define ZAVIX_PUBLIC_SERVER ""
#endif

ServerSettings ServerSettings::load()
{
    ServerSettings s;
    s.lanHost = QStringLiteral(ZAVIX_LAN_SERVER);
    s.publicPingHost = QStringLiteral(ZAVIX_PUBLIC_PING_HOST);
    s.publicHost = QStringLiteral(ZAVIX_PUBLIC_SERVER);

    QSettings ini(appFilePath(fileName()), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("server"));
    auto text = [&ini](const char* key, QString& value) {
        // A missing key keeps the current value; what is read is trimmed, so " host " becomes
        // "host".
        value = ini.value(QLatin1String(key), value).toString().trimmed();
    };
    auto number = [&ini](const char* key, int& value) {
        bool ok = false;
        const int n = ini.value(QLatin1String(key), value).toInt(&ok);
        // Only a positive integer replaces the default: probeTimeoutMs=0, -5 or "abc" leaves 5000.
        if (ok && n > 0)
            value = n;
    };
    // A port outside 1..65535 makes that server unusable rather than sending its requests elsewhere.
    QStringList problems;
    auto port = [&ini, &problems](const char* key, int& value) {
        // An absent port keeps its default; only a present but invalid one sets 0.
        if (!ini.contains(QLatin1String(key)))
            return;
        const QString given = ini.value(QLatin1String(key)).toString();
        bool ok = false;
        const int n = given.trimmed().toInt(&ok);
        // E.g. lanPort=" 8081 " gives 8081, while lanPort=70000 gives 0 and a problem line.
        if (ok && n >= 1 && n <= 65535) {
            value = n;
            return;
        }
        value = 0;
        problems << QStringLiteral("%1 \"%2\" is not a port (1..65535)").arg(QLatin1String(key), given);
    };
    text("lanHost", s.lanHost);
    port("lanPort", s.lanPort);
    text("publicPingHost", s.publicPingHost);
    text("publicHost", s.publicHost);
    port("publicPort", s.publicPort);
    number("probeTimeoutMs", s.probeTimeoutMs);
    number("queryTimeoutMs", s.queryTimeoutMs);
    number("downloadTimeoutMs", s.downloadTimeoutMs);
    if (!problems.isEmpty()) {
        logFailure(__LINE__, QStringLiteral("ServerSettings"), QStringLiteral("load"),
                   QStringLiteral("%1: %2; that server is not used")
                       .arg(ini.fileName(), problems.join(QStringLiteral("; "))));
    }
    return s;
}
