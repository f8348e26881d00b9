/*
 * Drives the signal generator over one of two transports chosen per entry: VISA sessions for GPIB
 * entries and a QTcpSocket for network ones. connectDevice opens the transport, then sends "*IDN?"
 * and emits Connected only when the answer contains the entry's idn. Any failure runs
 * disconnectDevice, which emits Disconnected. checkConnect runs once a second and, in automatic
 * mode, tries the stored entries in turn through nextIndex. write, read and writeRead share
 * connectedFlag, gpib and current, and the SCPI helpers go through them.
 */
#include "signalgenerator.h"

#include "dbmanager.h"
#include "debugprint.h"
#include "scpianswer.h"
#include "scpinumber.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace {

// Selects this instrument's rows in the network table and its stored auto-connect flag;
// kQueryTimeout is the query wait in milliseconds.
const unsigned kGeneratorKind = 3;
const int kQueryTimeout = 1000;

} // namespace

SignalGenerator* SignalGenerator::instance()
{
    // Created on the first call and never deleted; it has no parent.
    static SignalGenerator* generator = new SignalGenerator;
    return generator;
}

SignalGenerator::SignalGenerator(QObject* parent) : QObject(parent), socket(new QTcpSocket(this))
{
    // Registering ConnectStatus lets the signal cross queued connections. The first poll runs one
    // second after construction.
    qRegisterMetaType<ConnectStatus>("ConnectStatus");
    QTimer::singleShot(1000, this, &SignalGenerator::checkConnect);
}

QString SignalGenerator::gpibResource(int address)
{
    return QString::asprintf("GPIB0::%d::INSTR", address);
}

bool SignalGenerator::isGpibEntry(const S_NetworkTable& entry)
{
    return entry.ip.isEmpty() || entry.ip == QLatin1String("0.0.0.0");
}

bool SignalGenerator::isConnected() const
{
    return connectedFlag;
}

bool SignalGenerator::isConnected(const S_NetworkTable& entry) const
{
    if (!connectedFlag)
        return false;
    // A GPIB link has no socket peer, so only the GPIB address (port) is compared. For TCP, the
    // socket's actual peer text and port must equal the entry's.
    if (gpib)
        return current.port == entry.port;
    return socket->peerAddress().toString() == entry.ip && socket->peerPort() == entry.port;
}

S_NetworkTable SignalGenerator::networkTable() const
{
    return current;
}

bool SignalGenerator::write(const QString& cmd)
{
    if (!connectedFlag)
        return false;
    debugPrint(QStringLiteral("[") + current.idn + QStringLiteral("] Write Data : ") + cmd);
    const QByteArray bytes = cmd.toLocal8Bit();
    if (gpib) {
        ViUInt32 written = 0;
        return viWrite(instrument, reinterpret_cast<const ViByte*>(bytes.constData()), ViUInt32(bytes.size()),
                       &written) == VI_SUCCESS;
    }
    // socket->write only queues the bytes, so true here means they were queued, not sent.
    socket->write(bytes);
    return true;
}

bool SignalGenerator::read(QString& answer)
{
    if (!connectedFlag)
        return false;
    if (gpib) {
        // At most 255 bytes are read into a zeroed 256-byte buffer, so a terminating zero always
        // remains for fromLocal8Bit. A longer answer is cut at 255 bytes.
        ViByte buffer[256] = {};
        ViUInt32 count = 0;
        const ViStatus status = viRead(instrument, buffer, 255, &count);
        // A failed read or an empty one is no answer, whatever the status says.
        if ((status != VI_SUCCESS && status != VI_SUCCESS_MAX_CNT) || count == 0)
            return false;
        answer = QString::fromLocal8Bit(reinterpret_cast<const char*>(buffer)).trimmed();
    } else {
        // A torn answer stays in the socket until the next command drops it.
        if (!ScpiAnswer::holdsWholeAnswer(*socket))
            return false;
        QByteArray bytes = socket->readAll();
        // Bytes from the first NUL on are dropped, so "1\n\0x" becomes "1\n". Unlike the GPIB
        // branch, the answer is not trimmed here; ScpiNumber::parse trims it itself.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        answer = QString::fromUtf8(bytes);
    }
    debugPrint(QStringLiteral("[") + current.idn + QStringLiteral("] Read  Data : ") + answer);
    return true;
}

