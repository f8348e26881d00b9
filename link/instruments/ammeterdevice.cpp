/*
 * Adapts the Ammeter singleton to the generic Device interface. Serial ports are offered as
 * addresses and connection changes are forwarded to reportConnection. Connect and disconnect
 * requests become the facade's manual-connect and auto-connect calls.
 */
#include "ammeterdevice.h"

#include "ammeter.h"

namespace {

const int kConnectTimeoutMs = 1000;

} // namespace

AmmeterDevice::AmmeterDevice(QObject* parent)
    : Device(Ammeter::kDeviceKind, QStringLiteral("Ammeter"), tr("Ammeter"), AddressBook::SerialPorts,
             parent),
      ammeter(Ammeter::instance())
{
    // The worker's connectChanged reaches this object through the facade. With this object as
    // context, the lambda runs in its thread.
    connect(ammeter, &Ammeter::connectChanged, this, [this](bool connected) {
        reportConnection(connected);
    });
}

bool AmmeterDevice::isConnected() const
{
    return ammeter->isConnected(QString());
}

QString AmmeterDevice::connectedText() const
{
    return QStringLiteral("Ammeter:%1(%2)  ").arg(ammeter->deviceName(), ammeter->portName());
}

QVector<Device::Address> AmmeterDevice::addresses() const
{
    QVector<Address> entries;
    const QStringList ports = ammeter->availablePorts();
    // Each entry carries the port name and whether the meter is connected on exactly that port.
    for (const QString& port : ports)
        entries.append({port, QVariant(), port, ammeter->isConnected(port)});
    return entries;
}

Device::ConnectResult AmmeterDevice::manualConnect(const Address& address)
{
    // Only a connect that finished with the meter identified counts as Done.
    return ammeter->manualConnect(address.text, kConnectTimeoutMs) ? ConnectResult::Done
                                                                   : ConnectResult::Failed;
}

void AmmeterDevice::startAutoConnect()
{
    ammeter->autoConnect();
}

void AmmeterDevice::stopAutoConnect()
{
    ammeter->stopAutoConnect();
}

void AmmeterDevice::dropConnection()
{
    // Naming the connected port again is the facade's way to disconnect.
    if (isConnected())
        ammeter->manualConnect(ammeter->portName(), kConnectTimeoutMs);
}
