/*
 * Finds usbtmc devices by scanning a sysfs class folder and reading the vendor, product and serial
 * of each interface's parent USB device. open repeats that scan and opens the device node of the
 * first match, so a name resolves to whichever node carries those ids at that moment.
 * UsbtmcConnection maps each write or read onto a single system call on the descriptor. Time-outs
 * are handed to the driver through an ioctl.
 */
#include "visausbtmcbackend.h"

#include "visaconnection.h"
#include "visaresourcename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <linux/usb/tmc.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString readAttribute(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // At most 256 bytes are read. Trimming drops the trailing newline that sysfs attributes carry.
    // An unreadable file yields an empty string.
    return QString::fromUtf8(f.read(256)).trimmed();
}

class UsbtmcConnection : public VisaConnection
{
public:
    explicit UsbtmcConnection(int fd) : m_fd(fd) {}
    ~UsbtmcConnection() override { ::close(m_fd); }

    ViStatus write(const QByteArray& data, ViUInt32* returned) override
    {
        if (returned)
            *returned = 0;
        // One write() is one message; the driver sets the end-of-message bit itself.
        ssize_t n;
        do {
            // A short write is not retried: it is reported through returned with VI_SUCCESS.
            n = ::write(m_fd, data.constData(), size_t(data.size()));
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno == ETIMEDOUT ? VI_ERROR_TMO : VI_ERROR_IO;
        if (returned)
            *returned = ViUInt32(n);
        return VI_SUCCESS;
    }

    ViStatus read(ViByte* buffer, ViUInt32 count, ViUInt32* returned) override
    {
        if (returned)
            *returned = 0;
        ssize_t n;
        do {
            n = ::read(m_fd, buffer, count);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno == ETIMEDOUT ? VI_ERROR_TMO : VI_ERROR_IO;
        if (returned)
            *returned = ViUInt32(n);
        // A reply that exactly fills the buffer is reported as VI_SUCCESS_MAX_CNT even if the
        // message ended there. With count 64, a 64-byte answer gives VI_SUCCESS_MAX_CNT, and count
        // 0 always does.
        return ViUInt32(n) == count ? VI_SUCCESS_MAX_CNT : VI_SUCCESS;
    }

    ViStatus setAttribute(ViAttr attribute, ViAttrState value) override
    {
        if (attribute != VI_ATTR_TMO_VALUE)
            return VI_ERROR_NSUP_ATTR;
        // The ioctl takes a 32-bit value, so larger time-outs are refused before the call.
        if (value > 0xFFFFFFFFu)
            return VI_ERROR_NSUP_ATTR_STATE;
        return applyTimeout(quint32(value)) ? VI_SUCCESS : VI_ERROR_NSUP_ATTR_STATE;
    }

    bool applyTimeout(quint32 ms)
    {
        // The driver refuses time-outs below its minimum; a file that is no usbtmc device (ENOTTY)
        // keeps working without one.
        __u32 value = ms;
        return ::ioctl(m_fd, USBTMC_IOCTL_SET_TIMEOUT, &value) == 0 || errno == ENOTTY;
    }

private:
    int m_fd;
};

} // namespace

QString VisaUsbtmcBackend::Device::resourceName() const
{
    // Ids print as four uppercase hex digits on board 0. Vendor 0x1234, product 0xAB and serial
    // "X1" give "USB0::0x1234::0x00AB::X1::INSTR".
    return QString::asprintf("USB0::0x%04X::0x%04X::", vendorId, productId) + serialNumber +
           QStringLiteral("::INSTR");
}

VisaUsbtmcBackend::VisaUsbtmcBackend(const QString& classFolder, const QString& deviceFolder)
    : m_classFolder(classFolder), m_deviceFolder(deviceFolder)
{
}

QVector<VisaUsbtmcBackend::Device> VisaUsbtmcBackend::devices() const
{
    QVector<Device> out;
    // Only usbtmc0 to usbtmc9999 are taken; other entries in the class folder are skipped.
    static const QRegularExpression nodeName(QStringLiteral("^usbtmc\\d{1,4}$"));
    QDir dir(m_classFolder);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Sorting by length first gives numeric order, so usbtmc2 comes before usbtmc10.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& name : qAsConst(names)) {
        if (!nodeName.match(name).hasMatch())
            continue;
        // <class>/usbtmcN/device is the USB interface; its parent is the USB device.
        const QString interface = QFileInfo(dir.filePath(name + QStringLiteral("/device"))).canonicalFilePath();
        if (interface.isEmpty())
            continue;
        const QString usb = QFileInfo(interface).absolutePath();
        bool okV = false, okP = false;
        Device d;
        d.vendorId = quint16(readAttribute(usb + QStringLiteral("/idVendor")).toUInt(&okV, 16));
        d.productId = quint16(readAttribute(usb + QStringLiteral("/idProduct")).toUInt(&okP, 16));
        // Entries whose ids cannot be read as hex are left out. A missing serial leaves an empty
        // serial field in the resource name.
        if (!okV || !okP)
            continue;
        d.serialNumber = readAttribute(usb + QStringLiteral("/serial"));
        d.node = m_deviceFolder + QLatin1Char('/') + name;
        out.append(d);
    }
    return out;
}

bool VisaUsbtmcBackend::claims(const VisaResourceName& name) const
{
    return name.kind() == VisaResourceName::UsbInstr;
}

QStringList VisaUsbtmcBackend::find(const QString&)
{
    QStringList out;
    for (const Device& d : devices())
        out.append(d.resourceName());
    return out;
}

ViStatus VisaUsbtmcBackend::open(const VisaResourceName& name, ViUInt32,
                                 std::unique_ptr<VisaConnection>& connection)
{
    // Only vendor, product and serial are compared, with the serial compared case-sensitively. The
    // board and USB interface numbers of the name are not used, and openTimeout is ignored.
    for (const Device& d : devices()) {
        if (d.vendorId != name.vendorId() || d.productId != name.productId() ||
            d.serialNumber != name.serialNumber())
            continue;
        const QByteArray path = QFile::encodeName(d.node);
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        // Any open failure on the first matching node, including missing permission on the device
        // file, is reported as VI_ERROR_RSRC_NFOUND.
        if (fd < 0)
            return VI_ERROR_RSRC_NFOUND;
        auto c = std::make_unique<UsbtmcConnection>(fd);
        // The result is ignored: if the driver refuses the default time-out, the driver's own
        // time-out stays in effect.
        c->applyTimeout(kVisaDefaultTimeout);
        connection = std::move(c);
        return VI_SUCCESS;
    }
    return VI_ERROR_RSRC_NFOUND;
}
