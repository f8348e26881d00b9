#pragma once

#include <QString>

// Where the update servers are and how long a request may wait for them. The addresses belong to
// the installation: they come from <appFolder>/server.ini ([server] section, the member names as
// keys) and default to the build settings; the ports default to the servers' usual ones. A port the
// file gives outside 1..65535 reads as 0: that server is not used, and one line goes to debugLog.txt.
struct ServerSettings
{
    QString lanHost; // LAN server: pinged and probed; answering gives the role "admin"
    int lanPort = 8080;
    QString publicPingHost; // pinged to see whether the internet is reachable
    QString publicHost;     // public server: probed; answering gives the role "user"
    int publicPort = 8088;
    int probeTimeoutMs = 5000;
    int queryTimeoutMs = 15000;
    int downloadTimeoutMs = 30000; // without a byte arriving

    static QString fileName() { return QStringLiteral("server.ini"); }
    static ServerSettings load();
};
