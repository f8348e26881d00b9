#pragma once

#include "devicefacade.h"
#include "stoptoken.h"
#include "tavipacket.h"
#include "tavistep.h"

#include <QStringList>
#include <QVector>

class SerialWorker;

// The board link as the GUI thread sees it: a process-wide facade over SerialWorker, which runs
// in its own thread. Every board operation of the program is one writeReadTavi() call, or one
// step of a writeReadTaviEach() sequence.
class SerialManager : public DeviceFacade
{
    Q_OBJECT
public:
    static constexpr uint kDeviceKind = 1;

    // Created on the first call (in the GUI thread); never destroyed.
    static SerialManager* instance();

    QStringList availablePorts() const;
    // The last port opened, also after a disconnect.
    QString portName() const;
    // With a port name: connected to exactly that port.
    bool isConnected(const QString& port = QString()) const;

    // The Devices menu entry of one port: switches automatic connection off, then disconnects
    // when that port is the connected one (true), otherwise runs the handshake on it and returns
    // whether the board answered ready.
    bool manualConnect(const QString& port);
    // Drops the present link and lets the worker scan the ports by itself.
    void autoConnect();
    void disconnectPort();

    // One board exchange, blocking in a local event loop. `response` is replaced by the stored
    // response; read it only when the result is true.
    bool writeReadTavi(const TaviPacket& request, TaviPacket& response, int count, int timeout);
    // Board exchanges in turn in one hand-over, each as writeReadTavi() would run it: the next
    // goes out only after the one before was answered and its step accepted the answer, and not
    // once `stop` is stopped (checked between steps: the first always goes out). `answers` gets
    // the answer of every step that went out and was answered; the result is how many steps were
    // accepted (all of them: steps.size()). A single step is exactly writeReadTavi().
    int writeReadTaviEach(const QVector<TaviStep>& steps, QVector<TaviPacket>& answers, int count,
                          int timeout, const StopToken& stop = StopToken());
    // `items` sent with command 1 (read) or 2 (write), 3 tries of 3000 ms. On success `items`
    // becomes the response's items and the result says whether every reply is 0.
    bool getItems(TaviItemList& items);
    bool setItems(TaviItemList& items);
    // Test hook: makes a running exchange give up at its next check (its own give-up, not a run's
    // stop). Always true. The program calls nothing of it; a test calls it during an exchange with
    // a silent board and sees that no retry follows.
    bool stopTavi();

signals:
    void connectChanged(bool connected, int capabilities);
    void connected(quint32 requestId, const QString& port, int timeout = 1000);
    void disconnected();
    // The worker's requests: a single exchange, and a sequence with its run's stop.
    void writtenTavi(quint32 requestId, int count, int timeout);
    void writtenTaviEach(quint32 requestId, int count, int timeout, const StopToken& stop);
    // Test hook, emitted in the link's thread as the worker takes up a single exchange and as it
    // takes up each step of a sequence, before it sends anything. The program connects nothing to
    // it (unheard, it costs nothing); a test listens with a context object in its own thread and
    // so hears of a request before that request's finish.
    void requestTaken();

private:
    SerialManager();
    // Whether a request may be handed to the worker now; logs why not under `function`, the
    // request asked for.
    bool mayHandOver(const char* function) const;
    bool exchangeItems(int cmd, TaviItemList& items);

    SerialWorker* worker;
};
