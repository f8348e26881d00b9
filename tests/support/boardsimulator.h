#pragma once

#include "simframe.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

// An evaluation board on the far end of a pseudo-terminal pair, speaking Tavi.
//
// The program opens linkPath() (a symbolic link to the terminal's slave side, placed wherever the
// test wants it, e.g. in its temporary folder) like any serial port. The simulator reads the
// master side in a thread of its own, answers every sound request frame with exactly one answer
// frame, and records every frame it received, with when it arrived and when its answer had been
// written (SimFrame::arrived, SimFrame::answered). All knobs may be turned from any thread at any
// time.
//
// Answers: command 1 reads — oid 1 gives the board state, oid 9 the capability mask, 0x1000+a the
// register memory, any other oid what a write stored under it; command 2 writes store each item's
// data (registers keep the last byte) and answer each item without data; command 3 answers each
// item without data. Every answer item carries the reply code chosen for its oid (default 0).
// Answers queued for an oid come first: each request carrying the oid takes the next one, its
// reply code and, for a read, its data (a write still stores its data).
class BoardSimulator
{
public:
    enum class Fault
    {
        None,
        Silence,   // never answer
        BadCrc,    // answers carry a wrong CRC
        WrongTail, // answers end in 0x56 instead of 0x55
        OtherOids, // sound answers whose items name oids the request did not ask for
        NoItems,   // sound answers without a single item
    };

    explicit BoardSimulator(const QString& linkPath);
    ~BoardSimulator();

    bool isValid() const { return master >= 0; }
    QString linkPath() const { return link; }
    QString slavePath() const { return slave; }

    void setBoardState(int state);
    // -1 leaves the oid 9 item out of the handshake answer.
    void setCapabilities(int mask);
    void setReplyCode(int oid, int code);
    void clearReplyCodes();
    void setFault(Fault fault);
    // Answer a frame only on its n-th consecutive arrival (1: always).
    void setAnswerOnTry(int n);
    // Leave frames unanswered from the n-th received one on (0-based, counted over the whole
    // run; -1: off).
    void setSilentFrom(int n);
    void setAnswerDelay(int ms);
    // Bytes written before and after each answer frame.
    void setNoise(const QByteArray& before, const QByteArray& after);
    // Each answer goes out in `pieces` parts, `gapMs` apart.
    void setSplit(int pieces, int gapMs);
    // Bytes sent unasked every intervalMs while no request is being answered (0: off), as a
    // chattering line would: what the terminal does not take at once is lost.
    void setStrayBytes(const QByteArray& bytes, int intervalMs);
    // How many unasked bytes the terminal has taken so far, that is, how many the program's side
    // has read or still holds.
    qint64 strayBytesSent() const { return straySent.load(); }
    // Paces requests and answers as a UART would: an answer starts no earlier than the request's
    // last byte would have arrived, and leaves at one byte per byteTimeNs (0: no pacing).
    void setByteTime(int byteTimeNs);
    // Stamps each request's arrival this much before its bytes were read (0: when read), taking
    // out the pseudo-terminal's own delivery (ptydelivery.h); a paced answer is timed from the
    // earlier stamp, as a line's far end would time it from the request's first byte.
    void setArrivalLead(std::chrono::nanoseconds lead);

    // What a read of `oid` answers until a write replaces it (e.g. received data, RSSI samples).
    void setItemData(int oid, const QByteArray& data);
    // The next answer of `oid` not yet taken by a request (e.g. one poll of received data, a refused
    // step in the middle of a run).
    void queueAnswer(int oid, int reply, const QByteArray& data = QByteArray());
    void clearQueuedAnswers();
    void setRegister(int address, quint8 value);
    int registerValue(int address) const;
    // What a write stored under `oid` (or setItemData put there); empty when nothing was.
    QByteArray itemData(int oid) const;

    // Unplugging: removes the link and closes the terminal. The simulator stays dead.
    // Not from the simulator's own thread.
    void vanish();

    QVector<SimFrame> frames() const;
    int frameCount() const;
    int answerCount() const { return answers.load(); }
    // Opens and closes of the slave side by others (the program), as the kernel reports them.
    int slaveOpenCount() const { return opens.load(); }
    int slaveCloseCount() const { return closes.load(); }

private:
    void run();
    void handleInput(const QByteArray& bytes, std::chrono::steady_clock::time_point arrived);
    void answer(const SimFrame& request, std::chrono::steady_clock::time_point firstByte);
    QByteArray buildAnswer(const SimFrame& request);
    void writePaced(const QByteArray& bytes, int byteTimeNs);
    void readNotifications();
    void closeTerminal();
    bool sleepUnlessStopped(std::chrono::steady_clock::duration d);

    QString link;
    QString slave;
    int master = -1;
    int slaveHold = -1;
    int notify = -1;

    mutable std::mutex mutex;
    int boardState = 1;
    int capabilities = 0x1E;
    QHash<int, int> replyCodes;
    Fault fault = Fault::None;
    int answerOnTry = 1;
    int silentFrom = -1;
    int delayMs = 0;
    QByteArray noiseBefore;
    QByteArray noiseAfter;
    int splitPieces = 1;
    int splitGapMs = 0;
    int byteTime = 0;
    QByteArray strayBytes;
    int strayIntervalMs = 0;
    QHash<int, QByteArray> memory;
    QHash<int, QVector<SimItem>> queued;
    QVector<SimFrame> received;
    QByteArray lastRaw;
    int repeats = 0;

    QByteArray inputBuffer;
    std::chrono::steady_clock::time_point frameStart;
    std::atomic<int> answers{0};
    std::atomic<qint64> straySent{0};
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> arrivalLeadNs{0};
    std::thread thread;
};
