/*
 * Presents SignalGenerator through the Device interface. Status signals become texts that name the
 * current entry's idn, and stored entries are listed with the whole entry packed into a
 * QVariantMap. On manual connect, that map is unpacked back into an S_NetworkTable for
 * SignalGenerator::manualConnect. entryData and entryOf carry exactly idn, ip, port and remark;
 * any other field of the rebuilt entry keeps its default.
 */
#include "signalgeneratordevice.h"

#include "signalgenerator.h"

#include <QVariantMap>

namespace {

QString connectedTextOf(const S_NetworkTable& entry)
{
    // The GPIB form is the one status text without trailing blanks.
    if (SignalGenerator::isGpibEntry(entry))
        return entry.idn + QStringLiteral(":GPIB0::") + QString::number(entry.port) +
               QStringLiteral("::INSTR");
    return QStringLiteral("%1:%2:%3  ").arg(entry.idn, entry.ip, QString::number(entry.port));
}

QVariantMap entryData(const S_NetworkTable& entry)
{
    return {{QStringLiteral("idn"), entry.idn},
            {QStringLiteral("ip"), entry.ip},
            {QStringLiteral("port"), entry.port},
            {QStringLiteral("remark"), entry.remark}};
}

S_NetworkTable entryOf(const QVariantMap& data)
{
    S_NetworkTable entry;
    entry.idn = data.value(QStringLiteral("idn")).toString();
    entry.ip = data.value(QStringLiteral("ip")).toString();
    // A missing "port" reads as 0 through toInt. On a TCP entry that is refused by connectDevice's
    // port range check.
    entry.port = data.value(QStringLiteral("port")).toInt();
    entry.remark = data.value(QStringLiteral("remark")).toString();
    return entry;
}

} // namespace

SignalGeneratorDevice::SignalGeneratorDevice(QObject* parent)
    : Device(DeviceSignalGenerator, QStringLiteral("Signal"), tr("Signal Generator"), AddressBook::Network,
             parent),
      generator(SignalGenerator::instance())
{
    connect(generator, &SignalGenerator::connected, this, &SignalGeneratorDevice::onStatus);
}

void SignalGeneratorDevice::onStatus(ConnectStatus status)
{
    // The entry is read when the signal arrives. connectDevice stores it before emitting, so the
    // text names the entry being tried.
    const S_NetworkTable entry = generator->networkTable();
    switch (status) {
    case ConnectStatusConnecting:
        emit connectionChanged(false, QStringLiteral("%1:Connecting  ").arg(entry.idn));
        break;
    case ConnectStatusConnected:
        emit connectionChanged(true, connectedTextOf(entry));
        break;
    default:
        emit connectionChanged(false, QStringLiteral("%1:Unconnected  ").arg(entry.idn));
        break;
    }
}

bool SignalGeneratorDevice::isConnected() const
{
    return generator->isConnected();
}

QString SignalGeneratorDevice::connectedText() const
{
    return connectedTextOf(generator->networkTable());
}

QVector<Device::Address> SignalGeneratorDevice::addresses() const
{
    QVector<Address> entries;
    for (const S_NetworkTable& entry : networkEntries()) {
        const QString text = SignalGenerator::isGpibEntry(entry)
                                 ? entry.idn + QStringLiteral(" - GPIB0:") + QString::number(entry.port)
                                 : entry.idn + QStringLiteral(" - ") + entry.ip + QLatin1Char(':') +
                                       QString::number(entry.port);
        // The idn is the key and the map is the data. The connected mark uses SignalGenerator's
        // address-or-peer comparison.
        entries.append({text, entryData(entry), entry.idn, generator->isConnected(entry)});
    }
    return entries;
}

Device::ConnectResult SignalGeneratorDevice::manualConnect(const Address& address)
{
    // address.data must hold a map from addresses. Without one, every field is empty, and an empty
    // ip makes it a GPIB entry with address 0.
    return generator->manualConnect(entryOf(address.data.toMap())) ? ConnectResult::Done
                                                                   : ConnectResult::Failed;
}

void SignalGeneratorDevice::startAutoConnect()
{
    generator->autoConnect(false);
}

void SignalGeneratorDevice::stopAutoConnect()
{
    generator->stopAutoConnect();
}

void SignalGeneratorDevice::dropConnection()
{
    // Guarded so that an idle generator emits no extra Disconnected.
    if (isConnected())
        generator->disconnectDevice();
}
