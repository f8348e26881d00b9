#include "serversettings.h"

#include "appfolder.h"

#include <QSettings>

#ifndef ZAVIX_LAN_SERVER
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
        value = ini.value(QLatin1String(key), value).toString().trimmed();
    };
    auto number = [&ini](const char* key, int& value) {
        bool ok = false;
        const int n = ini.value(QLatin1String(key), value).toInt(&ok);
        if (ok && n > 0)
            value = n;
    };
    text("lanHost", s.lanHost);
    number("lanPort", s.lanPort);
    text("publicPingHost", s.publicPingHost);
    text("publicHost", s.publicHost);
    number("publicPort", s.publicPort);
    number("probeTimeoutMs", s.probeTimeoutMs);
    number("queryTimeoutMs", s.queryTimeoutMs);
    number("downloadTimeoutMs", s.downloadTimeoutMs);
    return s;
}
