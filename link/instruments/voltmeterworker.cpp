/*
 * Runs the power supply's VISA session in the device thread. open and close pair the
 * resource-manager and instrument handles, and onConnect accepts an instrument as connected only
 * after its *IDN? answer identifies it. The write and write-read slots report their outcome
 * through atomics and a mutex-guarded answer, which the facade reads after the matching finish
 * signal. onCheckConnect, driven once a second, checks that the connected instrument's serial
 * number is still among the USB resources, or with auto-connect on tries the next stored entry.
 */
#include "voltmeterworker.h"

#include "dbmanager.h"
#include "logfile.h"

#include <QMutexLocker>

namespace {

const unsigned kSupplyKind = 5;
const char* const kTrafficLog = "voltmeterLog.txt";

} // namespace

#define VOLTMETER_TRAFFIC(text) ZAVIX_LOG_LINE(QString::fromLatin1(kTrafficLog), text)

VoltmeterWorker::VoltmeterWorker(QObject* parent) : DeviceWorker(parent)
{
}

VoltmeterWorker::~VoltmeterWorker()
{
    close();
}

bool VoltmeterWorker::open(const QString& name)
{
    // Each attempt opens its own resource manager, and failures during auto-connect attempts are
    // not logged because those attempts repeat.
    if (viOpenDefaultRM(&resourceManager) != VI_SUCCESS) {
        resourceManager = 0;
        if (!isAutoConnect())
            ZAVIX_LOG_FAILURE(tr("VI open default RM is failed"));
        return false;
    }
    const QByteArray text = name.toLocal8Bit();
    if (viOpen(resourceManager, text.constData(), VI_NULL, 0, &instrument) == VI_SUCCESS) {
        // Every read or write on this session may then block for up to kVisaTimeoutMs (5000 ms).
        viSetAttribute(instrument, VI_ATTR_TMO_VALUE, kVisaTimeoutMs);
        return true;
    }
    instrument = 0;
    if (!isAutoConnect())
        ZAVIX_LOG_FAILURE(tr("VI open is failed"));
    // When the instrument fails to open, the manager is closed again so both handles are back at
    // zero.
    viClose(resourceManager);
    resourceManager = 0;
    return false;
}

void VoltmeterWorker::close()
{
    if (instrument != 0) {
        viClose(instrument);
        instrument = 0;
    }
    if (resourceManager != 0) {
        viClose(resourceManager);
        resourceManager = 0;
    }
    // The connected state is cleared even when no handle was open.
    setConnected(false);
}

bool VoltmeterWorker::getReadResult(QString& out)
{
    QMutexLocker lock(&answerMutex);
    out = answer;
    return readOk;
}

void VoltmeterWorker::stopDevice()
{
    DeviceWorker::stopDevice();
    close();
}

bool VoltmeterWorker::writeCommand(const QString& cmd, const char* function)
{
    const QByteArray bytes = cmd.toLocal8Bit();
    ViUInt32 written = 0;
    const ViStatus status =
        viWrite(instrument, reinterpret_cast<const ViByte*>(bytes.constData()), ViUInt32(bytes.size()), &written);
    ZAVIX_LOG_LINE_AS(QString::fromLatin1(kTrafficLog), function,
                      tr("Voltmeter Write Data \uFF1A%1").arg(cmd));
    return status == VI_SUCCESS;
}

bool VoltmeterWorker::readAnswer(QString& text)
{
    // The buffer is zero-filled and the read is limited to 255 bytes, so the last byte always
    // stays a terminator for fromLocal8Bit.
    ViByte buffer[256] = {};
    ViUInt32 count = 0;
    const ViStatus status = viRead(instrument, buffer, 255, &count);
    // VI_SUCCESS_MAX_CNT means the 255-byte limit was reached, and that partial text is still
    // taken.
    if (status != VI_SUCCESS && status != VI_SUCCESS_MAX_CNT)
        return false;
    text = QString::fromLocal8Bit(reinterpret_cast<const char*>(buffer)).trimmed();
    return true;
}

