/*
 * Serves canned HTTP responses on a loopback port from a QThread of its own. The object moves
 * itself onto that thread and starts listening there before the constructor returns, so port() is
 * valid at once. Bytes from each socket collect in a per-socket buffer until a whole request is
 * present. The request's JSON "cmd" then selects an Answer, which respond() writes according to
 * its fault. The answer table and the request log are shared with the test thread under the mutex.
 * Everything else is only touched on the server thread.
 */
#include "fakeupdateserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

FakeUpdateServer::FakeUpdateServer()
{
    Answer probe;
    probe.body = "{}";
    // Command "10" starts out with a 200 reply whose body is "{}". setAnswer() can replace it.
    answers.insert(QStringLiteral("10"), probe);
    moveToThread(&thread);
    thread.start();
    // This is blocking, so m_port is set when the constructor returns. listen() is a slot because
    // invocation by name needs a meta-method.
    QMetaObject::invokeMethod(this, "listen", Qt::BlockingQueuedConnection);
}

FakeUpdateServer::~FakeUpdateServer()
{
    QThread* owner = QThread::currentThread();
    QMetaObject::invokeMethod(
        this,
        [this, owner] {
            // Runs on the server thread, which owns the server and its sockets. Moving the object
            // back to the calling thread before quit lets its own destruction happen on the
            // caller's thread.
            delete server; // closes every connection, children included
            server = nullptr;
            moveToThread(owner);
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait(5000);
}

void FakeUpdateServer::listen()
{
    server = new QTcpServer;
    connect(server, &QTcpServer::newConnection, this, &FakeUpdateServer::onNewConnection);
    // Port 0 asks for an ephemeral port. A failure aborts the whole test run through qFatal.
    if (!server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        qFatal("FakeUpdateServer: cannot listen");
    m_port = server->serverPort();
}

void FakeUpdateServer::onNewConnection()
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Parenting sockets to the server lets the destructor's delete of the server close them
        // all.
        socket->setParent(server);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeUpdateServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buf = buffers[socket];
    buf += socket->readAll();
    // Nothing is parsed until the blank line ending the headers has arrived; later readyRead calls
    // add to the same buffer.
    const int headerEnd = buf.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request r;
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        // trimmed() strips the trailing '\r' of each line. Lines without a colon, or starting with
        // one, are skipped.
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            r.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                             lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing Content-Length means no body. The request is handled only once all of its body is
    // buffered.
    const int length = r.headers.value("content-length", "0").toInt();
    if (buf.size() < headerEnd + 4 + length)
        return;
    r.body = buf.mid(headerEnd + 4, length);
    // Only this request's bytes are removed from the buffer. Any bytes after it stay there for the
    // next readyRead.
    buf.remove(0, headerEnd + 4 + length);
    // A body that is not JSON, or has no string "cmd", yields an empty cmd. That matches no answer
    // unless one was set for "".
    r.cmd = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("cmd")).toString();

    Answer answer;
    {
        QMutexLocker lock(&mutex);
        // Every complete request is logged, including those that will stall or get a 404.
        received.append(r);
        if (answers.contains(r.cmd)) {
            answer = answers.value(r.cmd);
        } else {
            answer.status = 404;
            answer.body = "unknown command";
        }
    }
    if (answer.fault == Fault::Stall)
        return;
    if (answer.fault == Fault::Slow) {
        // The socket may be deleted on disconnect before the timer fires. The QPointer turns that
        // case into a no-op.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.delayMs, this, [this, guard, answer] {
            if (guard)
                respond(guard, answer);
        });
        return;
    }
    respond(socket, answer);
}

void FakeUpdateServer::respond(QTcpSocket* socket, const Answer& answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                      (answer.status == 200 ? " OK" : " Error") +
                      "\r\nContent-Type: application/octet-stream\r\n";
    if (!answer.contentDisposition.isEmpty())
        head += "Content-Disposition: " + answer.contentDisposition + "\r\n";
    QByteArray body = answer.body;
    // With a declared length, no "Connection: close" is sent and the socket is not closed, so the
    // client waits for bytes that never come.
    if (answer.declaredLength >= 0) {
        head += "Content-Length: " + QByteArray::number(answer.declaredLength) + "\r\n\r\n";
        socket->write(head + body);
        return;
    }
    if (answer.fault == Fault::UnknownLength) {
        head += "Connection: close\r\n\r\n";
    } else {
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        if (answer.fault == Fault::Truncate)
            body = body.left(body.size() / 2);
    }
    socket->write(head);
    if (answer.fault == Fault::UnknownLength) {
        // Half now, the rest a little later: the client sees progress before it knows the size.
        socket->write(body.left(body.size() / 2));
        QPointer<QTcpSocket> guard(socket);
        const QByteArray rest = body.mid(body.size() / 2);
        QTimer::singleShot(100, this, [guard, rest] {
            if (guard) {
                guard->write(rest);
                guard->disconnectFromHost();
            }
        });
        return;
    }
    socket->write(body);
    socket->disconnectFromHost();
}

void FakeUpdateServer::setAnswer(const QString& cmd, const Answer& answer)
{
    QMutexLocker lock(&mutex);
    answers.insert(cmd, answer);
}

FakeUpdateServer::Answer FakeUpdateServer::versionAnswer(const QString& version, const QString& notes)
{
    // Every value, including counts and codes, is a JSON string.
    QJsonObject pairVersion{{QStringLiteral("oid"), QStringLiteral("1004")},
                            {QStringLiteral("value"), version}};
    QJsonObject pairNotes{{QStringLiteral("oid"), QStringLiteral("1006")}, {QStringLiteral("value"), notes}};
    QJsonObject element{{QStringLiteral("len"), QStringLiteral("1")},
                        {QStringLiteral("oidData"), QJsonArray{pairVersion, pairNotes}}};
    QJsonObject root{{QStringLiteral("cmd"), QStringLiteral("21")},
                     {QStringLiteral("result"), QStringLiteral("0")},
                     {QStringLiteral("len"), QStringLiteral("1")},
                     {QStringLiteral("user"), QStringLiteral("user")},
                     {QStringLiteral("data"), QJsonArray{element}}};
    Answer a;
    a.body = QJsonDocument(root).toJson();
    return a;
}

void FakeUpdateServer::setVersion(const QString& version, const QString& notes)
{
    setAnswer(QStringLiteral("21"), versionAnswer(version, notes));
}

void FakeUpdateServer::setPackage(const QString& cmd, const QByteArray& package,
                                  const QByteArray& disposition)
{
    Answer a;
    a.body = package;
    a.contentDisposition = disposition;
    setAnswer(cmd, a);
}

QList<FakeUpdateServer::Request> FakeUpdateServer::requests() const
{
    QMutexLocker lock(&mutex);
    return received;
}

int FakeUpdateServer::count(const QString& cmd) const
{
    QMutexLocker lock(&mutex);
    int n = 0;
    // Matches on the parsed cmd. Requests whose body had no cmd count under "".
    for (const Request& r : received)
        n += r.cmd == cmd ? 1 : 0;
    return n;
}

void FakeUpdateServer::clearRequests()
{
    QMutexLocker lock(&mutex);
    received.clear();
}

quint16 FakeUpdateServer::refusedPort()
{
    // Binds an ephemeral loopback port and releases it at once, returning its number.
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
