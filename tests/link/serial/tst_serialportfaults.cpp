// The board link's worker on a scripted port: an open, a write or a wait that fails at a chosen
// step, which a pseudo-terminal cannot be made to do on cue. Each test drives a fresh worker in
// the test thread, its check timer stopped.
#include "scriptedserialport.h"
#include "serialportfactory.h"
#include "serialworker.h"
#include "simframe.h"
#include "testappfolder.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A ready board with capabilities 0x1e; every other item is answered with reply 0.
QByteArray boardAnswer(const QByteArray& written)
{
    const SimFrame request = simParseFrame(written);
    if (!request.valid)
        return QByteArray();
    QVector<SimItem> items;
    for (const SimItem& item : request.items) {
        SimItem answer;
        answer.oid = item.oid;
        answer.data = QByteArray(1, item.oid == 1 ? '\x01' : item.oid == 9 ? '\x1e' : '\x00');
        items.append(answer);
    }
    return simEncodeFrame(request.cmd, items);
}

TaviPacket readRegisters(int count)
{
    TaviPacket p;
    p.setCmd(1);
    for (int i = 0; i < count; ++i)
        p.addItem(0x1000 | (i & 0xFF));
    return p;
}

TaviPacket writeRegisters(int count)
{
    TaviPacket p;
    p.setCmd(2);
    for (int i = 0; i < count; ++i)
        p.addItem(0x1000 + (i & 0xFF), static_cast<uint>(i & 0xFF), 0);
    return p;
}

} // namespace

class TstSerialPortFaults : public QObject, public SerialPortFactory
{
    Q_OBJECT
public:
    SerialPort* createPort(QObject* parent) const override;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reopenRefusedDuringRetries();
    void shortWrite_data();
    void shortWrite();
    void writeFailsInSecondFrame_data();
    void writeFailsInSecondFrame();
    void portErrors_data();
    void portErrors();

private:
    // Connects the worker through the handshake on the scripted port.
    bool connectLink();
    // One exchange through the worker's request slot; false when the worker reported failure.
    bool exchange(const TaviPacket& request, int count, int timeout);
    // The lines of a log file without their time stamp, the source line number shown as '#'.
    QStringList logLines(const QString& file) const;
    QString line(const QString& function, const QString& message) const;
    QString trafficLine(const QString& direction, const QByteArray& frame) const;

    std::unique_ptr<TestAppFolder> folder;
    QString portPath;
    mutable ScriptedSerialPort* port = nullptr;
    std::unique_ptr<SerialWorker> worker;
    std::unique_ptr<QSignalSpy> changes;
};

SerialPort* TstSerialPortFaults::createPort(QObject* parent) const
{
    port = new ScriptedSerialPort(parent);
    port->answer = boardAnswer;
    return port;
}

void TstSerialPortFaults::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->enableFileLog("admin", "173205"));
    // The presence check after a failed try looks the port up in the port list.
    portPath = folder->filePath("scripted-port");
    QVERIFY(folder->writeFile("scripted-port", QByteArray()));
    qputenv("ZAVIX_SERIAL_PORTS", QFile::encodeName(portPath));
}

void TstSerialPortFaults::init()
{
    worker = std::make_unique<SerialWorker>(nullptr, *this);
    QTimer* checkTimer = worker->findChild<QTimer*>();
    QVERIFY(checkTimer);
    checkTimer->stop();
    QVERIFY(connectLink());
    QFile::remove(folder->filePath("log/debugLog.txt"));
    QFile::remove(folder->filePath("log/taviLog.txt"));
    changes = std::make_unique<QSignalSpy>(worker.get(), &SerialWorker::connectChanged);
}

void TstSerialPortFaults::cleanup()
{
    changes.reset();
    worker.reset();
    port = nullptr;
}

bool TstSerialPortFaults::connectLink()
{
    QSignalSpy finished(worker.get(), &SerialWorker::connectFinish);
    QSignalSpy changed(worker.get(), &SerialWorker::connectChanged);
    worker->onConnect(1, portPath, 500);
    return finished.count() == 1 && changed.count() == 1 && changed.at(0).at(0).toBool() &&
           changed.at(0).at(1).toInt() == 0x1E && worker->isConnected() && port->isOpen() &&
           port->name() == portPath && port->openCalls() == 1 && port->writes().size() == 1;
}

