/*
 * Declares the QSerialPort-backed port: each override forwards to the private QSerialPort, which
 * this object owns as a Qt child.
 */
#pragma once

#include "serialport.h"

// A SerialPort on the system's serial device, through QSerialPort.
class SystemSerialPort : public SerialPort
{
    Q_OBJECT
public:
    explicit SystemSerialPort(QObject* parent = nullptr);

    void setPortName(const QString& name) override;
    void setSettings(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                     QSerialPort::StopBits stopBits, QSerialPort::FlowControl flowControl) override;

    bool open(QIODevice::OpenMode mode) override;
    void close() override;
    bool isOpen() const override;
    void clearError() override;
    bool clear(QSerialPort::Directions directions) override;

    qint64 write(const QByteArray& data) override;
    qint64 bytesToWrite() const override;
    bool waitForBytesWritten(int msecs) override;

    void setReadBufferSize(qint64 size) override;
    qint64 bytesAvailable() const override;
    bool waitForReadyRead(int msecs) override;
    QByteArray readAll() override;

protected:
    // Tells whether the open port's other end hung up; the base error filter asks this before
    // closing the port.
    bool hungUp() const override;

private:
    // Created in the constructor with this object as parent, so it lives and dies with it.
    QSerialPort* port;
};
