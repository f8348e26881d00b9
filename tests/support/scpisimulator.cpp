/*
 * Runs a line-based instrument on a private thread. start() moves a context object to a new thread
 * and builds the TCP server there, so every socket, timer and handler runs on that thread. Each
 * read is cut into commands and logged with its arrival time, and the queries are answered through
 * answer(), which applies the current mode and stamps the answer time. The mutex guards the
 * settings and the log, which the test thread and the worker share. m_lines and the server are
 * touched only on the worker.
 */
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
        // Deleting the context on its own thread also deletes the server and sockets it owns. The
        // call blocks, so no handler is still running when the thread is told to quit.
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
    // The call blocks until the lambda has run on the worker, so ok and m_port are set before
    // start() returns. Port 0 lets the system pick a free port.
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
    // Keys are upper-cased so lookups ignore case. Removing the source matters because onReadyRead
    // checks sources before fixed answers.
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
    return simCommands(m_exchanges);
}

QVector<SimExchange> ScpiSimulator::exchanges() const
{
    QMutexLocker lock(&m_mutex);
    return m_exchanges;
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
    m_exchanges.clear();
    // Raising the generation makes any late or partial answer still pending skip stamping indexes
    // that no longer name its exchanges.
    ++m_logGeneration;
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
    // The loop is needed because one newConnection signal can stand for several pending
    // connections.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(m_context);
        m_lines.insert(socket, Pending());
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
    const auto now = std::chrono::steady_clock::now();
    const QByteArray data = socket->readAll();
    Pending& pending = m_lines[socket];
    // since is set only when nothing is waiting, so a command split over several reads keeps the
    // time of its first part.
    if (pending.bytes.isEmpty())
        pending.since = now;
    pending.bytes += data;
    QByteArray reply;
    int first = -1; // the queries answered together lie at the end of the log, from here
    int queries = 0;
    quint64 generation;
    {
        QMutexLocker lock(&m_mutex);
        generation = m_logGeneration;
        m_received += data;
        int lf;
        while ((lf = pending.bytes.indexOf('\n')) >= 0) {
            const QByteArray line = pending.bytes.left(lf);
            pending.bytes.remove(0, lf + 1);
            // For example, "*RST; :FREQ?\n" logs both commands but answers only ":FREQ?". first
            // then points at that entry, and queries is 1.
            for (const QByteArray& part : line.split(';')) {
                const QByteArray command = part.trimmed();
                if (command.isEmpty())
                    continue;
                SimExchange exchange;
                exchange.command = QString::fromUtf8(command);
                exchange.arrived = pending.since;
                m_exchanges.append(exchange);
                if (!command.endsWith('?'))
                    continue;
                if (first < 0)
                    first = m_exchanges.size() - 1;
                // The count runs from the first query to the latest one and includes any
                // non-queries between them; stampAnswered skips those because they do not end in
                // '?'.
                queries = m_exchanges.size() - first;
                if (command.toUpper() == "*IDN?")
                    reply += m_identity + '\n';
                else if (m_sources.contains(command.toUpper()))
                    reply += m_sources.value(command.toUpper())() + '\n';
                else
                    reply += m_answers.value(command.toUpper(), QByteArray("0")) + '\n';
            }
            // What follows the line came with this read.
            pending.since = now;
        }
    }
    // The replies to every query finished in this read go out as one write and share one answer
    // stamp.
    if (!reply.isEmpty())
        answer(socket, reply, generation, first, queries);
}

void ScpiSimulator::stampAnswered(quint64 generation, int first, int count)
{
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker lock(&m_mutex);
    // If clearLog() ran after the answer was queued, these indexes no longer belong to its
    // exchanges.
    if (generation != m_logGeneration)
        return;
    for (int i = first; i < first + count && i < m_exchanges.size(); ++i)
        if (m_exchanges[i].command.endsWith(QLatin1Char('?')))
            m_exchanges[i].answered = now;
}

void ScpiSimulator::answer(QTcpSocket* socket, const QByteArray& text, quint64 generation, int first,
                           int count)
{
    Mode mode;
    int delay;
    {
        QMutexLocker lock(&m_mutex);
        mode = m_mode;
        delay = m_delay;
    }
    // The guard turns null if the socket is deleted before a delayed write fires, for example
    // after a disconnect or dropClients().
    QPointer<QTcpSocket> guard(socket);
    // Each write is flushed at once, so that the stamp is when the answer was handed to the line.
    switch (mode) {
    case Normal:
        socket->write(text);
        socket->flush();
        stampAnswered(generation, first, count);
        break;
    // Nothing is written or stamped, so these exchanges stay unanswered.
    case Silent:
        break;
    case Late:
        QTimer::singleShot(delay, m_context, [this, guard, text, generation, first, count] {
            if (!guard)
                return;
            guard->write(text);
            guard->flush();
            stampAnswered(generation, first, count);
        });
        break;
    case Partial: {
        // For example, "1.5\n" (4 bytes) sends "1." at once and "5\n" after the delay. The stamp
        // is taken only with the second half.
        const int half = text.size() / 2;
        socket->write(text.left(half));
        socket->flush();
        QTimer::singleShot(delay, m_context, [this, guard, text, half, generation, first, count] {
            if (!guard)
                return;
            guard->write(text.mid(half));
            guard->flush();
            stampAnswered(generation, first, count);
        });
        break;
    }
    }
}
