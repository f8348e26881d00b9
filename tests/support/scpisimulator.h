#pragma once

#include "simexchange.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class QThread;
class QTcpServer;
class QTcpSocket;

// A SCPI instrument on 127.0.0.1 with a port of the system's choosing, for the analyzer,
// oscilloscope and signal generator tests (and the VISA socket backend). It runs on a thread of
// its own, so a caller blocked in a VISA read is still answered.
//
// Input is cut into commands at line feeds and ';', each trimmed. Only commands ending in '?' are
// answered, one line each: "*IDN?" with the identity, others with the answer set for them
// (case-insensitive), "0" otherwise. Every command is recorded with when it arrived and when its
// answer was written (exchanges()), every received byte too.
class ScpiSimulator : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        Normal,  // answer at once
        Silent,  // never answer
        Late,    // answer after the delay
        Partial, // the first half at once, the rest after the delay
    };

    explicit ScpiSimulator(const QByteArray& identity, QObject* parent = nullptr);
    ~ScpiSimulator() override;

    bool start();
    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }

    void setIdentity(const QByteArray& identity);
    void setAnswer(const QByteArray& query, const QByteArray& answer);
    // The answer to `query` is asked from `source` each time (on the simulator's thread), so it
    // can follow what another simulated device was last told. Replaces a fixed answer.
    void setAnswerSource(const QByteArray& query, std::function<QByteArray()> source);
    void setMode(Mode mode, int delayMs = 0);

    QStringList commands() const;
    QVector<SimExchange> exchanges() const;
    QByteArray received() const;
    int connectionCount() const;
    void clearLog();
    // Closes every client connection from the simulator's side.
    void dropClients();

private:
    void onNewConnection();
    // Bytes of a client not yet cut into commands, and when the first of them was read.
    struct Pending
    {
        QByteArray bytes;
        std::chrono::steady_clock::time_point since;
    };

    void onReadyRead(QTcpSocket* socket);
    // Writes the answer to the `count` exchanges from index `first` of the log as it was in
    // `generation`.
    void answer(QTcpSocket* socket, const QByteArray& text, quint64 generation, int first, int count);
    void stampAnswered(quint64 generation, int first, int count);

    mutable QMutex m_mutex;
    QByteArray m_identity;
    QHash<QByteArray, QByteArray> m_answers;
    QHash<QByteArray, std::function<QByteArray()>> m_sources;
    Mode m_mode = Normal;
    int m_delay = 0;
    QVector<SimExchange> m_exchanges;
    quint64 m_logGeneration = 0; // counts the clearLog() calls
    QByteArray m_received;
    int m_connections = 0;

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr; // lives in m_thread; owns the server and the sockets
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Pending> m_lines;
    quint16 m_port = 0;
};
Q_DECLARE_METATYPE(ScpiSimulator::Mode)
