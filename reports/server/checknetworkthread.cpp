/*
 * Looks for an update server once, from a worker thread. The LAN server is tried first and the
 * public one second; each is pinged through the Pinger and then sent a JSON probe POST. The first
 * that answers without error is written to NetworkSettings as the base URL together with its role.
 * statusChanged is emitted once for each run: true on success, false after both attempts fail. The
 * Pinger can be replaced with setPinger before the thread starts.
 */
#include "checknetworkthread.h"

#include "networksettings.h"
#include "serverprotocol.h"
#include "serversettings.h"
#include "systempinger.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

CheckNetworkThread::CheckNetworkThread(QObject* parent)
    : QThread(parent), pinger(std::make_shared<SystemPinger>())
{
    // Nobody else holds on to the thread after its single pass.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void CheckNetworkThread::setPinger(std::shared_ptr<Pinger> p)
{
    pinger = std::move(p);
}

QByteArray CheckNetworkThread::probeBody()
{
    return QStringLiteral("{\"cmd\": \"10\",\"data\":[],\"len\": 0,\"result\": \"255\",\"user\": \"admin\"}")
        .toLocal8Bit();
}

void CheckNetworkThread::run()
{
    const ServerSettings server = ServerSettings::load();
    NetworkSettings* settings = NetworkSettings::instance();
    struct Attempt
    {
        QString pingHost;
        QString host;
        int port;
        QString role;
    };
    const Attempt attempts[] = {
        {server.lanHost, server.lanHost, server.lanPort, QStringLiteral("admin")},
        {server.publicPingHost, server.publicHost, server.publicPort, QStringLiteral("user")},
    };
    for (const Attempt& a : attempts) {
        if (a.port == 0)
            continue; // server.ini gave no usable port for it
        if (!ping(a.pingHost))
            continue;
        const QString base = QStringLiteral("http://%1:%2").arg(a.host).arg(a.port);
        if (!postProbe(base + commandPath(ServerCommand::Probe), server.probeTimeoutMs))
            continue;
        // These three keys are what HttpManager reads before each request.
        settings->setValue(QStringLiteral("zor_url"), base);
        settings->setValue(QStringLiteral("network_status"), QStringLiteral("1"));
        settings->setValue(QStringLiteral("network_auth"), a.role);
        emit statusChanged(true);
        return;
    }
    // On failure only the status is reset. Any earlier zor_url and network_auth stay in place, and
    // HttpManager does not use them while the status is 0.
    settings->setValue(QStringLiteral("network_status"), QStringLiteral("0"));
    emit statusChanged(false);
}

bool CheckNetworkThread::ping(const QString& host)
{
    // With no pinger set, every host counts as unreachable.
    return pinger && pinger->ping(host);
}

bool CheckNetworkThread::postProbe(const QString& url, int timeoutMs)
{
    // A local manager and event loop make the POST synchronous inside run(), on this thread.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The timeout ends a stalled probe with an error, unless timeoutMs is 0, which Qt treats as no
    // timeout.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.post(request, probeBody());
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that finished inside post() would never signal the loop, so exec is skipped in that
    // case.
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    delete reply;
    return ok;
}
