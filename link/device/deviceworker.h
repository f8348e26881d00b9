#pragma once

#include "followon.h"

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

    // The request that follows the next one this worker serves (FollowOn): a hand-over member,
    // written by whichever thread sends that request, just before it does.
    void setFollowOn(FollowOnPtr next) { followOn = std::move(next); }

public slots:
    virtual void onCheckConnect() = 0;

    // Device thread only. Stops the check timer; derived workers also close their handle.
    virtual void stopDevice();

protected:
    void setConnected(bool on) { connectedFlag.store(on); }
    void setAddress(const QString& name);
    // Sends the follow-on of the request just served when that request succeeded, and forgets it
    // either way; called before the request's finish signal.
    void passOn(bool succeeded);

    QTimer* checkTimer = nullptr;

private:
    std::atomic<bool> connectedFlag{false};
    std::atomic<bool> autoConnectFlag{false};
    FollowOnPtr followOn;
    mutable QMutex addressMutex;
    QString addressText;
};
