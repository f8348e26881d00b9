/*
 * Adapts the process-wide Voltmeter facade to the Device interface. Connection state and text come
 * from the facade, the address list is read from the stored USB table for the supply's kind, and
 * the facade's connectChanged signal is passed on through reportConnection.
 */
#include "voltmeterdevice.h"

#include "dbmanager.h"
#include "voltmeter.h"

namespace {

const int kConnectTimeoutMs = 1000;

} // namespace

VoltmeterDevice::VoltmeterDevice(QObject* parent)
    : Device(Voltmeter::kDeviceKind, QStringLiteral("Voltmeter"), tr("Voltmeter"), AddressBook::Usb, parent),
      supply(Voltmeter::instance())
{
    // Every connection change the facade reports, automatic or manual, reaches the device base
    // through reportConnection.
    connect(supply, &Voltmeter::connectChanged, this, [this](bool connected) {
        reportConnection(connected);
    });
}

bool VoltmeterDevice::isConnected() const
{
    return supply->isConnected();
}

QString VoltmeterDevice::connectedText() const
{
    return QStringLiteral("Voltmeter:%1  ").arg(supply->deviceText());
}

QVector<Device::Address> VoltmeterDevice::addresses() const
{
    QVector<S_UsbTable> rows;
    {
        // The DbManager lives only inside this block, so it is gone before the list is built.
        DbManager db;
        db.findUsbTable(rows, kind());
    }
    QVector<Address> entries;
    for (const S_UsbTable& entry : qAsConst(rows)) {
        const QString text = entry.deviceName + QLatin1Char(':') + entry.interfaceType;
        // The connected flag is asked of the facade for each stored entry, and the
        // "name:interface" text serves as both label and description.
        entries.append({text, Voltmeter::resourceOf(entry), text, supply->isConnected(entry)});
    }
    return entries;
}

Device::ConnectResult VoltmeterDevice::manualConnect(const Address& address)
{
    return supply->manualConnect(address.data.toString(), kConnectTimeoutMs) ? ConnectResult::Done
                                                                             : ConnectResult::Failed;
}

void VoltmeterDevice::startAutoConnect()
{
    supply->autoConnect();
}

void VoltmeterDevice::stopAutoConnect()
{
    supply->stopAutoConnect();
}

void VoltmeterDevice::dropConnection()
{
    // Naming the connected resource again is the facade's way to disconnect.
    if (isConnected())
        supply->manualConnect(supply->deviceAddress(), kConnectTimeoutMs);
}
