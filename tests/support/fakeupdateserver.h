#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

class QTcpServer;
class QTcpSocket;

// A stand-in for the update server: minimal HTTP/1.1 on 127.0.0.1 with an ephemeral port, served
// from a thread of its own because the clients block their thread in nested event loops. Answers are
// chosen by the "cmd" of the JSON request body; each can be given a fault.
class FakeUpdateServer : public QObject
{
    Q_OBJECT
public:
    enum class Fault
    {
        None,
        Slow,          // answers after delayMs
        Stall,         // reads the request and never answers
        Truncate,      // announces the whole body, sends half of it and closes
        UnknownLength, // no Content-Length, half the body at once and the rest later, then close
    };
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentDisposition; // the header's value; empty: no header
        Fault fault = Fault::None;
        int delayMs = 0;
        // When not negative: the Content-Length announced instead of the body's size; the body is
        // sent and the connection stays open, as from a server still sending.
        qint64 declaredLength = -1;
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QString cmd;
    };

    FakeUpdateServer();
    ~FakeUpdateServer() override;

    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void setAnswer(const QString& cmd, const Answer& answer);
    // The version query's reply in the server's JSON form.
    void setVersion(const QString& version, const QString& notes);
    static Answer versionAnswer(const QString& version, const QString& notes);
    void setPackage(const QString& cmd, const QByteArray& package, const QByteArray& disposition);

    QList<Request> requests() const;
    int count(const QString& cmd) const;
    void clearRequests();

    // A loopback port on which nothing listens (connections are refused).
    static quint16 refusedPort();

private slots:
    void listen();
    void onNewConnection();

private:
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Answer& answer);

    QThread thread;
    QTcpServer* server = nullptr;
    quint16 m_port = 0;
    mutable QMutex mutex;
    QMap<QString, Answer> answers;
    QList<Request> received;
    QMap<QTcpSocket*, QByteArray> buffers;
};
