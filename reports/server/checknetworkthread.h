#pragma once

#include <QThread>

#include <memory>

class Pinger;

// One pass per main window: find the LAN update server, else the public one, publish the verdict in
// NetworkSettings and report it once with statusChanged. Runs in its own thread so pings and the
// probe never block the window. It deletes itself once it has finished.
class CheckNetworkThread : public QThread
{
    Q_OBJECT
public:
    explicit CheckNetworkThread(QObject* parent = nullptr);

    // Stands in for the system's ping (tests); set before start().
    void setPinger(std::shared_ptr<Pinger> pinger);

    // The probe body: a fixed text, whatever the role.
    static QByteArray probeBody();

signals:
    void statusChanged(bool online);

protected:
    void run() override;

private:
    bool ping(const QString& host);
    bool postProbe(const QString& url, int timeoutMs);

    std::shared_ptr<Pinger> pinger;
};
