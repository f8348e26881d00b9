#pragma once

#include "simexchange.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// A bench ammeter on a pseudo-terminal. The program opens `linkPath()`, a symbolic link to the
// slave side placed where the test wants it (outside /dev, so the port keeps its full name);
// removing the link and closing the master is an unplugged adapter.
//
// Lines are commands; "*IDN?" is answered with the identity, "FUNCtion:RANGe:VALue?" with the
// range text, "READ?" with the reading, each followed by "\r\n". This simulator's convention for
// the range answer: "B" marks a range already in the reading's unit (factor 1); a range in the
// base unit (e.g. "2A") makes the driver scale by 1000. Every command is recorded with when it
// arrived and when its answer was written (exchanges()).
class AmmeterSimulator
{
public:
    enum Mode
    {
        Normal,
        Silent,
        Late,    // answer after the delay
        Partial, // the first half of the answer at once, the rest after the delay (a torn answer)
    };

    AmmeterSimulator();
    ~AmmeterSimulator();

    bool start(const QString& linkPath);
    QString linkPath() const { return m_link; }
    // Removes the link and closes the master.
    void vanish();
    // Removes only the link: an open port keeps working, a reopen by name fails.
    void removeLink();

    void setIdentity(const QByteArray& identity);
    void setRange(const QByteArray& range);
    void setReading(const QByteArray& reading);
    void setMode(Mode mode, int delayMs = 0);
    // Answers nothing to the next `count` commands (then normally again).
    void ignoreNext(int count);
    // Line noise: `bytes` sent every `intervalMs` (0: none), between and around the answers.
    void setStrayBytes(const QByteArray& bytes, int intervalMs);
    // Stamps each command's arrival this much before its bytes were read (0: when read), taking
    // out the pseudo-terminal's own delivery (ptydelivery.h).
    void setArrivalLead(std::chrono::nanoseconds lead) { m_arrivalLeadNs.store(lead.count()); }

    QStringList commands() const;
    QVector<SimExchange> exchanges() const;
    QByteArray received() const;
    void clearLog();

private:
    void run();

    mutable QMutex m_mutex;
    QByteArray m_identity = "VICTOR 8155";
    QByteArray m_range = "200mA";
    QByteArray m_reading = "0";
    Mode m_mode = Normal;
    int m_delay = 0;
    int m_ignore = 0;
    QByteArray m_stray;
    int m_strayInterval = 0;
    QVector<SimExchange> m_exchanges;
    quint64 m_logGeneration = 0; // counts the clearLog() calls
    QByteArray m_received;

    int m_master = -1;
    int m_slave = -1;
    QString m_link;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_arrivalLeadNs{0};
    std::thread m_thread;
};
