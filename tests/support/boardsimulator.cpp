/*
 * Simulates a serial evaluation board on a pseudo-terminal. The constructor opens the master side,
 * makes the slave raw, links the slave to the requested path and starts a worker thread in run().
 * Each pass of run() may send stray bytes, then polls the master and the inotify descriptor. Input
 * is cut into frames by handleInput(), which records each one and calls answer(). answer() builds
 * the reply with buildAnswer(), then paces, delays and splits it through writePaced(). Every knob
 * and the frame log sit under one mutex. The stop flag and the counters are atomics, so the worker
 * and test threads can share them.
 */
#include "boardsimulator.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Only the oid values that buildAnswer() treats specially get a name here.
constexpr int kOidBoardState = 0x0001;
constexpr int kOidCapabilities = 0x0009;
constexpr int kRegisterBase = 0x1000;

// Accepts 256 oids, 0x1000 through 0x10FF inclusive, matching the `address & 0xFF` masking in
// setRegister() and registerValue().
bool isRegister(int oid)
{
    return oid >= kRegisterBase && oid <= kRegisterBase + 0xFF;
}

// The do-while keeps at least one byte, so 0 encodes as a single zero byte. 0x1E gives one byte
// and 0x0102 gives two bytes, 01 then 02.
QByteArray minimalBigEndian(quint32 v)
{
    QByteArray out;
    do {
        out.prepend(static_cast<char>(v & 0xFF));
        v >>= 8;
    } while (v != 0);
    return out;
}

} // namespace

BoardSimulator::BoardSimulator(const QString& linkPath) : link(linkPath)
{
    // On any failure before the symlink, master stays or becomes -1, which makes isValid() false.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return;
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        ::close(master);
        master = -1;
        return;
    }
    // Non-blocking, so a full terminal queue (nobody reading) never holds up stopping.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // The slave name must be read after unlockpt, because the slave cannot be opened before that.
    slave = QString::fromLocal8Bit(ptsname(master));
    // Holding the slave open keeps it raw between the program's opens (a cooked terminal would
    // echo answers back to us) and keeps the master from hanging up while the program has it closed.
    slaveHold = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    // If the slave cannot be held open, the terminal keeps its default settings, and the simulator
    // still counts as valid.
    if (slaveHold >= 0) {
        termios t{};
        tcgetattr(slaveHold, &t);
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(slaveHold, TCSANOW, &t);
    }
    // The watch is added after the simulator opened the slave itself, so that open is not counted
    // in slaveOpenCount().
    notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify >= 0)
        inotify_add_watch(notify, slave.toLocal8Bit().constData(),
                          IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);

    // A leftover link from an earlier run would make symlink() fail with "exists", so it is
    // removed first.
    QFile::remove(link);
    if (::symlink(slave.toLocal8Bit().constData(), link.toLocal8Bit().constData()) != 0) {
        closeTerminal();
        return;
    }
    // The worker is started last, so it only ever sees fully set-up descriptors.
    thread = std::thread([this] { run(); });
}

BoardSimulator::~BoardSimulator()
{
    // The thread is joined before the descriptors are closed, so run() never polls or writes a
    // descriptor that has been closed.
    stopping.store(true);
    if (thread.joinable())
        thread.join();
    QFile::remove(link);
    closeTerminal();
    if (notify >= 0)
        ::close(notify);
}

// Calling the destructor after this is harmless: the thread is no longer joinable, closeTerminal()
// skips descriptors already at -1, and removing a missing link does nothing.
void BoardSimulator::vanish()
{
    // The link goes first, so the program cannot reopen the port while the thread winds down.
    QFile::remove(link);
    // The thread closes the terminal itself, so no descriptor is closed under its feet.
    stopping.store(true);
    if (thread.joinable())
        thread.join();
    closeTerminal();
}

void BoardSimulator::closeTerminal()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (slaveHold >= 0) {
        ::close(slaveHold);
        slaveHold = -1;
    }
    if (master >= 0) {
        ::close(master);
        master = -1;
    }
}

void BoardSimulator::setBoardState(int state)
{
    std::lock_guard<std::mutex> lock(mutex);
    boardState = state;
}

