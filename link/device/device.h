#pragma once

#include "dbrecords.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// What the main window asks of every device, whatever drives it: the board link and the five
// bench instruments each answer it through a small adapter beside their driver. A face does not
// own its driver (the drivers are process-wide) and, like the drivers, lives in the GUI thread.
class Device : public QObject
{
    Q_OBJECT
public:
    // Where the entries of the device's Devices submenu come from, which also says which address
    // dialog edits them.
    enum class AddressBook
    {
        SerialPorts, // the serial port list (nothing to edit)
        Network,     // "network_%04X" rows of the kind
        Usb,         // "usb_%04X" rows of the kind
    };

    enum class ConnectResult
    {
        Done,      // connected, or (the connected address picked again) disconnected
        Failed,    // the device did not come up there
        NoAddress, // an "address:port" entry with nothing before its first ':'
        BadPort,   // an "address:port" entry whose second part is no decimal number
    };

    // One place the device can be connected to by hand: an entry of its Devices submenu.
    struct Address
    {
        QString text;  // the entry's text
        QVariant data; // what the entry carries for the connect; invalid when the text says it all
        QString name;  // what a failed connect names: the text, for the signal generator its model text
        bool connected = false; // connected there when the list was made (the entry's check mark)
    };

    // 1 to 6: the kind of the device's stored settings ("config_flag_%04X" ...).
    uint kind() const { return deviceKind; }
    // The name in front of the status-bar text; the status label is named after it.
    QString name() const { return deviceName; }
    QString menuTitle() const { return title; }
    AddressBook addressBook() const { return book; }

    virtual bool isConnected() const = 0;
    // The status-bar text of the present state: the connected text, else "<name>:Unconnected  ".
    QString statusText() const;
    // The entries of the Devices submenu, read now (ports listed, settings rows read).
    virtual QVector<Address> addresses() const = 0;
    // As a Devices submenu entry does: automatic connection goes off (stored flag too), then the
    // device connects there, or disconnects when it is connected there already. Blocks the caller
    // in a local event loop until the driver has an answer.
    virtual ConnectResult manualConnect(const Address& address) = 0;

    // Switches automatic connection off (stored flag too) and drops the present connection, so the
    // device stays down until it is connected again.
    void disconnectDevice();

    // The stored auto-connect flag of the kind.
    bool isAutoConnect() const;
    // On: the driver's own "Auto Connect": stores the flag and starts searching (every driver but the
    // ammeter's drops its present connection first). Off: stores the flag and stops the search; a
    // present connection stays.
    void setAutoConnect(bool on);

signals:
    // The connection came up or went down, or (oscilloscope, signal generator) a manual attempt
    // began; `statusText` is the status-bar text of that change.
    void connectionChanged(bool connected, const QString& statusText);

protected:
    Device(uint kind, const QString& name, const QString& menuTitle, AddressBook book, QObject* parent);

    QString unconnectedText() const;
    // The status-bar text while connected.
    virtual QString connectedText() const = 0;
    // Reports that the connection came up or went down, with the status text of that state.
    void reportConnection(bool connected);
    QVector<S_NetworkTable> networkEntries() const;
    // The parts of an "address:port" entry text, as the analyzer and oscilloscope entries read.
    static ConnectResult splitAddress(const QString& text, QString& host, int& port);

    virtual void startAutoConnect() = 0;
    virtual void stopAutoConnect() = 0;
    // Drops a present connection; automatic connection is already off.
    virtual void dropConnection() = 0;

private:
    const uint deviceKind;
    const QString deviceName;
    const QString title;
    const AddressBook book;
};
