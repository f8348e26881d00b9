/*
 * Adapts the shared SerialManager link to the Device interface: each override forwards straight to
 * the facade, and the facade's connectChanged signal is relayed through reportConnection, so the
 * Device base learns of every link change, whether it came from a manual connect, the automatic
 * scan or a lost port.
 */
#include "serialmanagerdevice.h"

#include "serialmanager.h"

SerialManagerDevice::SerialManagerDevice(QObject* parent)
    : Device(SerialManager::kDeviceKind, QStringLiteral("Serial"), tr("Serial Port"),
             AddressBook::SerialPorts, parent),
      link(SerialManager::instance())
{
    // The capability mask sent with the signal is dropped here; only the connected flag reaches
    // the base.
    connect(link, &SerialManager::connectChanged, this, [this](bool connected, int) {
        reportConnection(connected);
    });
}

bool SerialManagerDevice::isConnected() const
{
    return link->isConnected(QString());
}

QString SerialManagerDevice::connectedText() const
{
    return QStringLiteral("Serial:%1  ").arg(link->portName());
}

QVector<Device::Address> SerialManagerDevice::addresses() const
{
    QVector<Address> entries;
    const QStringList ports = link->availablePorts();
    for (const QString& port : ports)
        entries.append({port, QVariant(), port, link->isConnected(QString()) && link->portName() == port});
    return entries;
}

Device::ConnectResult SerialManagerDevice::manualConnect(const Address& address)
{
    // Done only when the facade reports success.
    return link->manualConnect(address.text) ? ConnectResult::Done : ConnectResult::Failed;
}

void SerialManagerDevice::startAutoConnect()
{
    link->autoConnect();
}

void SerialManagerDevice::stopAutoConnect()
{
    link->stopAutoConnect();
}

void SerialManagerDevice::dropConnection()
{
    link->disconnectPort();
}
