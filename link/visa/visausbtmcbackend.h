#pragma once

#include "visabackend.h"

#include <QString>
#include <QVector>

// USB[n]::vid::pid::serial::INSTR through the Linux usbtmc driver. Devices are found by walking
// the usbmisc class folder (usbtmc0, usbtmc1, ...) and reading the USB device attributes; a
// resource name is only ever resolved against that list, never turned into a path itself. The
// device nodes are usually root-only: a udev rule that opens them to the bench user is a
// deployment step.
class VisaUsbtmcBackend : public VisaBackend
{
public:
    struct Device
    {
        QString node;     // the device file, e.g. /dev/usbtmc0
        quint16 vendorId = 0;
        quint16 productId = 0;
        QString serialNumber;
        QString resourceName() const;
    };

    // The folders are parameters so tests can point the backend at a fake tree.
    explicit VisaUsbtmcBackend(const QString& classFolder = QStringLiteral("/sys/class/usbmisc"),
                               const QString& deviceFolder = QStringLiteral("/dev"));

    QVector<Device> devices() const;

    bool claims(const VisaResourceName& name) const override;
    QStringList find(const QString& expression) override;
    ViStatus open(const VisaResourceName& name, ViUInt32 openTimeout,
                  std::unique_ptr<VisaConnection>& connection) override;

private:
    QString m_classFolder;
    QString m_deviceFolder;
};
