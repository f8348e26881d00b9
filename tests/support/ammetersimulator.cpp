/*
 * Plays a bench ammeter on a pseudo-terminal. A background thread reads command lines from the
 * master side, logs each one as an exchange and writes back the configured answers, following the
 * mode, the ignore count and the stray-byte noise. The test thread's setters and log readers share
 * all of this state with that thread under m_mutex. start() opens the terminal, places the link
 * and launches the thread. vanish(), also run by the destructor, removes the link, stops and joins
 * the thread, and only then closes both descriptors.
 */
#include "ammetersimulator.h"

#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

AmmeterSimulator::AmmeterSimulator() = default;

AmmeterSimulator::~AmmeterSimulator()
{
    vanish();
}

bool AmmeterSimulator::start(const QString& linkPath)
{
    // openpty writes the slave's path into name, and the link points at that path. The raw termios
    // passes bytes with no echo or line editing.
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        return false;
    // The simulator keeps the slave open itself, so the master never sees a hang-up between the
    // program's close and reopen.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_link = linkPath;
    // A leftover link is removed first, since symlink fails on an existing path.
    QFile::remove(m_link);
    if (::symlink(name, QFile::encodeName(m_link).constData()) != 0)
        return false;
    m_stop = false;
    // m_stop is cleared before the thread starts, so a simulator that was vanished can be started
    // again.
    m_thread = std::thread([this] { run(); });
    return true;
}

void AmmeterSimulator::vanish()
{
    // Does nothing unless a thread runs, so calling it again, or from the destructor after a
    // vanish, is harmless.
    if (!m_thread.joinable())
        return;
    // The link goes first, so a reopen by name fails while the thread is still stopping. The join
    // waits for one poll of up to 20 ms plus any reply delay in progress.
    QFile::remove(m_link);
    m_stop = true;
    m_thread.join();
    ::close(m_master);
    ::close(m_slave);
    m_master = m_slave = -1;
}

void AmmeterSimulator::removeLink()
{
    QFile::remove(m_link);
}

void AmmeterSimulator::setIdentity(const QByteArray& identity)
{
    QMutexLocker lock(&m_mutex);
    m_identity = identity;
}

void AmmeterSimulator::setRange(const QByteArray& range)
{
    QMutexLocker lock(&m_mutex);
    m_range = range;
}

void AmmeterSimulator::setReading(const QByteArray& reading)
{
    QMutexLocker lock(&m_mutex);
    m_reading = reading;
}

void AmmeterSimulator::setMode(Mode mode, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
    m_delay = delayMs;
}

void AmmeterSimulator::ignoreNext(int count)
{
    QMutexLocker lock(&m_mutex);
    m_ignore = count;
}

void AmmeterSimulator::setStrayBytes(const QByteArray& bytes, int intervalMs)
{
    QMutexLocker lock(&m_mutex);
    m_stray = bytes;
    m_strayInterval = qMax(0, intervalMs);
}

QStringList AmmeterSimulator::commands() const
{
    QMutexLocker lock(&m_mutex);
    return simCommands(m_exchanges);
}

QVector<SimExchange> AmmeterSimulator::exchanges() const
{
    QMutexLocker lock(&m_mutex);
    return m_exchanges;
}

QByteArray AmmeterSimulator::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void AmmeterSimulator::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_exchanges.clear();
    // Bumping the generation tells the reader thread that exchange indices it collected before the
    // clear no longer point into the log.
    ++m_logGeneration;
    m_received.clear();
}