bool SignalGenerator::writeRead(const QString& cmd, QString& answer, int timeout)
{
    // A late answer to an earlier query must not be taken for this one.
    if (connectedFlag && !gpib)
        ScpiAnswer::dropLateInput(*socket);
    if (!write(cmd))
        return false;
    if (!gpib) {
        QTimer deadline;
        deadline.setSingleShot(true);
        // The outer deadline bounds the whole wait. Each inner loop ends on new data, a disconnect
        // or the time left. A part line that arrives at 300 ms of 1000 loops again with about 700
        // ms left.
        deadline.start(qMax(0, timeout));
        while (deadline.isActive() && !ScpiAnswer::holdsWholeAnswer(*socket) &&
               socket->state() == QAbstractSocket::ConnectedState) {
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            connect(socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            connect(socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            timer.start(qMax(0, deadline.remainingTime()));
            loop.exec();
        }
    }
    // For GPIB, `timeout` is not used; viRead blocks up to the 5000 ms VISA time-out set when the
    // session was opened.
    return read(answer);
}

bool SignalGenerator::connectDevice(const S_NetworkTable& entry, int timeout)
{
    // current is stored first, so status handlers that read networkTable already see the entry
    // being tried, even for Connecting.
    current = entry;
    // Polling attempts in automatic mode emit no Connecting status.
    if (!autoMode)
        emit connected(ConnectStatusConnecting);
    gpib = isGpibEntry(entry);
    if (!gpib) {
        // A connect still in progress is ended, and the event loop runs 100 ms before the new
        // attempt.
        if (socket->state() == QAbstractSocket::ConnectingState) {
            disconnectDevice();
            QEventLoop pause;
            QTimer::singleShot(100, &pause, &QEventLoop::quit);
            pause.exec();
        }
        const QHostAddress address(entry.ip);
        // An unparsable ip or a port outside 1..65535 skips the attempt. The socket stays
        // unconnected, so connectedFlag becomes false.
        if (!address.isNull() && entry.port > 0 && entry.port <= 65535) {
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            connect(socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
            connect(socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
            socket->connectToHost(address, quint16(entry.port), QIODevice::ReadWrite);
            timer.start(qMax(0, timeout));
            // The loop is entered only if connectToHost has neither finished nor failed already.
            // Otherwise it would wait the full timeout for a signal that was already sent.
            if (socket->state() != QAbstractSocket::ConnectedState &&
                socket->state() != QAbstractSocket::UnconnectedState)
                loop.exec();
        }
        // On time-out the socket may still be connecting; disconnectDevice below aborts it.
        connectedFlag = socket->state() == QAbstractSocket::ConnectedState;
    } else {
        const QString resource = gpibResource(entry.port);
        ViStatus status = viOpenDefaultRM(&resourceManager);
        if (status == VI_SUCCESS) {
            const QByteArray name = resource.toLocal8Bit();
            status = viOpen(resourceManager, name.constData(), VI_NULL, 0, &instrument);
            if (status == VI_SUCCESS) {
                // This 5000 ms time-out applies to every later GPIB read and write on the session.
                viSetAttribute(instrument, VI_ATTR_TMO_VALUE, 5000);
                connectedFlag = true;
            } else {
                // Zeroed so that disconnectDevice closes only sessions that were opened.
                instrument = 0;
            }
        } else {
            resourceManager = 0;
        }
        if (status != VI_SUCCESS)
            debugPrint(QStringLiteral("[") + entry.idn + QStringLiteral("] ") + resource + QStringLiteral(" : ") +
                       visaStatusText(status));
    }
    if (connectedFlag) {
        QString answer;
        // An empty idn would be "contained" in any text, silence included: only a real answer counts.
        if (writeRead(QStringLiteral("*IDN?\n"), answer, timeout) && !answer.trimmed().isEmpty() &&
            answer.contains(entry.idn)) {
            emit connected(ConnectStatusConnected);
            return true;
        }
    }
    // Every way that ends without a confirmed idn closes the transport and emits Disconnected.
    disconnectDevice();
    return false;
}

void SignalGenerator::disconnectDevice()
{
    // gpib still holds the type of the last entry tried, so the transport closed is the one
    // connectDevice set up.
    if (gpib) {
        if (instrument != 0)
            viClose(instrument);
        if (resourceManager != 0)
            viClose(resourceManager);
        instrument = 0;
        resourceManager = 0;
    } else {
        socket->abort();
        socket->disconnectFromHost();
        socket->close();
    }
    connectedFlag = false;
    // Emitted on every call, even when nothing was open.
    emit connected(ConnectStatusDisconnected);
}

void SignalGenerator::checkConnect()
{
    if (autoMode && !connectedFlag) {
        QVector<S_NetworkTable> entries;
        {
            // The table is read on each tick in its own scope, so edits are seen and DbManager is
            // destroyed before the attempt.
            DbManager db;
            db.findNetworkTable(entries, kGeneratorKind);
        }
        if (!entries.isEmpty()) {
            // Wraps when the list has shrunk: nextIndex 3 with two entries starts again at 0.
            if (nextIndex >= entries.size())
                nextIndex = 0;
            const S_NetworkTable entry = entries.at(nextIndex);
            connectDevice(entry, 1000);
            ++nextIndex;
        }
    }
    // Armed after the attempt, so a slow attempt never overlaps the next one.
    QTimer::singleShot(1000, this, &SignalGenerator::checkConnect);
}

void SignalGenerator::autoConnect(bool restore)
{
    {
        DbManager db;
        // With restore, automatic mode resumes only if the stored flag is set. Without it, the
        // flag is set and stored unconditionally.
        if (restore && !db.findConfigFlag(kGeneratorKind))
            return;
        db.setConfigFlag(kGeneratorKind, true);
    }
    autoMode = true;
    // Disconnecting leaves connectedFlag false, so the next checkConnect tick starts trying
    // entries from nextIndex.
    disconnectDevice();
}

void SignalGenerator::stopAutoConnect()
{
    autoMode = false;
}

bool SignalGenerator::manualConnect(S_NetworkTable entry)
{
    {
        DbManager db;
        db.setConfigFlag(kGeneratorKind, false);
    }
    autoMode = false;
    // A manual connect to the entry already connected works as a toggle: it disconnects and
    // reports true.
    if (isConnected(entry)) {
        disconnectDevice();
        return true;
    }
    if (connectedFlag)
        disconnectDevice();
    return connectDevice(entry, 1000);
}

void SignalGenerator::reset()
{
    write(QStringLiteral("*RST\n"));
}

bool SignalGenerator::selectFsk()
{
    return write(QStringLiteral(":INST:SELECT FSK\n"));
}

void SignalGenerator::setOutput(bool on)
{
    write(on ? QStringLiteral(":OUTPut:STATe ON\n") : QStringLiteral(":OUTPut:STATe OFF\n"));
}

void SignalGenerator::setFrequency(uint hz)
{
    write(QString::asprintf(":SOURce:FREQuency:CW %u\n", hz));
}

// QString::arg of a double with format 'f' and precision 6 writes -10.5 as "-10.500000".
void SignalGenerator::setAmplitude(float level)
{
    // The C locale's decimal point, whatever the user's locale.
    write(QStringLiteral(":SOURce:POWer:LEVel:IMMediate:AMPLitude %1\n").arg(double(level), 0, 'f', 6));
}

bool SignalGenerator::outputState()
{
    QString answer;
    if (!writeRead(QStringLiteral(":OUTPut:STATe?\n"), answer, kQueryTimeout))
        return false;
    double state = 0;
    if (!ScpiNumber::parse(answer, &state)) {
        printNotANumber(answer);
        return false;
    }
    // Any answer reading exactly 1 ("1", "1.0", "+1E0") means on; every other number means off.
    return state == 1;
}

int SignalGenerator::frequency()
{
    QString answer;
    if (!writeRead(QStringLiteral(":SOURce:FREQuency:CW?\n"), answer, kQueryTimeout))
        return 0;
    int hz = 0;
    if (!ScpiNumber::parseInt(answer, &hz)) {
        printNotANumber(answer);
        return 0;
    }
    return hz;
}

float SignalGenerator::amplitude()
{
    QString answer;
    if (!writeRead(QStringLiteral(":SOURce:POWer:LEVel:IMMediate:AMPLitude?\n"), answer, kQueryTimeout))
        return 0;
    float level = 0;
    if (!ScpiNumber::parseFloat(answer, &level)) {
        printNotANumber(answer);
        return std::numeric_limits<float>::quiet_NaN();
    }
    return level;
}

void SignalGenerator::printNotANumber(const QString& answer)
{
    debugPrint(QStringLiteral("[") + current.idn + QStringLiteral("] Answer is not a number : ") + answer);
}