void VoltmeterWorker::onConnect(quint32 requestId, const QString& name)
{
    // Any earlier session is closed first, so a failed attempt leaves the worker disconnected.
    close();
    if (!open(name)) {
        if (!isAutoConnect())
            ZAVIX_LOG_FAILURE(tr("Open usb is failed"));
    } else if (!writeCommand(QStringLiteral("*IDN?\n"), __func__)) {
        ZAVIX_LOG_FAILURE(tr("Write data is failed"));
    } else {
        QString text;
        if (!readAnswer(text)) {
            ZAVIX_LOG_FAILURE(tr("Read data is failed"));
        } else {
            VOLTMETER_TRAFFIC(tr("Voltmeter Read  Data \uFF1A%1").arg(text));
            // Only an answer naming DP8 counts; any other instrument on the resource is refused
            // and its session is closed below.
            if (text.contains(QLatin1String("DP8"))) {
                setAddress(name);
                setConnected(true);
            } else {
                ZAVIX_LOG_FAILURE(tr("Device is not DP8"));
            }
        }
    }
    // A session that did not identify a supply is not kept open.
    if (!isConnected())
        close();
    emit connectChanged(isConnected());
    emit connectFinish(requestId);
}

void VoltmeterWorker::onDisconnect()
{
    close();
    emit connectChanged(false);
}

void VoltmeterWorker::onWriteData(quint32 requestId, const QString& cmd)
{
    // The flag is cleared first, so a true left over from an earlier write is never seen after
    // this request's writtenFinish.
    writeOk = false;
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE(tr("can not connect device"));
    } else if (writeCommand(cmd, __func__)) {
        writeOk = true;
    } else {
        ZAVIX_LOG_FAILURE(tr("Write data is failed"));
    }
    emit writtenFinish(requestId);
}

void VoltmeterWorker::onWriteReadData(quint32 requestId, const QString& cmd)
{
    readOk = false;
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE(tr("can not connect device"));
    } else if (!writeCommand(cmd, __func__)) {
        ZAVIX_LOG_FAILURE(tr("Write data is failed"));
    } else {
        QString text;
        if (readAnswer(text)) {
            {
                QMutexLocker lock(&answerMutex);
                // The answer is stored before readOk is set, so a reader that sees true finds this
                // answer.
                answer = text;
            }
            readOk = true;
            VOLTMETER_TRAFFIC(tr("Voltmeter Read  Data \uFF1A%1").arg(text));
        } else {
            ZAVIX_LOG_FAILURE(tr("Read data is failed"));
        }
    }
    emit readyFinish(requestId);
}

QStringList VoltmeterWorker::findUsbResources()
{
    QStringList out;
    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS)
        return out;
    ViFindList list = 0;
    ViUInt32 count = 0;
    ViChar description[VI_FIND_BUFLEN] = {};
    if (viFindRsrc(rm, "USB?*::INSTR", &list, &count, description) == VI_SUCCESS && count > 0) {
        out << QString::fromLocal8Bit(description);
        // The first description came with viFindRsrc and the loop fetches the remaining count-1;
        // for example, count 3 gives the first description plus two viFindNext calls.
        for (ViUInt32 i = 1; i < count; ++i) {
            if (viFindNext(list, description) == VI_SUCCESS)
                out << QString::fromLocal8Bit(description);
        }
    }
    viClose(rm);
    return out;
}

void VoltmeterWorker::onCheckConnect()
{
    if (isConnected()) {
        const QStringList own = resourceName().split(QStringLiteral("::"));
        bool present = false;
        // Field 3 of a resource split on "::" is the serial number, matching the order the stored
        // entries are joined in below. A resource with fewer than four fields is never found
        // present, so its session is closed.
        if (own.size() >= 4) {
            for (const QString& found : findUsbResources()) {
                const QStringList parts = found.split(QStringLiteral("::"));
                if (parts.size() >= 4 && parts.at(3) == own.at(3)) {
                    present = true;
                    break;
                }
            }
        }
        if (!present) {
            close();
            emit connectChanged(false);
        }
        return;
    }
    if (!isAutoConnect())
        return;
    QVector<S_UsbTable> entries;
    {
        DbManager db;
        db.findUsbTable(entries, kSupplyKind);
    }
    if (entries.isEmpty())
        return;
    // Stored entries are tried round-robin, one per call: with three entries nextEntry goes 0, 1,
    // 2 and then wraps to 0. The wrap also covers a table that has shrunk.
    if (nextEntry >= entries.size())
        nextEntry = 0;
    const S_UsbTable& e = entries.at(nextEntry);
    onConnect(0, QStringList{e.interfaceType, e.vendorId, e.productId, e.serialNumber, e.deviceType}.join(
        QStringLiteral("::")));
    ++nextEntry;
}
