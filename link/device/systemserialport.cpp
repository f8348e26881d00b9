/*
 * Forwards each SerialPort operation to an owned QSerialPort and routes all of its errors through
 * the base error filter. On Unix, hang-up detection polls the native handle without waiting.
 */
#include "systemserialport.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

SystemSerialPort::SystemSerialPort(QObject* parent) : SerialPort(parent), port(new QSerialPort(this))
{
    // Each QSerialPort error reaches reportError, which may close the port and emit lost() from
    // inside the call that met the error.
    connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) { reportError(error); });
}

void SystemSerialPort::setPortName(const QString& name)
{
    port->setPortName(name);
}

void SystemSerialPort::setSettings(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                                   QSerialPort::StopBits stopBits, QSerialPort::FlowControl flowControl)
{
    port->setBaudRate(baudRate);
    port->setDataBits(dataBits);
    port->setParity(parity);
    port->setStopBits(stopBits);
    port->setFlowControl(flowControl);
}

bool SystemSerialPort::open(QIODevice::OpenMode mode)
{
    return port->open(mode);
}

void SystemSerialPort::close()
{
    port->close();
}

bool SystemSerialPort::isOpen() const
{
    return port->isOpen();
}

void SystemSerialPort::clearError()
{
    port->clearError();
}

bool SystemSerialPort::clear(QSerialPort::Directions directions)
{
    return port->clear(directions);
}

qint64 SystemSerialPort::write(const QByteArray& data)
{
    return port->write(data);
}

void SystemSerialPort::setReadBufferSize(qint64 size)
{
    port->setReadBufferSize(size);
}

qint64 SystemSerialPort::bytesToWrite() const
{
    return port->bytesToWrite();
}

bool SystemSerialPort::waitForBytesWritten(int msecs)
{
    return port->waitForBytesWritten(msecs);
}

qint64 SystemSerialPort::bytesAvailable() const
{
    return port->bytesAvailable();
}

bool SystemSerialPort::waitForReadyRead(int msecs)
{
    return port->waitForReadyRead(msecs);
}

QByteArray SystemSerialPort::readAll()
{
    return port->readAll();
}

bool SystemSerialPort::hungUp() const
{
#ifdef Q_OS_UNIX
    if (!port->isOpen())
        return false;
    // A zero timeout makes poll return at once. POLLHUP, POLLERR or POLLNVAL in revents mark the
    // other end as gone; a failed poll counts as not hung up.
    pollfd fd{static_cast<int>(port->handle()), POLLIN, 0};
    if (::poll(&fd, 1, 0) < 0)
        return false;
    return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    // Without poll, any read or resource error on an open port is taken as the device being gone.
    return true;
#endif
}
