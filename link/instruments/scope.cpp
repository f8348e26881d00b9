/*
 * Drives the oscilloscope over TCP in the thread that owns Scope, with nested QEventLoop waits
 * that keep the GUI alive. A one-second timer runs checkConnect, which in auto mode tries the
 * stored addresses one at a time. manualConnect turns auto mode off and either drops the current
 * link or tries the given address. The connected signal reports Connecting, Connected or
 * Disconnected. readReadySlot only raises dataReady, which writeRead clears before sending and
 * checks after waiting, so an answer needs both a readyRead since the write and a whole line in
 * the socket.
 */
#include "scope.h"

#include "dbmanager.h"
#include "debugprint.h"
#include "scpianswer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The kind under which the oscilloscope's addresses and auto-connect flag are stored.
const unsigned kScopeKind = 6;

// Waits for `signal` of `sender` or `timeout` ms, whichever comes first, keeping the GUI alive.
template <typename Signal> void waitFor(QTcpSocket* sender, Signal signal, int timeout)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    // A negative timeout becomes 0, so the loop ends on the next timer pass.
    timer.start(qMax(0, timeout));
    loop.exec();
}

} // namespace

Scope* Scope::instance()
{
    static Scope* scope = new Scope;
    return scope;
}

Scope::Scope(QObject* parent) : QObject(parent), socket(new QTcpSocket(this)), checkTimer(new QTimer(this))
{
    // Registered so ConnectStatus can travel over queued connections.
    qRegisterMetaType<ConnectStatus>("ConnectStatus");
    connect(socket, &QTcpSocket::readyRead, this, &Scope::readReadySlot);
    connect(checkTimer, &QTimer::timeout, this, &Scope::checkConnect);
    // checkConnect runs every 1000 ms, also inside the nested loops of a running attempt.
    checkTimer->start(1000);
}

bool Scope::isConnected() const
{
    return socket->state() == QAbstractSocket::ConnectedState;
}

bool Scope::isConnected(const QString& ip, int port) const
{
    // Both the host text and the port must equal the current peer, e.g. "host" with 5025 matches
    // only a link to that host on port 5025.
    return isConnected() && socket->peerAddress().toString() == ip && socket->peerPort() == port;
}

QString Scope::peerAddress() const
{
    return QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
}

bool Scope::write(const QString& cmd)
{
    if (!isConnected())
        return false;
    debugPrint(QStringLiteral("Write Data [Scope] : ") + cmd);
    // The text goes out in the local 8-bit encoding, with no wait for the bytes to be sent.
    socket->write(cmd.toLocal8Bit());
    return true;
}

QString Scope::readAll()
{
    QByteArray bytes = socket->readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    debugPrint(QStringLiteral("Read  Data [Scope] : ") + text);
    return text;
}

bool Scope::writeRead(const QString& cmd, QString& answer, int timeout)
{
    // An answer that came after an earlier wait gave up belongs to that request, not to this one.
    if (isConnected())
        ScpiAnswer::dropLateInput(*socket);
    // Cleared so that only a readyRead after this command counts.
    dataReady = false;
    if (!write(cmd))
        return false;
    // Wait for a whole line (or the time-out): an answer that arrives in pieces is not cut, and
    // one still torn at the time-out is no answer (its bytes go before the next command).
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(qMax(0, timeout));
    // The wait ends at the deadline, on a whole answer or when the link drops; each pass waits at
    // most the time left.
    while (deadline.isActive() && !ScpiAnswer::holdsWholeAnswer(*socket) && isConnected())
        waitFor(socket, &QTcpSocket::readyRead, deadline.remainingTime());
    // Both are needed: a line buffered before the write, with no readyRead since, is not taken as
    // this command's answer.
    if (!dataReady || !ScpiAnswer::holdsWholeAnswer(*socket))
        return false;
    answer = readAll();
    return true;
}

bool Scope::connectDevice(const QString& ip, int port, int timeout)
{
    // Only manual attempts announce Connecting; scan attempts stay quiet until they succeed or
    // fail.
    if (!autoMode)
        emit connected(ConnectStatusConnecting);
    // A connect still pending is aborted, with a 100 ms pause in an event loop before the new
    // attempt.
    if (socket->state() == QAbstractSocket::ConnectingState) {
        disconnectDevice();
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QHostAddress address(ip);
    if (!address.isNull() && port > 0 && port <= 65535) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        socket->connectToHost(address, quint16(port), QIODevice::ReadWrite);
        timer.start(qMax(0, timeout));
        // The loop is entered only while the socket is still on its way; an immediate success or
        // failure skips it, and an error also ends the wait.
        if (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState)
            loop.exec();
    }
    if (isConnected()) {
        QString answer;
        // The identity must contain "MSO5104"; its answer gets the same timeout as the connect.
        if (writeRead(QStringLiteral("*IDN?\n"), answer, timeout) && answer.contains(QLatin1String("MSO5104"))) {
            emit connected(ConnectStatusConnected);
            return true;
        }
    }
    // Every failed path ends here, so Disconnected is announced after a failed attempt, even a
    // scan's.
    disconnectDevice();
    return false;
}

bool Scope::disconnectDevice()
{
    socket->abort();
    socket->disconnectFromHost();
    socket->close();
    // Announced even when no link was up.
    emit connected(ConnectStatusDisconnected);
    return true;
}

void Scope::readReadySlot()
{
    dataReady = true;
}

void Scope::checkConnect()
{
    // Not while an attempt is under way: the attempt's own event loop runs this timer too.
    if (!autoMode || socket->state() != QAbstractSocket::UnconnectedState)
        return;
    QVector<S_NetworkTable> entries;
    {
        DbManager db;
        db.findNetworkTable(entries, kScopeKind);
    }
    if (entries.isEmpty())
        return;
    // Wraps so the scan cycles through the list and survives a shorter list.
    if (nextIndex >= entries.size())
        nextIndex = 0;
    const S_NetworkTable entry = entries.at(nextIndex);
    connectDevice(entry.ip, entry.port, 1000);
    ++nextIndex;
}

void Scope::autoConnect(bool restore)
{
    {
        DbManager db;
        // With restore set, a stored false keeps auto mode off; otherwise the flag is stored as
        // true.
        if (restore && !db.findConfigFlag(kScopeKind))
            return;
        db.setConfigFlag(kScopeKind, true);
    }
    autoMode = true;
    // Dropping the link lets the next checkConnect tick, which needs an unconnected socket, start
    // the scan.
    disconnectDevice();
}

void Scope::stopAutoConnect()
{
    autoMode = false;
}

bool Scope::manualConnect(const QString& ip, int port)
{
    {
        DbManager db;
        db.setConfigFlag(kScopeKind, false);
    }
    autoMode = false;
    // Any link counts here, whatever its address, so a call while connected always disconnects and
    // reports success.
    if (isConnected()) {
        disconnectDevice();
        return true;
    }
    return connectDevice(ip, port, 1000);
}
