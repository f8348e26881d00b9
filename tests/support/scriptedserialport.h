#pragma once

#include "serialport.h"

#include <QList>

#include <functional>

// A serial port in memory whose faults a test chooses: which open is refused, how many bytes a
// write accepts, whether the wait for written bytes succeeds, which errors a read wait raises.
// Writes that go through whole are answered by `answer`; its bytes arrive during the next read
// wait. A read wait with nothing to deliver sleeps its time and fails, as with a silent peer.
class ScriptedSerialPort : public SerialPort
{
public:
    explicit ScriptedSerialPort(QObject* parent = nullptr);

    // Calls are counted from 1 over the port's whole life.
    std::function<bool(int call)> openResult = [](int) { return true; };
    // Bytes accepted by write call `call`; -1 fails the write.
    std::function<qint64(int call, const QByteArray& data)> writeResult =
        [](int, const QByteArray& data) { return qint64(data.size()); };
    std::function<bool(int call)> writeWaitResult = [](int) { return true; };
    std::function<QByteArray(const QByteArray& written)> answer = [](const QByteArray&) { return QByteArray(); };

    // The next read wait meets `error` `repeats` times before it looks at the input; each goes
    // through the port's loss rule, as a real port's errors do.
    void raiseOnNextRead(QSerialPort::SerialPortError error, int repeats = 1);
    // Whether the other end counts as hung up.
    void setHungUp(bool on) { hangUp = on; }

    QString name() const { return portName; }
    int openCalls() const { return opens; }
    int closeCalls() const { return closes; }
    // What each write call was given, accepted or not.
    QList<QByteArray> writes() const { return written; }

    void setPortName(const QString& name) override { portName = name; }
    void setSettings(qint32, QSerialPort::DataBits, QSerialPort::Parity, QSerialPort::StopBits,
                     QSerialPort::FlowControl) override {}

    bool open(QIODevice::OpenMode mode) override;
    void close() override;
    bool isOpen() const override { return opened; }
    void clearError() override {}
    bool clear(QSerialPort::Directions directions) override;

    qint64 write(const QByteArray& data) override;
    qint64 bytesToWrite() const override { return 0; }
    bool waitForBytesWritten(int msecs) override;

    // The scripted input holds one answer at most: no limit to keep.
    void setReadBufferSize(qint64) override {}
    qint64 bytesAvailable() const override { return input.size(); }
    bool waitForReadyRead(int msecs) override;
    QByteArray readAll() override;

protected:
    bool hungUp() const override { return hangUp; }

private:
    QString portName;
    bool opened = false;
    bool hangUp = false;
    int opens = 0;
    int closes = 0;
    int writeWaits = 0;
    QList<QByteArray> written;
    QByteArray input;
    QByteArray arriving;
    QSerialPort::SerialPortError readError = QSerialPort::NoError;
    int readErrorRepeats = 0;
};