void AmmeterSimulator::run()
{
    using Clock = std::chrono::steady_clock;
    QByteArray pending;
    Clock::time_point pendingSince; // when the first byte of `pending` was read
    // Stray bytes are due immediately on the first pass.
    Clock::time_point nextStray = Clock::now();
    while (!m_stop) {
        QByteArray stray;
        int strayInterval;
        {
            QMutexLocker lock(&m_mutex);
            stray = m_stray;
            strayInterval = m_strayInterval;
        }
        // Sends the noise when it is due, then schedules the next burst one interval later.
        if (strayInterval > 0 && !stray.isEmpty() && Clock::now() >= nextStray) {
            // A full buffer (EAGAIN) is skipped; any other write error ends the thread.
            if (::write(m_master, stray.constData(), size_t(stray.size())) < 0 && errno != EAGAIN)
                break;
            nextStray = Clock::now() + std::chrono::milliseconds(strayInterval);
        }
        pollfd p{m_master, POLLIN, 0};
        // Waits at most 20 ms, or less when the stray interval is shorter, so m_stop and due noise
        // are noticed promptly.
        const int r = ::poll(&p, 1, strayInterval > 0 ? qMin(strayInterval, 20) : 20);
        if (r <= 0 || !(p.revents & POLLIN))
            continue;
        char chunk[512];
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        // The arrival stamp is moved back by the configured lead; with a lead of 0 it is the time
        // of the read.
        const Clock::time_point arrived = Clock::now() - std::chrono::nanoseconds(m_arrivalLeadNs.load());
        // pendingSince is the time of the first byte of an unfinished line, so a command split
        // across reads keeps its earliest time.
        if (pending.isEmpty())
            pendingSince = arrived;
        pending.append(chunk, int(n));
        QByteArray reply;
        int delay = 0;
        bool torn = false;
        QVector<int> answered; // indices of the exchanges this reply answers
        quint64 generation;
        {
            QMutexLocker lock(&m_mutex);
            generation = m_logGeneration;
            m_received.append(chunk, int(n));
            int lf;
            // Each newline completes one command; trimmed() drops a "\r" and spaces. Ignored,
            // silent and unknown commands are still logged but get no answer.
            while ((lf = pending.indexOf('\n')) >= 0) {
                const QByteArray command = pending.left(lf).trimmed();
                pending.remove(0, lf + 1);
                SimExchange exchange;
                exchange.command = QString::fromUtf8(command);
                exchange.arrived = pendingSince;
                m_exchanges.append(exchange);
                // What follows the line came with this read.
                pendingSince = arrived;
                if (m_ignore > 0) {
                    --m_ignore;
                    continue;
                }
                if (m_mode == Silent)
                    continue;
                // Delay and tearing come from the mode seen at each answered command; the last one
                // in this read governs the whole reply.
                delay = m_mode == Late || m_mode == Partial ? m_delay : 0;
                torn = m_mode == Partial;
                const int before = reply.size();
                // "*IDN?" must match exactly; the range and read queries match in any letter case.
                if (command == "*IDN?")
                    reply += m_identity + "\r\n";
                else if (command.compare("FUNCtion:RANGe:VALue?", Qt::CaseInsensitive) == 0)
                    reply += m_range + "\r\n";
                else if (command.compare("READ?", Qt::CaseInsensitive) == 0)
                    reply += m_reading + "\r\n";
                // Only exchanges that added text to the reply get an answer stamp.
                if (reply.size() > before)
                    answered.append(m_exchanges.size() - 1);
            }
        }
        if (reply.isEmpty())
            continue;
        // A torn answer: its first half goes out before the delay.
        ssize_t written = 0;
        // Writes the reply up to end, resuming after partial writes; it stops on an error or a
        // zero write and leaves the rest unsent.
        auto writeUpTo = [&](ssize_t end) {
            while (written < end) {
                const ssize_t w = ::write(m_master, reply.constData() + written, size_t(end - written));
                if (w <= 0)
                    break;
                written += w;
            }
        };
        // A torn 10-byte reply sends 5 bytes, sleeps for the delay, then sends the other 5.
        if (torn)
            writeUpTo(reply.size() / 2);
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        writeUpTo(reply.size());
        // The answer time is taken after the last byte was written. It is dropped if clearLog()
        // ran meanwhile, because the saved indices would then hit the new log.
        const Clock::time_point sent = Clock::now();
        QMutexLocker lock(&m_mutex);
        if (generation == m_logGeneration)
            for (int i : qAsConst(answered))
                m_exchanges[i].answered = sent;
    }
}
