#pragma once

#include "deviceworker.h"
#include "stoptoken.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

class QTcpSocket;

// The spectrum analyzer's side of the device thread: owns the TCP socket, serves the facade's
// requests and, while auto-connect is on, tries the stored addresses one per second. The analyzer
// counts as connected exactly while the socket is; that state and the peer are mirrored for the
// GUI thread, which must never touch the socket.
//
// Hand-over with N9020A: the facade reads writeResult() after writeFinish(id),
// getReadResult() after writeReadFinish(id) and takeNumbers() after writeReadNumbersFinish(id).
class N9020AWorker : public DeviceWorker
{
    Q_OBJECT
public:
    explicit N9020AWorker(QObject* parent = nullptr);
    ~N9020AWorker() override;

    QString peerAddress() const;
    int peerPort() const;
    bool writeResult() const { return writeOk.load(); }
    bool getReadResult(QString& answer) const;
    // The answers of the last onWriteReadNumbers(), each a number but perhaps the last.
    QStringList takeNumbers() const { return numbers; }

signals:
    void connectChanged(bool connected);
    void connectFinish(quint32 requestId);
    void writeFinish(quint32 requestId);
    void writeReadFinish(quint32 requestId);
    void writeReadNumbersFinish(quint32 requestId);

public slots:
    void onCheckConnect() override;
    // requestId 0 is the automatic connection's own attempt.
    void onConnect(quint32 requestId, const QString& ip, int port, int timeout = 1000);
    void onDisconnect();
    void onWriteData(quint32 requestId, const QString& cmd, int timeout = 1000);
    void onWriteReadData(quint32 requestId, const QString& cmd, int timeout = 1000);
    // Each query in turn as onWriteReadData() would run it, with its traffic lines; stops after an
    // answer that failed or is not a number, and before a query once `stop` is stopped.
    void onWriteReadNumbers(quint32 requestId, const QStringList& cmds, int timeout, const StopToken& stop);
    void stopDevice() override;

private:
    void mirrorState();
    // One query: writes `cmd`, reads one answer line into `answer` and sets readyOk; its log lines
    // name `function`, the slot serving it.
    bool writeReadLine(const QString& cmd, int timeout, const char* function);
    // The traffic line of the answer writeReadLine() read, under `function`.
    void logAnswer(const char* function);
    // Bytes up to the first NUL, read as UTF-8.
    static QString textOf(QByteArray bytes);

    QTcpSocket* socket;
    int nextEntry = 0;
    std::atomic<bool> writeOk{false};
    std::atomic<bool> readyOk{false};
    QString answer;
    QStringList numbers;
    bool closing = false; // our own disconnect, announced by onDisconnect itself

    mutable QMutex stateMutex;
    QString peerIp;
    int peerPortNumber = 0;
};