void BoardSimulator::setCapabilities(int mask)
{
    std::lock_guard<std::mutex> lock(mutex);
    capabilities = mask;
}

void BoardSimulator::setReplyCode(int oid, int code)
{
    std::lock_guard<std::mutex> lock(mutex);
    replyCodes.insert(oid, code);
}

void BoardSimulator::clearReplyCodes()
{
    std::lock_guard<std::mutex> lock(mutex);
    replyCodes.clear();
}

void BoardSimulator::setFault(Fault f)
{
    std::lock_guard<std::mutex> lock(mutex);
    fault = f;
}

void BoardSimulator::setAnswerOnTry(int n)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Values below 1 are clamped to 1, meaning every arrival is answered.
    answerOnTry = qMax(1, n);
}

void BoardSimulator::setSilentFrom(int n)
{
    std::lock_guard<std::mutex> lock(mutex);
    silentFrom = n;
}

void BoardSimulator::setAnswerDelay(int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    delayMs = ms;
}

void BoardSimulator::setNoise(const QByteArray& before, const QByteArray& after)
{
    std::lock_guard<std::mutex> lock(mutex);
    noiseBefore = before;
    noiseAfter = after;
}

void BoardSimulator::setSplit(int pieces, int gapMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Clamping pieces to at least 1 keeps the piece-size division in answer() from dividing by
    // zero.
    splitPieces = qMax(1, pieces);
    splitGapMs = gapMs;
}

void BoardSimulator::setStrayBytes(const QByteArray& bytes, int intervalMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    strayBytes = bytes;
    strayIntervalMs = qMax(0, intervalMs);
}

void BoardSimulator::setByteTime(int byteTimeNs)
{
    std::lock_guard<std::mutex> lock(mutex);
    byteTime = qMax(0, byteTimeNs);
}

void BoardSimulator::setArrivalLead(std::chrono::nanoseconds lead)
{
    // This needs no mutex, since run() reads the atomic once per chunk it reads.
    arrivalLeadNs.store(lead.count());
}

void BoardSimulator::setItemData(int oid, const QByteArray& data)
{
    std::lock_guard<std::mutex> lock(mutex);
    memory.insert(oid, data);
}

void BoardSimulator::queueAnswer(int oid, int reply, const QByteArray& data)
{
    std::lock_guard<std::mutex> lock(mutex);
    SimItem answer;
    answer.oid = oid;
    answer.reply = reply;
    answer.data = data;
    queued[oid].append(answer);
}

void BoardSimulator::clearQueuedAnswers()
{
    std::lock_guard<std::mutex> lock(mutex);
    queued.clear();
}

void BoardSimulator::setRegister(int address, quint8 value)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only the low byte of the address is used, so address 0x123 lands on oid 0x1023.
    memory.insert(kRegisterBase + (address & 0xFF), QByteArray(1, static_cast<char>(value)));
}

int BoardSimulator::registerValue(int address) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const QByteArray v = memory.value(kRegisterBase + (address & 0xFF));
    // Returns -1 when nothing was ever stored. Otherwise it returns the last byte, because a
    // setItemData on a register oid can store more than one.
    return v.isEmpty() ? -1 : static_cast<quint8>(v.back());
}

QByteArray BoardSimulator::itemData(int oid) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return memory.value(oid);
}

QVector<SimFrame> BoardSimulator::frames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Returns a copy, so the caller can inspect it without holding the lock while the worker keeps
    // appending.
    return received;
}

int BoardSimulator::frameCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return received.size();
}

// Sleeps in slices of at most 5 ms, so a stop request is noticed within about that time. It
// returns false when stopped, and callers then abandon the answer.
bool BoardSimulator::sleepUnlessStopped(Clock::duration d)
{
    const Clock::time_point until = Clock::now() + d;
    while (Clock::now() < until) {
        if (stopping.load())
            return false;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(5)));
    }
    return !stopping.load();
}

