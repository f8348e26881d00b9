#include "serialports.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QStringList availableSerialPorts()
{
    QStringList ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        if (!ports.contains(info.portName()))
            ports.append(info.portName());
    }
    const QString extra = qEnvironmentVariable("ZAVIX_SERIAL_PORTS");
    const QStringList paths = extra.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& path : paths) {
        if (!ports.contains(path) && QFileInfo::exists(path))
            ports.append(path);
    }
    return ports;
}
