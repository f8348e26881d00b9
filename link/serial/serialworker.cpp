#include "serialworker.h"

#include "logfile.h"
#include "serialport.h"
#include "serialports.h"
#include "taviframesearch.h"
#include "taviprotocol.h"

#include <QElapsedTimer>

namespace {

const QString kTaviLog = QStringLiteral("taviLog.txt");

constexpr int kReadSliceMs = 100;

// The largest frame the 16-bit length field allows: all the input one answer can need. Bytes the
// board sends while no exchange runs wait in the port until the next one clears them, so the port
// keeps no more than this.
constexpr qint64 kInputLimit = 0xFFFF + 5;

constexpr int kOidBoardState = TaviProtocol::Oid::BoardState;
constexpr int kOidCapabilities = TaviProtocol::Oid::Operation;

} // namespace

// Traffic lines carry the same "[Line] Class::function()" prefix as the failure lines.
#define TAVI_TRAFFIC(text) ZAVIX_LOG_LINE(kTaviLog, text)

SerialWorker::SerialWorker(QObject* parent, const SerialPortFactory& ports)
    : DeviceWorker(parent), port(ports.createPort(this))
{
    connect(port, &SerialPort::lost, this, &SerialWorker::onPortLost);
    port->setReadBufferSize(kInputLimit);
}

QStringList SerialWorker::availablePorts() const
{
    return availableSerialPorts();
}

bool SerialWorker::takeResponse(TaviPacket& out) const
{
    out = response;
    return resultOk;
}

bool SerialWorker::openPort(const QString& name, qint32 baudRate, QSerialPort::DataBits dataBits,
                            QSerialPort::Parity parity, QSerialPort::StopBits stopBits,
                            QSerialPort::FlowControl flowControl)
{
    // The name is kept as given: QSerialPort::portName() strips "/dev/" and so would not match
    // the catalogue's entries.
    setAddress(name);
    port->setPortName(name);
    port->setSettings(baudRate, dataBits, parity, stopBits, flowControl);
    portLost = false;
    if (!port->open(QIODevice::ReadWrite))
        return false;
    port->clearError();
    return true;
}

void SerialWorker::closePort()
{
    setConnected(false);
    port->close();
}

bool SerialWorker::isListed(const QString& name) const
{
    return tickPorts ? tickPorts->contains(name) : availablePorts().contains(name);
}

bool SerialWorker::reopenPort()
{
    port->close();
    if (!port->open(QIODevice::ReadWrite))
        return false;
    port->clearError();
    return true;
}

void SerialWorker::onPortLost(QSerialPort::SerialPortError error)
{
    // The port has closed itself; the flag ends the running exchange's tries.
    portLost = true;
    ZAVIX_LOG_FAILURE(
        QStringLiteral("Serial port is lost[COM:%1][error:%2]").arg(portName()).arg(int(error)));
    dropLink();
}

void SerialWorker::dropLink()
{
    if (isConnected())
        onDisconnect();
    else
        port->close();
}

void SerialWorker::onDisconnect()
{
    setConnected(false);
    port->close();
    emit connectChanged(false, kNoCapabilities);
}

void SerialWorker::stopDevice()
{
    DeviceWorker::stopDevice();
    keepTrying.store(false);
    closePort();
}

int SerialWorker::capabilitiesOf(const TaviPacket& answer, bool& ready) const
{
    ready = false;
    int mask = 0;
    const TaviItemList items = answer.items();
    for (int i = 0; i < items.size(); ++i) {
        const TaviItem item = items.at(i);
        if (item.oid == kOidBoardState && item.reply == TaviProtocol::Result::Ok) {
            ready = TaviProtocol::isReadyState(item.value());
        } else if (item.oid == kOidCapabilities) {
            mask = static_cast<int>(item.value());
        }
    }
    // The page host reads mask 0 as "configuration invalid", not as a link report.
    return mask == 0 ? kNoCapabilities : mask;
}

