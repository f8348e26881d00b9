/*
 * Builds the shared serial port list. The sorted names under /sys/class/tty act as a cheap
 * fingerprint, and the system's port query is repeated only when that fingerprint changes. The
 * extra paths from the environment are checked for existence on every call.
 */
#include "serialports.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSerialPortInfo>

#include <atomic>

namespace {

// Atomic because the list is taken from several threads.
std::atomic<quint64> listings{0};

// The names under /sys/class/tty: one directory read. Empty where there is no such folder, and
// then the system is asked every time.
QStringList ttyDevices()
{
    QStringList names;
    QDirIterator it(QStringLiteral("/sys/class/tty"), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    names.sort();
    return names;
}

QStringList systemPorts()
{
    static QMutex mutex;
    static QStringList devices;
    static QStringList ports;

    const QStringList now = ttyDevices();
    // The directory is read before the lock is taken, so only the comparison and the query are
    // serialized.
    QMutexLocker lock(&mutex);
    // An empty listing cannot show a change, so it forces a fresh query. For example, plugging in
    // an adapter adds a new tty name, the sorted list differs from the cached one, and the ports
    // are asked again.
    if (now.isEmpty() || now != devices) {
        ports.clear();
        const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo& info : infos) {
            // Skips names the query reports twice, so no name appears twice.
            if (!ports.contains(info.portName()))
                ports.append(info.portName());
        }
        devices = now;
    }
    return ports;
}

} // namespace

QStringList availableSerialPorts()
{
    listings.fetch_add(1);
    QStringList ports = systemPorts();
    const QString extra = qEnvironmentVariable("ZAVIX_SERIAL_PORTS");
    const QStringList paths = extra.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& path : paths) {
        if (!ports.contains(path) && QFileInfo::exists(path))
            ports.append(path);
    }
    return ports;
}

quint64 serialPortListings()
{
    return listings.load();
}
