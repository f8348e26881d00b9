#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

// The serial port a serial worker talks through: the few QSerialPort operations the workers use,
// under the same names. SystemSerialPort is the real one; tests hand a worker a scripted port
// (through SerialPortFactory) to make an open, a write or a read fail at a chosen step.
// A port is used from one thread only, the worker's.
//
// It also decides, for every serial worker, when an error means the port is gone: then it closes
// itself and raises lost() (see reportError()).
class SerialPort : public QObject
{
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);

    // Takes effect at the next open.
    virtual void setPortName(const QString& name) = 0;
    virtual void setSettings(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                             QSerialPort::StopBits stopBits, QSerialPort::FlowControl flowControl) = 0;

    virtual bool open(QIODevice::OpenMode mode) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void clearError() = 0;
    virtual bool clear(QSerialPort::Directions directions) = 0;

    // The number of bytes accepted, or -1.
    virtual qint64 write(const QByteArray& data) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual bool waitForBytesWritten(int msecs) = 0;

    // At most `size` bytes are taken in and held until read (0: no limit); bytes beyond wait in
    // the system's own bounded buffer, which drops what does not fit.
    virtual void setReadBufferSize(qint64 size) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual bool waitForReadyRead(int msecs) = 0;
    virtual QByteArray readAll() = 0;

signals:
    // The port is gone and now closed. Raised from inside the operation that met the error, in the
    // worker's thread; once per open, since a closed port reports nothing more.
    void lost(QSerialPort::SerialPortError error);

protected:
    // Every error the port meets goes through here. A ReadError or a ResourceError alone does not
    // mean the device is gone: Qt 5.15 raises either on a healthy port when a readiness report
    // outlives its data (input cleared or read while bytes arrived: the read finds nothing, and a
    // read that would block counts as a ResourceError). They count only when the other end hung up,
    // which is how an unplugged adapter and a vanished pseudo-terminal show (the latter as an endless
    // ReadError storm). Closing the port stops the storm.
    void reportError(QSerialPort::SerialPortError error);

    // The other end is gone (hang-up on the open port).
    virtual bool hungUp() const = 0;
};
