/*
 * Presents the shared N9020A facade through the generic Device interface. Connection state, the
 * address list, manual and automatic connection and disconnection all go through that one
 * instance. The facade's connectChanged is forwarded to reportConnection.
 */
#include "n9020adevice.h"

#include "n9020a.h"

namespace {

const int kConnectTimeoutMs = 1000;

} // namespace

N9020ADevice::N9020ADevice(QObject* parent)
    : Device(N9020A::kDeviceKind, QStringLiteral("N9020A"), tr("N9020A"), AddressBook::Network, parent),
      analyzer(N9020A::instance())
{
    connect(analyzer, &N9020A::connectChanged, this, [this](bool connected) {
        reportConnection(connected);
    });
}

bool N9020ADevice::isConnected() const
{
    return analyzer->isConnected(QString(), 0);
}

QString N9020ADevice::connectedText() const
{
    return QStringLiteral("N9020A:%1:%2  ")
        .arg(analyzer->peerAddress(), QString::number(analyzer->peerPort()));
}

QVector<Device::Address> N9020ADevice::addresses() const
{
    QVector<Address> entries;
    for (const S_NetworkTable& entry : networkEntries()) {
        const QString text = entry.ip + QLatin1Char(':') + QString::number(entry.port);
        // Shown and stored text are both "host:port"; the connected mark needs both host and port
        // to equal the current peer.
        entries.append({text, QVariant(), text, analyzer->isConnected(entry.ip, entry.port)});
    }
    return entries;
}

Device::ConnectResult N9020ADevice::manualConnect(const Address& address)
{
    QString ip;
    int port = 0;
    const ConnectResult parsed = splitAddress(address.text, ip, port);
    // A text that does not split into host and port returns that parse result without touching the
    // analyzer.
    if (parsed != ConnectResult::Done)
        return parsed;
    return analyzer->manualConnect(ip, port, kConnectTimeoutMs) ? ConnectResult::Done : ConnectResult::Failed;
}

void N9020ADevice::startAutoConnect()
{
    analyzer->autoConnect();
}

void N9020ADevice::stopAutoConnect()
{
    analyzer->stopAutoConnect();
}

void N9020ADevice::dropConnection()
{
    // Naming the connected peer again is the facade's way to disconnect.
    if (isConnected())
        analyzer->manualConnect(analyzer->peerAddress(), analyzer->peerPort(), kConnectTimeoutMs);
}