void BoardSimulator::readNotifications()
{
    if (notify < 0)
        return;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        // The descriptor is non-blocking, so the loop ends when the queue is drained (read returns
        // -1 with EAGAIN).
        const ssize_t n = ::read(notify, buf, sizeof buf);
        if (n <= 0)
            return;
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->mask & IN_OPEN)
                opens.fetch_add(1);
            if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                closes.fetch_add(1);
            // Events have variable length: a fixed header followed by `len` bytes of name.
            p += sizeof(inotify_event) + e->len;
        }
    }
}

void BoardSimulator::run()
{
    Clock::time_point nextStray = Clock::now();
    while (!stopping.load()) {
        // The stray settings are copied under the lock, so the write and the poll below run
        // without holding it.
        QByteArray stray;
        int strayMs;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stray = strayBytes;
            strayMs = strayIntervalMs;
        }
        if (strayMs > 0 && !stray.isEmpty() && Clock::now() >= nextStray) {
            // A chattering line does not wait for the far end: what its buffer refuses is lost.
            const ssize_t n = ::write(master, stray.constData(), static_cast<size_t>(stray.size()));
            if (n > 0)
                straySent.fetch_add(n);
            // The next stray burst is timed from now, so a long answer delays the following burst
            // instead of causing a catch-up.
            nextStray = Clock::now() + std::chrono::milliseconds(strayMs);
        }

        const int fd = master;
        pollfd fds[2] = {{fd, POLLIN, 0}, {notify, POLLIN, 0}};
        // The poll timeout is capped at the stray interval or 20 ms, so stray bursts stay on
        // schedule and stopping is noticed promptly.
        const int ready = ::poll(fds, notify >= 0 ? 2 : 1, strayMs > 0 ? qMin(strayMs, 20) : 20);
        if (ready <= 0)
            continue;
        if (notify >= 0 && (fds[1].revents & POLLIN))
            readNotifications();
        // A hard read error or a hangup sleeps 10 ms so the loop does not spin while the program
        // has the port closed.
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                handleInput(QByteArray(buf, static_cast<int>(n)),
                            Clock::now() - std::chrono::nanoseconds(arrivalLeadNs.load()));
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void BoardSimulator::handleInput(const QByteArray& bytes, Clock::time_point arrived)
{
    // A frame's arrival is the arrival of the chunk that held its first byte. Frames after the
    // first one in a chunk are stamped with that chunk's time, because their first bytes arrived
    // in it.
    if (inputBuffer.isEmpty())
        frameStart = arrived;
    inputBuffer.append(bytes);
    QByteArray raw;
    while (simTakeFrame(inputBuffer, raw)) {
        SimFrame frame = simParseFrame(raw);
        frame.arrived = frameStart;
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.append(frame);
        }
        frameStart = arrived;
        // Frames that fail to parse are logged in received but get no answer.
        if (frame.valid)
            answer(frame, frame.arrived);
        // answer() can return early when stopping; checking again here avoids answering frames
        // still buffered.
        if (stopping.load())
            return;
    }
}

QByteArray BoardSimulator::buildAnswer(const SimFrame& request)
{
    // Caller holds the mutex.
    QVector<SimItem> items;
    for (const SimItem& in : request.items) {
        SimItem out;
        out.oid = in.oid;
        // Reply codes are looked up per oid. Oids without a code get 0.
        out.reply = replyCodes.value(in.oid, 0);
        if (request.cmd == 1) {
            if (in.oid == kOidBoardState) {
                out.data = minimalBigEndian(static_cast<quint32>(boardState));
            } else if (in.oid == kOidCapabilities) {
                // A negative mask drops the item entirely. The `continue` also skips the queue
                // lookup, so a queued answer for oid 9 stays queued.
                if (capabilities < 0)
                    continue;
                out.data = minimalBigEndian(static_cast<quint32>(capabilities));
            } else if (isRegister(in.oid)) {
                out.data = memory.value(in.oid, QByteArray(1, '\0'));
            } else {
                out.data = memory.value(in.oid);
            }
        } else if (request.cmd == 2) {
            // A register keeps only the last byte written, and an empty write stores a zero byte.
            // Other oids store the data exactly as sent.
            if (isRegister(in.oid))
                memory.insert(in.oid, in.data.isEmpty() ? QByteArray(1, '\0') : in.data.right(1));
            else
                memory.insert(in.oid, in.data);
        }
        auto script = queued.find(in.oid);
        // Each request item consumes one queued answer. For a write, only the reply code changes,
        // because the data was already stored above and the answer item carries none.
        if (script != queued.end() && !script->isEmpty()) {
            const SimItem next = script->takeFirst();
            out.reply = next.reply;
            if (request.cmd == 1)
                out.data = next.data;
        }
        items.append(out);
    }
    // Faults are applied after the items are built, so queued answers are still consumed and
    // writes still stored.
    if (fault == Fault::OtherOids) {
        for (SimItem& item : items)
            item.oid ^= 0x4000;
    } else if (fault == Fault::NoItems) {
        items.clear();
    }
    QByteArray frame = simEncodeFrame(request.cmd, items);
    // Flips the lowest bit of the byte before the last.
    if (fault == Fault::BadCrc)
        frame[frame.size() - 2] = static_cast<char>(frame[frame.size() - 2] ^ 0x01);
    else if (fault == Fault::WrongTail)
        frame[frame.size() - 1] = 0x56;
    return noiseBefore + frame + noiseAfter;
}

