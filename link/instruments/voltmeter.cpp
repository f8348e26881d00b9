/*
 * Front end for the voltmeter, whose I/O runs in a VoltmeterWorker. Requests leave as signals
 * carrying an id (connected, writtenData, writtenReadData), and disconnected is sent without one.
 * Each call hands request the worker's finish signal and a function that emits the request, then
 * judges the Wait result and reads the outcome from the worker. The auto-connect flag is stored in
 * the database and mirrored into the worker. The SCPI helpers build commands, values with three
 * decimals, and send them with a one-second timeout.
 */
#include "voltmeter.h"

#include "autoconnectflag.h"
#include "dbmanager.h"
#include "logfile.h"
#include "scpinumber.h"
#include "voltmeterworker.h"

#include <memory>

namespace {

const int kCommandTimeout = 1000;

// Values in fixed-point notation with three decimals, whatever the user's locale.
QString fixed3(float value)
{
    // Rounds to three decimals with a point: 1.5 gives "1.500" and 12.3456 gives "12.346".
    return QString::number(double(value), 'f', 3);
}

} // namespace

Voltmeter* Voltmeter::instance()
{
    static Voltmeter* voltmeter = new Voltmeter;
    return voltmeter;
}

Voltmeter::Voltmeter() : worker(new VoltmeterWorker)
{
    connect(worker, &VoltmeterWorker::connectChanged, this, &Voltmeter::connectChanged);
    connect(this, &Voltmeter::connected, worker, &VoltmeterWorker::onConnect);
    connect(this, &Voltmeter::disconnected, worker, &VoltmeterWorker::onDisconnect);
    connect(this, &Voltmeter::writtenData, worker, &VoltmeterWorker::onWriteData);
    connect(this, &Voltmeter::writtenReadData, worker, &VoltmeterWorker::onWriteReadData);
    // The worker gets the stored flag before startWorker, so a saved automatic mode is in place
    // when it starts.
    worker->setAutoConnect(loadAutoConnectFlag(kDeviceKind));
    startWorker(worker);
}

QString Voltmeter::resourceOf(const S_UsbTable& e)
{
    // Fields "A", "B", "C", "D" and "E" give "A::B::C::D::E"; the result is compared with the
    // worker's resource name.
    return QStringList{e.interfaceType, e.vendorId, e.productId, e.serialNumber, e.deviceType}.join(
        QStringLiteral("::"));
}

QStringList Voltmeter::findUsbResources()
{
    return VoltmeterWorker::findUsbResources();
}

QString Voltmeter::deviceText()
{
    QVector<S_UsbTable> entries;
    {
        const std::unique_ptr<DbManager> db(new DbManager);
        db->findUsbTable(entries, kDeviceKind);
    }
    const QString resource = worker->resourceName();
    // The first entry whose resource matches wins. With no match, for example after the entry was
    // removed, the text is empty.
    for (const S_UsbTable& e : qAsConst(entries)) {
        if (resourceOf(e) == resource)
            return QStringLiteral("%1(%2)").arg(e.deviceName, e.interfaceType);
    }
    return QString();
}

bool Voltmeter::isConnected() const
{
    return worker->isConnected();
}

bool Voltmeter::isConnected(const S_UsbTable& entry) const
{
    return worker->isConnected() && worker->isAddress(resourceOf(entry));
}

void Voltmeter::autoConnect()
{
    // The worker is told to disconnect before automatic mode is switched on and stored.
    emit disconnected();
    worker->setAutoConnect(true);
    storeAutoConnectFlag(kDeviceKind, true);
}

bool Voltmeter::manualConnect(const QString& resource, int timeout)
{
    // Manual mode is set and stored first, so the stored flag is false even when the connect then
    // fails.
    worker->setAutoConnect(false);
    storeAutoConnectFlag(kDeviceKind, false);
    // Asking again for the resource already connected works as a toggle: it disconnects and
    // reports true.
    if (worker->isConnected() && worker->isAddress(resource)) {
        emit disconnected();
        return true;
    }
    const Wait wait = request(
        worker, &VoltmeterWorker::connectFinish, [&](quint32 id) { emit connected(id, resource); }, timeout);
    if (wait == Wait::Refused) {
        ZAVIX_LOG_FAILURE(tr("Voltmeter is busy, connect is refused"));
        return false;
    }
    // A wait ended by its time-out is a failure, even if the worker connects afterwards.
    return wait == Wait::Finished && worker->isConnected();
}