void SerialWorker::onConnect(quint32 requestId, const QString& name, int timeout)
{
    if (port->isOpen()) {
        if (portName() != name)
            onDisconnect();
        else
            port->close();
    }

    bool ok = false;
    if (!openPort(name, kBaudRate, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                  QSerialPort::NoFlowControl)) {
        ZAVIX_LOG_FAILURE(QStringLiteral("Open Serial Port is failed[COM:%1]").arg(name));
    } else {
        TaviPacket handshake = TaviProtocol::handshakeRequest();
        TaviPacket answer;
        if (!writeReadTavi(handshake, answer, 1, timeout)) {
            if (!isAutoConnect())
                ZAVIX_LOG_FAILURE(QStringLiteral("Write and read is timeout [COM:%1]").arg(name));
        } else {
            bool ready = false;
            const int mask = capabilitiesOf(answer, ready);
            if (ready && port->isOpen()) {
                setConnected(true);
                emit connectChanged(true, mask);
                ok = true;
            }
        }
    }
    if (!ok)
        onDisconnect();
    emit connectFinish(requestId);
}

void SerialWorker::onCheckConnect()
{
    if (port->isOpen()) {
        const QStringList ports = availablePorts();
        if (ports.isEmpty() || !ports.contains(portName()))
            onDisconnect();
        triedPorts.clear();
        return;
    }
    if (!isAutoConnect())
        return;

    const QStringList ports = availablePorts();
    QString candidate;
    const QString current = portName();
    if (!current.isEmpty() && !triedPorts.contains(current) && ports.contains(current)) {
        candidate = current;
    } else {
        for (const QString& p : ports) {
            if (!triedPorts.contains(p)) {
                candidate = p;
                break;
            }
        }
    }
    if (!candidate.isEmpty()) {
        triedPorts.append(candidate);
        // Listing the ports costs thousands of file opens: the handshake's presence check after
        // its failed try takes this tick's list.
        tickPorts = &ports;
        onConnect(0, candidate, kScanConnectTimeoutMs);
        tickPorts = nullptr;
    }
    if (triedPorts.size() >= ports.size())
        triedPorts.clear();
}

bool SerialWorker::exchangeRequest(const TaviPacket& packet, TaviPacket& answer, int count, int timeout,
                                   const char* function)
{
    if (!isConnected()) {
        ZAVIX_LOG_FAILURE_AS(function, QStringLiteral("Serial port is not connec device"));
        return false;
    }
    TaviPacket copy = packet;
    if (writeReadTavi(copy, answer, count, timeout))
        return true;
    ZAVIX_LOG_FAILURE_AS(function, QStringLiteral("Serial write and read data is timeout"));
    return false;
}

void SerialWorker::onWriteReadTavi(quint32 requestId, int count, int timeout)
{
    emit requestTaken();
    TaviPacket answer;
    resultOk = exchangeRequest(request, answer, count, timeout, __func__);
    if (resultOk)
        response = answer;
    emit writeReadFinish(requestId);
}

void SerialWorker::onWriteReadTaviEach(quint32 requestId, int count, int timeout, const StopToken& stop)
{
    stepAnswers.clear();
    stepsAccepted = 0;
    for (int i = 0; i < steps.size(); ++i) {
        if (i > 0 && stop.isStopped())
            break;
        emit requestTaken();
        TaviPacket answer;
        if (!exchangeRequest(steps.at(i).request, answer, count, timeout, __func__))
            break;
        stepAnswers.append(answer);
        if (!steps.at(i).accepts(answer))
            break;
        ++stepsAccepted;
    }
    emit writeReadEachFinish(requestId);
}

int SerialWorker::takeStepAnswers(QVector<TaviPacket>& out) const
{
    out = stepAnswers;
    return stepsAccepted;
}

bool SerialWorker::writeFrame(const QByteArray& frame, int timeout)
{
    if (!port->isOpen())
        return false;
    if (port->write(frame) != frame.size())
        return false;
    return port->waitForBytesWritten(timeout);
}

bool SerialWorker::readAvailable(QByteArray& chunk, int timeout)
{
    chunk.clear();
    if (!port->isOpen())
        return false;
    if (port->bytesAvailable() <= 0 && !port->waitForReadyRead(timeout))
        return false;
    // A read fault inside the wait closes the port.
    if (!port->isOpen())
        return false;
    chunk = port->readAll();
    return !chunk.isEmpty();
}