bool TstSerialPortFaults::exchange(const TaviPacket& request, int count, int timeout)
{
    QSignalSpy finished(worker.get(), &SerialWorker::writeReadFinish);
    worker->setRequest(request);
    worker->onWriteReadTavi(7, count, timeout);
    if (finished.count() != 1 || finished.at(0).at(0).toUInt() != 7u) {
        QTest::qFail("the request slot must finish once, with its id", __FILE__, __LINE__);
        return false;
    }
    TaviPacket response;
    return worker->takeResponse(response);
}

QStringList TstSerialPortFaults::logLines(const QString& file) const
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\[Qt\\]\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\\[Line:\\d+\\] "));
    QStringList out;
    const QStringList lines = QString::fromUtf8(folder->readFile("log/" + file)).split('\n', Qt::SkipEmptyParts);
    for (QString text : lines) {
        const QRegularExpressionMatch m = stamp.match(text);
        out.append(m.hasMatch() ? QStringLiteral("[Line:#] ") + text.mid(m.capturedLength()) : text);
    }
    return out;
}

QString TstSerialPortFaults::line(const QString& function, const QString& message) const
{
    return QStringLiteral("[Line:#] SerialWorker::%1() %2").arg(function, message);
}

QString TstSerialPortFaults::trafficLine(const QString& direction, const QByteArray& frame) const
{
    return line("writeReadTavi", QStringLiteral("[%1] %2 Data[Len:%3]: %4")
                                     .arg(portPath, direction)
                                     .arg(frame.size())
                                     .arg(QString::fromLatin1(frame.toHex())));
}

void TstSerialPortFaults::reopenRefusedDuringRetries()
{
    // The board falls silent and the port cannot be opened again after the first failed try.
    port->answer = [](const QByteArray&) { return QByteArray(); };
    port->openResult = [](int call) { return call != 2; };
    QVERIFY(!exchange(readRegisters(1), 3, 100));

    QCOMPARE(port->writes().size(), 1 + 1); // no further try on a port that is not open
    QCOMPARE(port->openCalls(), 2);
    QVERIFY(!port->isOpen());
    QVERIFY(!worker->isConnected());
    QCOMPARE(changes->count(), 1);
    QCOMPARE(changes->at(0).at(0).toBool(), false);
    QCOMPARE(changes->at(0).at(1).toInt(), 1);
    QCOMPARE(logLines("debugLog.txt"),
             (QStringList{line("writeReadTavi", "find tavi protocol data is timeout[cnt=2]!"),
                          line("writeReadTavi", QStringLiteral("Serial open Com[%1] failed try again.").arg(portPath)),
                          line("onWriteReadTavi", "Serial write and read data is timeout")}));

    // Down for good: the next request is refused without touching the port.
    QVERIFY(!exchange(readRegisters(1), 3, 100));
    QCOMPARE(port->writes().size(), 2);
    QCOMPARE(port->openCalls(), 2);
    QCOMPARE(changes->count(), 1);
    QCOMPARE(logLines("debugLog.txt").last(), line("onWriteReadTavi", "Serial port is not connec device"));
}

void TstSerialPortFaults::shortWrite_data()
{
    QTest::addColumn<int>("shortTries"); // the first tries whose write is cut short
    QTest::addColumn<bool>("answered");
    QTest::newRow("first try short") << 1 << true;
    QTest::newRow("every try short") << 3 << false;
}

void TstSerialPortFaults::shortWrite()
{
    QFETCH(int, shortTries);
    QFETCH(bool, answered);
    // Write call 1 was the handshake.
    port->writeResult = [shortTries](int call, const QByteArray& data) {
        return call - 1 <= shortTries ? qint64(data.size() - 3) : qint64(data.size());
    };
    QCOMPARE(exchange(readRegisters(4), 3, 100), answered);

    const int tries = answered ? shortTries + 1 : 3;
    QCOMPARE(port->writes().size(), 1 + tries);
    for (int i = 2; i < port->writes().size(); ++i)
        QCOMPARE(port->writes().at(i), port->writes().at(1));
    // Closed and reopened after every failed try; the link itself stays up.
    QCOMPARE(port->openCalls(), 1 + shortTries);
    QCOMPARE(port->closeCalls(), shortTries);
    QVERIFY(port->isOpen());
    QVERIFY(worker->isConnected());
    QCOMPARE(changes->count(), 0);

    QStringList expected;
    for (int i = 0; i < shortTries; ++i)
        expected << line("writeReadTavi", QStringLiteral("Tavi write data is failed[cnt=%1]!").arg(2 - i));
    if (!answered)
        expected << line("onWriteReadTavi", "Serial write and read data is timeout");
    QCOMPARE(logLines("debugLog.txt"), expected);
    // A write cut short is no traffic.
    QStringList traffic;
    if (answered)
        traffic << trafficLine("Write", port->writes().last()) << trafficLine("Read ", boardAnswer(port->writes().last()));
    QCOMPARE(logLines("taviLog.txt"), traffic);
}

