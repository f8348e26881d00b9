#pragma once

#include "devicefacade.h"
#include "stoptoken.h"

#include <QByteArray>
#include <QStringList>

class AmmeterWorker;

// The bench ammeter ("VICTOR 8155" on a serial port) as the GUI thread sees it: a process-wide
// facade over AmmeterWorker, which runs in its own thread. The bench tests read the supply
// current with readCurrent() after checking isConnected().
class Ammeter : public DeviceFacade
{
    Q_OBJECT
public:
    static constexpr uint kDeviceKind = 4;

    static Ammeter* instance();

    QString portName() const;
    QString deviceName() const;
    // With a port name: connected to exactly that port.
    bool isConnected(const QString& port = QString()) const;
    QStringList availablePorts() const;

    // Turns automatic connection on; an existing connection stays.
    void autoConnect();
    // Turns automatic connection off; the connected port toggles off (true), any other port is
    // identified with `timeout`.
    bool manualConnect(const QString& port, int timeout);

    bool writeData(const QString& cmd, int timeout);
    bool writeReadData(const QString& cmd, QString& answer, int timeout);
    // Several write-and-read requests in one hand-over to the device thread, in order: each as
    // writeReadData would send it, the first that fails ending the sequence, and none sent once
    // `stop` is stopped (checked between commands: the first always goes out). `answers` holds
    // the answers up to the failed or last one sent; true when every command was answered.
    bool writeReadEach(const QStringList& cmds, QStringList& answers, int timeout,
                       const StopToken& stop = StopToken());
    // The measured current: 0 when a query fails (callers check isConnected()), NaN (and a failure
    // line) when the reading is not a number.
    float readCurrent();

signals:
    void connectChanged(bool connected);
    void connected(quint32 requestId, const QString& port, int timeout = 1000);
    void disconnected();
    void writtenData(quint32 requestId, const QByteArray& cmd, int timeout = 1000);
    void writtenReadData(quint32 requestId, const QByteArray& cmd, int timeout = 1000);
    void writtenReadEach(quint32 requestId, const QStringList& cmds, int timeout, const StopToken& stop);

private:
    Ammeter();

    AmmeterWorker* worker;
};
