#pragma once

#include "deviceworker.h"
#include "serialportfactory.h"
#include "stoptoken.h"

#include <QMap>
#include <QSerialPort>
#include <QStringList>

#include <atomic>

class SerialPort;

// The ammeter's device-thread half: owns the serial port, identifies the meter ("*IDN?"),
// serves the facade's requests with one close-reopen-retry, checks every second that the port
// still exists and, while auto-connect is on, tries one serial port per second.
//
// Hand-over with Ammeter: the facade reads writeResult() after writtenFinish(id) and
// getReadResult() (takeReadResults() for a sequence) after readyFinish(id).
class AmmeterWorker : public DeviceWorker
{
    Q_OBJECT
public:
    static constexpr qint32 kBaudRate = 115200;
    static constexpr int kScanConnectTimeoutMs = 80;

    explicit AmmeterWorker(QObject* parent = nullptr,
                           const SerialPortFactory& ports = SerialPortFactory::system());

    QString portName() const { return address(); }
    // The accepted model text that matched at the last successful identification.
    QString deviceName() const;
    bool writeResult() const { return writeOk.load(); }
    bool getReadResult(QString& answer) const;
    // The answers of the last sequence, in order, up to the first command that failed; whether
    // every command was answered.
    bool takeReadResults(QStringList& answers) const;

    bool openPort(const QString& name, qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                  QSerialPort::StopBits stopBits, QSerialPort::FlowControl flowControl);
    // Clears the connected flag, announces false and closes the port.
    void closePort();

public slots:
    void onCheckConnect() override;
    // requestId 0 is the automatic scan's own connect.
    void onConnect(quint32 requestId, const QString& port, int timeout = 1000);
    void onDisconnect();
    void onWriteData(quint32 requestId, const QString& cmd, int timeout = 1000);
    void onWriteReadData(quint32 requestId, const QString& cmd, int timeout = 1000);
    // A sequence of write-and-read requests in one hand-over: each command is served as by
    // onWriteReadData, with the same traffic lines; the first that fails ends the sequence, and
    // no command follows once `stop` is stopped.
    void onWriteReadEach(quint32 requestId, const QStringList& cmds, int timeout, const StopToken& stop);
    void stopDevice() override;

signals:
    void connectChanged(bool connected);
    void connectFinish(quint32 requestId);
    void writtenFinish(quint32 requestId);
    void readyFinish(quint32 requestId);

private:
    // Waits up to `timeout` ms for the first bytes, then (within the same time) for the line end.
    bool readLine(QByteArray& received, int timeout);
    // The retry after a failed wait: close, reopen, send again. False when the reopen failed.
    // Its log lines name `function`, the request being served.
    bool reopenAndRewrite(const QByteArray& bytes, const QString& cmd, const char* function);
    // One command written and its whole answer line read into `received`, with the retry; its
    // log lines name `function`, the request being served.
    bool writeReadLine(const QString& cmd, int timeout, QByteArray& received, const char* function);
    // Stores the answer of a command for the facade and writes its traffic line under `function`;
    // the answer's text.
    QString takeAnswer(const QByteArray& received, const char* function);

    SerialPort* port;
    QMap<int, QString> models;
    QStringList triedPorts;
    std::atomic<bool> writeOk{false};
    std::atomic<bool> readOk{false};
    mutable QMutex textMutex;
    QString modelText;
    QString answer;
    QStringList answers;
};