bool Voltmeter::writeData(const QString& cmd, int timeout)
{
    if (!worker->isConnected()) {
        ZAVIX_LOG_FAILURE(tr("Can not connect device"));
        return false;
    }
    const Wait wait = request(
        worker, &VoltmeterWorker::writtenFinish, [&](quint32 id) { emit writtenData(id, cmd); }, timeout);
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("Voltmeter is busy, request is refused"));
    // writeResult is read only after a Finished wait; a refused or timed-out request gives false.
    return wait == Wait::Finished && worker->writeResult();
}

bool Voltmeter::writeReadData(const QString& cmd, QString& answer, int timeout)
{
    if (!worker->isConnected()) {
        ZAVIX_LOG_FAILURE(tr("Can not connect device"));
        return false;
    }
    const Wait wait = request(
        worker, &VoltmeterWorker::readyFinish, [&](quint32 id) { emit writtenReadData(id, cmd); }, timeout);
    if (wait == Wait::Refused)
        ZAVIX_LOG_FAILURE(tr("Voltmeter is busy, request is refused"));
    if (wait != Wait::Finished)
        return false;
    return worker->getReadResult(answer);
}

bool Voltmeter::setVoltage(int channel, float volts)
{
    // Channel 2 and 5 V give ":SOUR2:VOLT 5.000".
    return writeData(QStringLiteral(":SOUR%1:VOLT %2").arg(channel).arg(fixed3(volts)), kCommandTimeout);
}

bool Voltmeter::setCurrent(int channel, float amps)
{
    return writeData(QStringLiteral(":SOUR%1:CURR %2").arg(channel).arg(fixed3(amps)), kCommandTimeout);
}

bool Voltmeter::setOutput(int channel, bool on)
{
    // Channel 1 on gives ":OUTP CH1,ON".
    return writeData(QStringLiteral(":OUTP CH%1,%2").arg(channel).arg(on ? QStringLiteral("ON") : QStringLiteral("OFF")),
                     kCommandTimeout);
}

bool Voltmeter::setVoltageProtection(int channel, float volts)
{
    return writeData(QStringLiteral(":SOUR%1:VOLT:PROT %2").arg(channel).arg(fixed3(volts)), kCommandTimeout);
}

bool Voltmeter::setCurrentProtection(int channel, float amps)
{
    return writeData(QStringLiteral(":SOUR%1:CURR:PROT %2").arg(channel).arg(fixed3(amps)), kCommandTimeout);
}

bool Voltmeter::beep()
{
    return writeData(QStringLiteral(":SYSTem:BEEPer:IMMediate"), kCommandTimeout);
}

bool Voltmeter::clearStatus()
{
    return writeData(QStringLiteral("*CLS"), kCommandTimeout);
}

bool Voltmeter::reset()
{
    return writeData(QStringLiteral("*RST"), kCommandTimeout);
}

float Voltmeter::measure(const QString& cmd)
{
    QString answer;
    // A failed exchange gives 0, while an answer that is no number gives NaN through reading.
    if (!writeReadData(cmd, answer, kCommandTimeout))
        return 0;
    // __func__ is "measure" here, so the log names measure, not the measureVoltage, measureCurrent
    // or measurePower that called it.
    return ScpiNumber::reading(answer, this, __func__, __LINE__);
}

float Voltmeter::measureVoltage(int channel)
{
    return measure(QStringLiteral(":MEAS:VOLT? CH%1").arg(channel));
}

float Voltmeter::measureCurrent(int channel)
{
    return measure(QStringLiteral(":MEAS:CURR? CH%1").arg(channel));
}

float Voltmeter::measurePower(int channel)
{
    return measure(QStringLiteral(":MEAS:POWE? CH%1").arg(channel));
}

bool Voltmeter::isOutputOn(int channel)
{
    QString answer;
    if (!writeReadData(QStringLiteral(":OUTP? CH%1").arg(channel), answer, kCommandTimeout))
        return false;
    double state = 0;
    if (!ScpiNumber::parse(answer, &state)) {
        ZAVIX_LOG_FAILURE(tr("Answer is not a number[%1]").arg(answer));
        return false;
    }
    // Only an answer reading exactly 1 means the output is on.
    return state == 1;
}