bool SerialWorker::readTaviFrame(QByteArray& frame, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray buffer;
    int start = 0; // bytes before it are dropped
    const auto giveUp = [&] { return !keepTrying.load() || clock.elapsed() > timeout; };

    for (;;) {
        QByteArray chunk;
        if (readAvailable(chunk, kReadSliceMs))
            buffer.append(chunk);

        if (TaviFrameSearch::find(buffer, start, frame, giveUp))
            return true;
        if (start > 0) {
            buffer.remove(0, start);
            start = 0;
        }
        // A closed port (read fault) delivers nothing more: no point waiting out the time-out.
        if (giveUp() || !port->isOpen())
            return false;
    }
}

bool SerialWorker::writeReadTavi(TaviPacket& req, TaviPacket& resp, int count, int timeout)
{
    keepTrying.store(true);
    if (!port->isOpen()) {
        ZAVIX_LOG_FAILURE(QStringLiteral("Can not open com"));
        return false;
    }

    bool answeredAll = false;
    while (!req.items().isEmpty()) {
        QByteArray frame;
        if (!req.encodeFrame(frame)) {
            // Only an item too long for a frame gets here; it would be refused again on every pass.
            ZAVIX_LOG_FAILURE(QStringLiteral("Tavi encode data is failed!"));
            return false;
        }

        // The frame as the board sees it, to judge its answers by.
        TaviPacket sent;
        sent.decodeFrame(frame);
        bool answered = false;
        for (int i = 0; i < count && !answered; ++i) {
            const int left = count - 1 - i;
            // A late answer to an earlier try must not be taken for this one.
            port->clear(QSerialPort::Input);
            if (!writeFrame(frame, timeout)) {
                ZAVIX_LOG_FAILURE(QStringLiteral("Tavi write data is failed[cnt=%1]!").arg(left));
            } else {
                TAVI_TRAFFIC(QStringLiteral("[%1] Write Data[Len:%2]: %3")
                                 .arg(portName())
                                 .arg(frame.size())
                                 .arg(QString::fromLatin1(frame.toHex())));
                QByteArray reply;
                if (!readTaviFrame(reply, timeout)) {
                    if (!isAutoConnect())
                        ZAVIX_LOG_FAILURE(
                            QStringLiteral("find tavi protocol data is timeout[cnt=%1]!").arg(left));
                } else {
                    TAVI_TRAFFIC(QStringLiteral("[%1] Read  Data[Len:%2]: %3")
                                     .arg(portName())
                                     .arg(reply.size())
                                     .arg(QString::fromLatin1(reply.toHex())));
                    TaviPacket decoded;
                    if (!decoded.decodeFrame(reply)) {
                        ZAVIX_LOG_FAILURE(QStringLiteral("Tavi decode data is failed[cnt=%1]!").arg(left));
                    } else if (!TaviProtocol::answersRequest(sent, decoded)) {
                        // A frame that decodes but answers another request (other oids, no items)
                        // would pass its result codes off as this request's.
                        ZAVIX_LOG_FAILURE(
                            QStringLiteral("Tavi answer does not match the request[cnt=%1]!").arg(left));
                    } else {
                        answered = resp.decodeFrame(reply);
                    }
                }
            }
            if (answered)
                break;
            if (!keepTrying.load())
                break;
            if (!isListed(portName())) {
                ZAVIX_LOG_FAILURE(QStringLiteral("Serial Port name is loss[%1]").arg(portName()));
                dropLink();
                break;
            }
            if (portLost)
                break;
            if (!reopenPort()) {
                ZAVIX_LOG_FAILURE(QStringLiteral("Serial open Com[%1] failed try again.").arg(portName()));
                // Never leave the link reported as connected on a closed port.
                dropLink();
                break;
            }
        }
        // Frames after an unanswered one would leave the board half-configured.
        if (!answered)
            return false;
        answeredAll = true;
        if (!keepTrying.load())
            return req.items().isEmpty();
    }
    return answeredAll;
}
