#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class QTimer;

// The device-thread half of a device driver. A worker owns the device handle and performs every
// device access in its own thread; its facade (DeviceFacade) lives in the GUI thread.
//
// What a derived worker does:
// - Declares request slots that take a request id first, e.g. `onWriteRead(quint32 id, ...)`, and
//   finish signals that echo it, e.g. `writeReadFinish(quint32 id)`. Every slot emits its finish
//   signal on every path, after storing its result members. The id is what lets the facade tell
//   the finish of its own request from the late finish of an earlier one.
// - Serves a batch (several steps the window gives in a row) in one slot that takes the run's
//   StopToken (stoptoken.h) as its last argument, and checks it before every step but the
//   first: a run that is going sends nothing more, and a step under way is never cut short.
// - Implements onCheckConnect(): the presence check and automatic connection, run by checkTimer
//   every 1000 ms in the device thread.
// - Overrides stopDevice() to close its handle (calling the base version too).
//
// Safe from any thread: isConnected(), isAutoConnect(), setAutoConnect(), address(),
// isAddress(). Everything else belongs to the device thread, except the documented hand-over
// members that a facade writes before emitting a request and reads after its finish signal.
class DeviceWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 1000;

    // Starts the check timer; it fires in the device thread once the worker has been moved there
    // and the thread runs.
    explicit DeviceWorker(QObject* parent = nullptr);

    bool isConnected() const { return connectedFlag.load(); }
    bool isAutoConnect() const { return autoConnectFlag.load(); }
    void setAutoConnect(bool on) { autoConnectFlag.store(on); }

    // The port, peer or resource the device was last opened on (kept after a disconnect).
    QString address() const;
    // True when `name` equals address().
    bool isAddress(const QString& name) const;

public slots:
    virtual void onCheckConnect() = 0;

    // Device thread only. Stops the check timer; derived workers also close their handle.
    virtual void stopDevice();

protected:
    void setConnected(bool on) { connectedFlag.store(on); }
    void setAddress(const QString& name);

    QTimer* checkTimer = nullptr;

private:
    std::atomic<bool> connectedFlag{false};
    std::atomic<bool> autoConnectFlag{false};
    mutable QMutex addressMutex;
    QString addressText;
};
