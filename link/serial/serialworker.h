#pragma once

#include "deviceworker.h"
#include "serialportfactory.h"
#include "stoptoken.h"
#include "tavipacket.h"
#include "taviprotocol.h"
#include "tavistep.h"

#include <QSerialPort>
#include <QStringList>

#include <QVector>

#include <atomic>

class SerialPort;

// The board link's device-thread half: owns the serial port, runs the handshake, the automatic
// port scan and the presence check, and performs every Tavi exchange with its retries.
//
// Hand-over with SerialManager: the facade calls setRequest() before emitting its request and
// takeResponse() after writeReadFinish(id), and likewise setSteps()/takeStepAnswers() around
// writeReadEachFinish(id); nothing else of requests and responses crosses threads.
class SerialWorker : public DeviceWorker
{
    Q_OBJECT
public:
    static constexpr qint32 kBaudRate = 115200;
    static constexpr int kManualConnectTimeoutMs = 500;
    static constexpr int kScanConnectTimeoutMs = 80;
    // The capability mask announced with a link that is down, or with a board that named none.
    static constexpr int kNoCapabilities = TaviProtocol::Operation::NoOperation;

    explicit SerialWorker(QObject* parent = nullptr,
                          const SerialPortFactory& ports = SerialPortFactory::system());

    QStringList availablePorts() const;
    QString portName() const { return address(); }

    void setRequest(const TaviPacket& packet) { request = packet; }
    // Copies the last successful response into `out`; the result of the last onWriteReadTavi.
    bool takeResponse(TaviPacket& out) const;
    // Any thread: the running exchange gives up at its next check.
    void stopTrying() { keepTrying.store(false); }
    void setSteps(const QVector<TaviStep>& sequence) { steps = sequence; }
    // The answers of the last onWriteReadTaviEach(), in order, for each step that went out and
    // was answered; the result is how many of them were accepted.
    int takeStepAnswers(QVector<TaviPacket>& out) const;

    bool openPort(const QString& name, qint32 baudRate, QSerialPort::DataBits dataBits,
                  QSerialPort::Parity parity, QSerialPort::StopBits stopBits,
                  QSerialPort::FlowControl flowControl);
    // Clears the connected flag and closes the port without announcing it.
    void closePort();

    bool writeFrame(const QByteArray& frame, int timeout);
    bool readAvailable(QByteArray& chunk, int timeout);
    bool readTaviFrame(QByteArray& frame, int timeout);
    // One exchange: every frame of `request` (consumed) is written and answered, with up to
    // `count` tries per frame. True only when every frame was answered and decoded; the first
    // frame that fails all its tries ends the exchange.
    bool writeReadTavi(TaviPacket& request, TaviPacket& response, int count, int timeout);

public slots:
    void onCheckConnect() override;
    // requestId 0 is the automatic scan's own connect.
    void onConnect(quint32 requestId, const QString& port, int timeout = 1000);
    void onDisconnect();
    void onWriteReadTavi(quint32 requestId, int count = 3, int timeout = 3000);
    // The steps of setSteps() in turn, each as onWriteReadTavi() would run it; the first that
    // fails, or whose answer its step does not accept, is the last, and no step follows once
    // `stop` is stopped.
    void onWriteReadTaviEach(quint32 requestId, int count, int timeout, const StopToken& stop);
    void stopDevice() override;

signals:
    void connectChanged(bool connected, int capabilities);
    void connectFinish(quint32 requestId);
    void writeReadFinish(quint32 requestId);
    void writeReadEachFinish(quint32 requestId);
    // A single exchange or a step of a sequence is taken up (SerialManager::requestTaken).
    void requestTaken();

private:
    void onPortLost(QSerialPort::SerialPortError error);
    // Takes the link down once: announced when it was connected, otherwise the port just closes.
    void dropLink();
    bool reopenPort();
    // Whether the port list holds `name`: the list of the running scan tick, else a fresh one.
    bool isListed(const QString& name) const;
    int capabilitiesOf(const TaviPacket& answer, bool& ready) const;
    // One request of the facade: checked against the link, exchanged, its failure logged under
    // `function`, the slot serving it.
    bool exchangeRequest(const TaviPacket& packet, TaviPacket& answer, int count, int timeout,
                         const char* function);

    SerialPort* port;
    std::atomic<bool> keepTrying{false};
    bool resultOk = false;
    // A read fault on the open port; the port is closed and the fault reported once.
    bool portLost = false;
    QStringList triedPorts;
    // The port list taken by the scan tick in progress, or null.
    const QStringList* tickPorts = nullptr;
    TaviPacket request;
    TaviPacket response;
    QVector<TaviStep> steps;
    QVector<TaviPacket> stepAnswers;
    int stepsAccepted = 0;
};
