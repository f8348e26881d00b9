#pragma once

#include "devicefacade.h"
#include "tavipacket.h"

#include <QStringList>

class SerialWorker;

// The board link as the GUI thread sees it: a process-wide facade over SerialWorker, which runs
// in its own thread. Every board operation of the program is one writeReadTavi() call.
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
    // `items` sent with command 1 (read) or 2 (write), 3 tries of 3000 ms. On success `items`
    // becomes the response's items and the result says whether every reply is 0.
    bool getItems(TaviItemList& items);
    bool setItems(TaviItemList& items);
    // Makes a running exchange give up at its next check. Always true.
    bool stopTavi();

signals:
    void connectChanged(bool connected, int capabilities);
    void connected(quint32 requestId, const QString& port, int timeout = 1000);
    void disconnected();
    void writtenTavi(quint32 requestId, int count = 3, int timeout = 1000);
    void stoppedTavi();

private:
    SerialManager();
    bool exchangeItems(int cmd, TaviItemList& items);

    SerialWorker* worker;
};