void BoardSimulator::answer(const SimFrame& request, Clock::time_point firstByte)
{
    QByteArray bytes;
    int index;
    int delay;
    int pieces;
    int gap;
    int pace;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Consecutive identical raw frames count as tries. With answerOnTry = 3, the first two
        // arrivals go unanswered and the third and later ones are answered. A different frame
        // resets the count to 1.
        if (request.raw == lastRaw) {
            ++repeats;
        } else {
            lastRaw = request.raw;
            repeats = 1;
        }
        // handleInput() appended this request just before, on the same thread, so it is the last
        // entry in received.
        index = received.size() - 1;
        // silentFrom = 2 answers frames 0 and 1 and leaves every frame from index 2 on unanswered.
        // Silent frames still advance the repeat count.
        if (fault == Fault::Silence || repeats < answerOnTry || (silentFrom >= 0 && index >= silentFrom))
            return;
        bytes = buildAnswer(request);
        delay = delayMs;
        pieces = splitPieces;
        gap = splitGapMs;
        pace = byteTime;
    }
    if (pace > 0) {
        // The request's last byte arrives one byte time per byte after its first.
        const Clock::time_point due =
            firstByte + std::chrono::nanoseconds(static_cast<qint64>(pace) * request.raw.size());
        if (Clock::now() < due && !sleepUnlessStopped(due - Clock::now()))
            return;
    }
    if (delay > 0 && !sleepUnlessStopped(std::chrono::milliseconds(delay)))
        return;

    // This is ceiling division: 10 bytes in 3 pieces gives pieceSize 4, sent as 4, 4 and 2 bytes.
    const int pieceSize = (bytes.size() + pieces - 1) / pieces;
    for (int off = 0; off < bytes.size(); off += pieceSize) {
        if (off > 0 && gap > 0 && !sleepUnlessStopped(std::chrono::milliseconds(gap)))
            return;
        writePaced(bytes.mid(off, pieceSize), pace);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Stopping midway returns before this line, so such a frame keeps no answered stamp and is
        // not counted in answerCount().
        received[index].answered = Clock::now();
    }
    answers.fetch_add(1);
}

void BoardSimulator::writePaced(const QByteArray& bytes, int byteTimeNs)
{
    const Clock::time_point start = Clock::now();
    int written = 0;
    while (written < bytes.size() && !stopping.load()) {
        int due = bytes.size();
        if (byteTimeNs > 0) {
            const qint64 elapsed =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            // This is how many bytes should be out by now. With byteTimeNs = 100000 and 350 µs
            // elapsed, the result is 3 + 1 = 4.
            due = static_cast<int>(qMin<qint64>(bytes.size(), elapsed / byteTimeNs + 1));
        }
        if (due > written) {
            const ssize_t n =
                ::write(master, bytes.constData() + written, static_cast<size_t>(due - written));
            if (n > 0)
                written += static_cast<int>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
        if (written < bytes.size())
            std::this_thread::sleep_for(std::chrono::microseconds(byteTimeNs > 0 ? 200 : 1000));
    }
}
