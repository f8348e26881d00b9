/*
 * The shared half of every device face: status texts built from the name, the stored flag and
 * network rows looked up by kind, and "address:port" parsing, while connecting and searching stay
 * with the pure virtual hooks.
 */
#include "device.h"

#include "autoconnectflag.h"
#include "dbmanager.h"

#include <QStringList>

Device::Device(uint kind, const QString& name, const QString& menuTitle, AddressBook book, QObject* parent)
    : QObject(parent), deviceKind(kind), deviceName(name), title(menuTitle), book(book)
{
}

void Device::disconnectDevice()
{
    // The search is stopped and the flag stored before the drop, so a running search cannot take
    // the dropped connection up again.
    setAutoConnect(false);
    dropConnection();
}

bool Device::isAutoConnect() const
{
    return loadAutoConnectFlag(deviceKind);
}

void Device::setAutoConnect(bool on)
{
    if (on) {
        startAutoConnect();
        return;
    }
    // Stopped before the flag is stored, so the search cannot take a device in between.
    stopAutoConnect();
    storeAutoConnectFlag(deviceKind, false);
}

QString Device::statusText() const
{
    return isConnected() ? connectedText() : unconnectedText();
}

QString Device::unconnectedText() const
{
    return deviceName + QStringLiteral(":Unconnected  ");
}

void Device::reportConnection(bool connected)
{
    emit connectionChanged(connected, connected ? connectedText() : unconnectedText());
}

QVector<S_NetworkTable> Device::networkEntries() const
{
    QVector<S_NetworkTable> entries;
    DbManager db;
    db.findNetworkTable(entries, deviceKind);
    return entries;
}

Device::ConnectResult Device::splitAddress(const QString& text, QString& host, int& port)
{
    // Less than 1 catches both a text with no ':' (-1) and one starting with ':' (0), so ":5025"
    // gives NoAddress.
    if (text.indexOf(QLatin1Char(':')) < 1)
        return ConnectResult::NoAddress;
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    bool ok = false;
    port = parts.size() >= 2 ? parts.at(1).toInt(&ok, 10) : 0;
    if (!ok)
        return ConnectResult::BadPort;
    host = parts.at(0);
    return ConnectResult::Done;
}