void TstSerialPortFaults::writeFailsInSecondFrame_data()
{
    QTest::addColumn<bool>("refused"); // the write itself fails, or the bytes never leave
    QTest::newRow("write refused") << true;
    QTest::newRow("written bytes never leave") << false;
}

void TstSerialPortFaults::writeFailsInSecondFrame()
{
    QFETCH(bool, refused);
    // Write call 1 was the handshake, 2 the first frame: from the second frame on nothing gets out.
    if (refused)
        port->writeResult = [](int call, const QByteArray& data) { return call >= 3 ? qint64(-1) : qint64(data.size()); };
    else
        port->writeWaitResult = [](int call) { return call < 3; };
    QVERIFY(!exchange(writeRegisters(200), 2, 100));

    // The first frame once, the second frame twice, and nothing after it.
    const QList<QByteArray> writes = port->writes();
    QCOMPARE(writes.size(), 1 + 1 + 2);
    QCOMPARE(simParseFrame(writes.at(1)).items.size(), 133);
    QCOMPARE(writes.at(2), writes.at(3));
    QCOMPARE(simParseFrame(writes.at(2)).items.size(), 67);
    QCOMPARE(port->openCalls(), 1 + 2);
    QVERIFY(port->isOpen());
    QVERIFY(worker->isConnected());
    QCOMPARE(changes->count(), 0);
    QCOMPARE(logLines("debugLog.txt"),
             (QStringList{line("writeReadTavi", "Tavi write data is failed[cnt=1]!"),
                          line("writeReadTavi", "Tavi write data is failed[cnt=0]!"),
                          line("onWriteReadTavi", "Serial write and read data is timeout")}));
}

void TstSerialPortFaults::portErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<bool>("hungUp");
    QTest::addColumn<bool>("lost");
    // Input cleared while bytes arrived: Qt reports a read error on a healthy port.
    QTest::newRow("lone read error, live port") << int(QSerialPort::ReadError) << 1 << false << false;
    // A vanished pseudo-terminal: read errors without end on a hung-up port.
    QTest::newRow("read error storm, hung up") << int(QSerialPort::ReadError) << 5 << true << true;
    // A read that would block is reported as a ResourceError: on a live port it is the same stale
    // readiness as the lone read error.
    QTest::newRow("resource error, live port") << int(QSerialPort::ResourceError) << 1 << false << false;
    QTest::newRow("resource error, hung up") << int(QSerialPort::ResourceError) << 1 << true << true;
    QTest::newRow("other error, hung up") << int(QSerialPort::TimeoutError) << 1 << true << false;
}

void TstSerialPortFaults::portErrors()
{
    QFETCH(int, error);
    QFETCH(int, repeats);
    QFETCH(bool, hungUp);
    QFETCH(bool, lost);
    port->setHungUp(hungUp);
    port->raiseOnNextRead(static_cast<QSerialPort::SerialPortError>(error), repeats);
    QCOMPARE(exchange(readRegisters(2), 3, 100), !lost);

    QCOMPARE(port->isOpen(), !lost);
    QCOMPARE(worker->isConnected(), !lost);
    // A lost port ends the tries at once: no reopen, no second write.
    QCOMPARE(port->writes().size(), 1 + 1);
    QCOMPARE(port->openCalls(), 1);
    if (!lost) {
        QCOMPARE(changes->count(), 0);
        QCOMPARE(logLines("debugLog.txt"), QStringList());
        return;
    }
    QCOMPARE(changes->count(), 1);
    QCOMPARE(changes->at(0).at(0).toBool(), false);
    QCOMPARE(changes->at(0).at(1).toInt(), 1);
    QCOMPARE(logLines("debugLog.txt"),
             (QStringList{line("onPortLost", QStringLiteral("Serial port is lost[COM:%1][error:%2]").arg(portPath).arg(error)),
                          line("writeReadTavi", "find tavi protocol data is timeout[cnt=2]!"),
                          line("onWriteReadTavi", "Serial write and read data is timeout")}));
}

QTEST_MAIN(TstSerialPortFaults)
#include "tst_serialportfaults.moc"
