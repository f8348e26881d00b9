/*
 * Adapts the Scope connection to the Device interface. Scope's connected signal becomes
 * connectionChanged reports, stored network entries are listed as "ip:port" texts, and manual
 * connect, automatic mode and dropping are passed on to Scope. ScopeDevice keeps no connection
 * state of its own and asks Scope for it on each call.
 */
#include "scopedevice.h"

#include "scope.h"

ScopeDevice::ScopeDevice(QObject* parent)
    : Device(DeviceScope, QStringLiteral("Scope"), tr("Scope"), AddressBook::Network, parent),
      scope(Scope::instance())
{
    connect(scope, &Scope::connected, this, &ScopeDevice::onStatus);
}

void ScopeDevice::onStatus(ConnectStatus status)
{
    // Only Connecting gets its own text here. Connected goes to reportConnection(true), and every
    // other status, Disconnected included, goes to reportConnection(false).
    switch (status) {
    case ConnectStatusConnecting:
        emit connectionChanged(false, QStringLiteral("Scope:Connecting  "));
        break;
    case ConnectStatusConnected:
        reportConnection(true);
        break;
    default:
        reportConnection(false);
        break;
    }
}

bool ScopeDevice::isConnected() const
{
    return scope->isConnected();
}

QString ScopeDevice::connectedText() const
{
    return QStringLiteral("Scope:%1  ").arg(scope->peerAddress());
}

QVector<Device::Address> ScopeDevice::addresses() const
{
    QVector<Address> entries;
    for (const S_NetworkTable& entry : networkEntries()) {
        const QString text = entry.ip + QLatin1Char(':') + QString::number(entry.port);
        // The same text serves as display text and key, and the connected mark comes from Scope's
        // own check of this ip and port.
        entries.append({text, QVariant(), text, scope->isConnected(entry.ip, entry.port)});
    }
    return entries;
}

Device::ConnectResult ScopeDevice::manualConnect(const Address& address)
{
    QString ip;
    int port = 0;
    // A failed split is passed on unchanged, so a malformed text never reaches Scope and leaves
    // its auto mode and stored flag untouched.
    const ConnectResult parsed = splitAddress(address.text, ip, port);
    if (parsed != ConnectResult::Done)
        return parsed;
    return scope->manualConnect(ip, port) ? ConnectResult::Done : ConnectResult::Failed;
}

void ScopeDevice::startAutoConnect()
{
    scope->autoConnect(false);
}

void ScopeDevice::stopAutoConnect()
{
    scope->stopAutoConnect();
}

void ScopeDevice::dropConnection()
{
    // Guarded so that dropping an idle scope makes no call into Scope at all.
    if (isConnected())
        scope->disconnectDevice();
}
