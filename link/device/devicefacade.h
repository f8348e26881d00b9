#pragma once

#include "deviceworker.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <type_traits>

class QThread;

// The GUI-thread half of a device driver: a process-wide object that owns its worker's thread
// and turns queued requests into blocking calls.
//
// A derived facade's constructor creates its worker (no parent), connects its request signals to
// the worker's slots and the worker's state signal to its own, reads the stored auto-connect
// flag (autoconnectflag.h) into the worker, and finally calls startWorker().
//
// A blocking operation then looks like:
//
//     if (!worker->isConnected()) { ZAVIX_LOG_FAILURE("..."); return false; }
//     // Only when a facade hands input over through worker members (rather than signal
//     // arguments): test isBusy() before writing them, or a refused call would overwrite the
//     // pending request's input.
//     const Wait w = request(worker, &MyWorker::writeReadFinish,
//                            [&](quint32 id) { emit writtenReadData(id, text, timeout); });
//     if (w == Wait::Refused) { ZAVIX_LOG_FAILURE("..."); return false; }
//     if (w != Wait::Finished) return false;
//     ... read the worker's result members ...
//
// One request is served at a time per facade. While it waits, the local event loop keeps the
// GUI alive, so a timer or dialog may try a second call on the same facade: it is refused.
// A finish whose id is not the pending one (a request that outlived its facade time-out) never
// ends a wait.
class DeviceFacade : public QObject
{
    Q_OBJECT
public:
    enum class Wait
    {
        Finished, // the worker echoed this request's id
        TimedOut, // the facade's own time-out ended the wait; the worker may still be busy
        Refused,  // another request of this facade is still waiting
        Stopped,  // the worker thread was shut down
    };

    // True while a blocking request of this facade waits.
    bool isBusy() const { return pending; }

    // The port or resource the worker last opened (kept after a disconnect); empty before the
    // first open and for a worker that keeps its peer elsewhere.
    QString deviceAddress() const;
    // Switches the worker's automatic connection off; the present connection and the stored flag
    // stay as they are.
    void stopAutoConnect();

    // For tests, whose process must end with no device thread running: stops the worker's timer,
    // closes its device, ends the thread (waiting at most waitMs) and refuses every later
    // request. Never called by the program, whose device threads run until the process ends.
    bool shutdown(int waitMs = 5000);

protected:
    explicit DeviceFacade(QObject* parent = nullptr);

    // Moves the worker into a new thread (a child of this facade) and starts it with the
    // priority of the calling thread. The worker lives until the process ends.
    void startWorker(DeviceWorker* worker);

    // Emits the request through `send` with a fresh id and waits in a local event loop until
    // `finish` reports that id, or timeoutMs passes (< 0: no facade time-out; the worker bounds
    // its own device waits).
    template <typename W, typename S>
    Wait request(W* worker, void (S::*finish)(quint32), const std::function<void(quint32)>& send,
                 int timeoutMs = -1);

private:
    QThread* thread = nullptr;
    DeviceWorker* deviceWorker = nullptr;
    quint32 lastId = 0;
    bool pending = false;
    bool stopped = false;
};

template <typename W, typename S>
DeviceFacade::Wait DeviceFacade::request(W* worker, void (S::*finish)(quint32),
                                         const std::function<void(quint32)>& send, int timeoutMs)
{
    static_assert(std::is_base_of<S, W>::value, "the finish signal must belong to the worker");
    if (stopped)
        return Wait::Stopped;
    if (pending)
        return Wait::Refused;

    const quint32 id = ++lastId == 0 ? ++lastId : lastId;
    bool done = false;
    QEventLoop loop;
    // The loop is the context object: the connection is queued into this thread, and anything
    // still queued for it is dropped when the loop goes out of scope.
    const QMetaObject::Connection finished = connect(worker, finish, &loop, [&](quint32 finishedId) {
        if (finishedId == id) {
            done = true;
            loop.quit();
        }
    });
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
    }

    pending = true;
    send(id);
    // A worker living in this thread (no device thread) finishes inside send().
    if (!done)
        loop.exec();
    pending = false;
    disconnect(finished);
    return done ? Wait::Finished : Wait::TimedOut;
}
