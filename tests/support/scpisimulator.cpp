#include "scpisimulator.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

ScpiSimulator::ScpiSimulator(const QByteArray& identity, QObject* parent) : QObject(parent), m_identity(identity)
{
}

ScpiSimulator::~ScpiSimulator()
{
    if (m_thread) {
        QMetaObject::invokeMethod(m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait(5000);
        delete m_thread;
    }
}

bool ScpiSimulator::start()
{
    m_thread = new QThread;
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    bool ok = false;
    QMetaObject::invokeMethod(
        m_context,
        [this, &ok] {
            m_server = new QTcpServer(m_context);
            QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] { onNewConnection(); });
            ok = m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

void ScpiSimulator::setIdentity(const QByteArray& identity)
{
    QMutexLocker lock(&m_mutex);
    m_identity = identity;
}

void ScpiSimulator::setAnswer(const QByteArray& query, const QByteArray& answer)
{
    QMutexLocker lock(&m_mutex);
    m_sources.remove(query.toUpper());
    m_answers.insert(query.toUpper(), answer);
}

void ScpiSimulator::setAnswerSource(const QByteArray& query, std::function<QByteArray()> source)
{
    QMutexLocker lock(&m_mutex);
    m_answers.remove(query.toUpper());
    m_sources.insert(query.toUpper(), std::move(source));
}

void ScpiSimulator::setMode(Mode mode, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
    m_delay = delayMs;
}

QStringList ScpiSimulator::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

QByteArray ScpiSimulator::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

int ScpiSimulator::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void ScpiSimulator::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
    m_received.clear();
}

void ScpiSimulator::dropClients()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            const QList<QTcpSocket*> sockets = m_lines.keys();
            for (QTcpSocket* s : sockets) {
                s->abort();
                m_lines.remove(s);
                s->deleteLater();
            }
        },
        Qt::BlockingQueuedConnection);
}

void ScpiSimulator::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(m_context);
        m_lines.insert(socket, QByteArray());
        {
            QMutexLocker lock(&m_mutex);
            ++m_connections;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, m_context, [this, socket] { onReadyRead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, m_context, [this, socket] {
            m_lines.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScpiSimulator::onReadyRead(QTcpSocket* socket)
{
    const QByteArray data = socket->readAll();
    QByteArray& pending = m_lines[socket];
    pending += data;
    QByteArray reply;
    {
        QMutexLocker lock(&m_mutex);
        m_received += data;
        int lf;
        while ((lf = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(lf);
            pending.remove(0, lf + 1);
            for (const QByteArray& part : line.split(';')) {
                const QByteArray command = part.trimmed();
                if (command.isEmpty())
                    continue;
                m_commands << QString::fromUtf8(command);
                if (!command.endsWith('?'))
                    continue;
                if (command.toUpper() == "*IDN?")
                    reply += m_identity + '\n';
                else if (m_sources.contains(command.toUpper()))
                    reply += m_sources.value(command.toUpper())() + '\n';
                else
                    reply += m_answers.value(command.toUpper(), QByteArray("0")) + '\n';
            }
        }
    }
    if (!reply.isEmpty())
        answer(socket, reply);
}

void ScpiSimulator::answer(QTcpSocket* socket, const QByteArray& text)
{
    Mode mode;
    int delay;
    {
        QMutexLocker lock(&m_mutex);
        mode = m_mode;
        delay = m_delay;
    }
    QPointer<QTcpSocket> guard(socket);
    switch (mode) {
    case Normal:
        socket->write(text);
        break;
    case Silent:
        break;
    case Late:
        QTimer::singleShot(delay, m_context, [guard, text] {
            if (guard)
                guard->write(text);
        });
        break;
    case Partial: {
        const int half = text.size() / 2;
        socket->write(text.left(half));
        socket->flush();
        QTimer::singleShot(delay, m_context, [guard, text, half] {
            if (guard)
                guard->write(text.mid(half));
        });
        break;
    }
    }
}
