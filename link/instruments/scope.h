#pragma once

#include "connectstatus.h"

#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// The bench oscilloscope over TCP. It lives in the GUI thread and waits in local event loops; the
// instrument is only connected and identified ("MSO5104"). Traffic goes to the debug dock.
class Scope : public QObject
{
    Q_OBJECT
public:
    static Scope* instance();

    bool isConnected() const;
    bool isConnected(const QString& ip, int port) const;
    QString peerAddress() const;

    bool write(const QString& cmd);
    QString readAll();
    bool writeRead(const QString& cmd, QString& answer, int timeout);
    bool connectDevice(const QString& ip, int port, int timeout);
    bool disconnectDevice();
    // Switches automatic mode off; the connection and the stored flag stay as they are.
    void stopAutoConnect();

signals:
    void connected(ConnectStatus status);

public slots:
    void readReadySlot();
    void checkConnect();
    void autoConnect(bool restore = false);
    bool manualConnect(const QString& ip, int port);

private:
    explicit Scope(QObject* parent = nullptr);

    QTcpSocket* socket;
    bool dataReady = false;
    bool autoMode = false;
    int nextIndex = 0;
    QTimer* checkTimer;
};
