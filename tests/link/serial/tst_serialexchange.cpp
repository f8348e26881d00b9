// The board link against a simulated board on a pseudo-terminal: handshake, exchanges, retries
// and faults, with automatic connection off.
#include "boardsimulator.h"
#include "serialmanager.h"
#include "simframe.h"
#include "testappfolder.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

TaviPacket readRegisters(const QVector<int>& addresses)
{
    TaviPacket p;
    p.setCmd(1);
    for (int a : addresses)
        p.addItem(0x1000 | a);
    return p;
}

TaviPacket writeRegisters(int count)
{
    TaviPacket p;
    p.setCmd(2);
    for (int i = 0; i < count; ++i)
        p.addItem(0x1000 + (i & 0xFF), static_cast<uint>((i * 7) & 0xFF), 0);
    return p;
}

} // namespace

class TstSerialExchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noScanWithoutStoredFlag();
    void handshake_data();
    void handshake();
    void menuEntryTogglesTheLink();
    void exchangeReadsAndWritesTheBoard();
    void answerFoundDespiteNoiseAndSplits_data();
    void answerFoundDespiteNoiseAndSplits();
    void twoFrameRequestCollectsBothAnswers();
    void unansweredFrameIsTriedCountTimesWithReopen();
    void answerOnSecondTrySucceeds();
    void brokenAnswersFail_data();
    void brokenAnswersFail();
    void secondFrameUnansweredFailsAndStops();
    void lateAnswerIsNotTakenForNextRequest();
    void strayBytesBetweenRequestsKeepTheLink();
    void falseFrameStartIsNoise();
    void unaskedBytesWhileIdleAreBounded();
    void itemsHelpersReportReplies();
    void emptyRequestSendsNothing();
    void refusedWhenNotConnected();
    void secondBlockingCallIsRefused();
    void stopTaviEndsTheExchange();
    void sequence_data();
    void sequence();
    void stoppedSequenceSendsNoFurtherStep_data();
    void stoppedSequenceSendsNoFurtherStep();
    void requestTakenOncePerExchangeAndStep();
    void failedReopenDisconnects();
    void vanishedPortIsReportedOnce();
    void vanishingDuringExchangeEndsTheTries();

private:
    bool connectBoard();
    // Steps that accept any answer, reading registers 1, 2, ...
    static QVector<TaviStep> readSteps(int count);
    QStringList logLines(const QString& file) const;
    // The board log's lines without their time stamp, the source line number shown as '#'.
    QStringList trafficLines() const;
    QString trafficLine(const QString& direction, const QByteArray& frame) const;
    int countLines(const QString& file, const QString& text) const;

    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<BoardSimulator> sim;
    QString port;
    SerialManager* link = nullptr;
};

void TstSerialExchange::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabase());
    QVERIFY(folder->enableFileLog("admin", "161803"));
    QDir().mkpath(folder->filePath("ports"));
    // Lock files are named after the last path part: keep it unique across parallel test runs.
    port = folder->filePath(QStringLiteral("ports/zxboard-%1").arg(QCoreApplication::applicationPid()));
    qputenv("ZAVIX_SERIAL_PORTS", port.toLocal8Bit());
    link = SerialManager::instance();
}

void TstSerialExchange::cleanupTestCase()
{
    QVERIFY(link->shutdown(5000));
    sim.reset();
}

void TstSerialExchange::init()
{
    QFile::remove(folder->filePath("log/debugLog.txt"));
    QFile::remove(folder->filePath("log/taviLog.txt"));
    sim = std::make_unique<BoardSimulator>(port);
    QVERIFY(sim->isValid());
}

void TstSerialExchange::cleanup()
{
    if (link->isConnected()) {
        QSignalSpy changed(link, &SerialManager::connectChanged);
        link->disconnectPort();
        QTRY_VERIFY(!link->isConnected());
        QTRY_COMPARE(changed.count(), 1);
    }
    sim.reset();
}

bool TstSerialExchange::connectBoard()
{
    return link->manualConnect(port) && link->isConnected(port);
}

QVector<TaviStep> TstSerialExchange::readSteps(int count)
{
    QVector<TaviStep> steps;
    for (int address = 1; address <= count; ++address)
        steps.append(TaviStep{readRegisters({address}), [](const TaviPacket&) { return true; }});
    return steps;
}

QStringList TstSerialExchange::logLines(const QString& file) const
{
    return QString::fromUtf8(folder->readFile("log/" + file)).split('\n', Qt::SkipEmptyParts);
}

QStringList TstSerialExchange::trafficLines() const
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\[Qt\\]\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\\[Line:\\d+\\] "));
    QStringList out;
    for (const QString& text : logLines("taviLog.txt")) {
        const QRegularExpressionMatch m = stamp.match(text);
        out.append(m.hasMatch() ? QStringLiteral("[Line:#] ") + text.mid(m.capturedLength()) : text);
    }
    return out;
}

QString TstSerialExchange::trafficLine(const QString& direction, const QByteArray& frame) const
{
    return QStringLiteral("[Line:#] SerialWorker::writeReadTavi() [%1] %2 Data[Len:%3]: %4")
        .arg(port, direction)
        .arg(frame.size())
        .arg(QString::fromLatin1(frame.toHex()));
}

int TstSerialExchange::countLines(const QString& file, const QString& text) const
{
    int n = 0;
    for (const QString& line : logLines(file))
        n += line.contains(text) ? 1 : 0;
    return n;
}

void TstSerialExchange::noScanWithoutStoredFlag()
{
    // The fixture database has no config_flag_0001 row: the worker never tries the port by itself.
    QTest::qWait(1500);
    QVERIFY(!link->isConnected());
    QCOMPARE(sim->frameCount(), 0);
    QCOMPARE(sim->slaveOpenCount(), 0);
}

void TstSerialExchange::handshake_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("handshakeReply");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("reported");

    QTest::newRow("state 1, mask 0x1e") << 1 << 0x1E << 0 << true << 0x1E;
    QTest::newRow("state 2, no mask item") << 2 << -1 << 0 << true << 1;
    QTest::newRow("state 3, mask 0") << 3 << 0 << 0 << true << 1;
    QTest::newRow("state 1, mask 0x02") << 1 << 0x02 << 0 << true << 0x02;
    QTest::newRow("state 0") << 0 << 0x1E << 0 << false << 1;
    QTest::newRow("state 4") << 4 << 0x1E << 0 << false << 1;
    QTest::newRow("state 1, reply 1") << 1 << 0x1E << 1 << false << 1;
}

void TstSerialExchange::handshake()
{
    QFETCH(int, state);
    QFETCH(int, mask);
    QFETCH(int, handshakeReply);
    QFETCH(bool, ready);
    QFETCH(int, reported);

    sim->setBoardState(state);
    sim->setCapabilities(mask);
    sim->setReplyCode(1, handshakeReply);
    QSignalSpy changed(link, &SerialManager::connectChanged);
    QCOMPARE(link->manualConnect(port), ready);
    QCOMPARE(link->isConnected(), ready);
    QCOMPARE(link->portName(), port);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), ready);
    QCOMPARE(changed.at(0).at(1).toInt(), reported);

    // The request on the wire is the handshake frame, once.
    QCOMPARE(sim->frameCount(), 1);
    QCOMPARE(sim->frames().at(0).raw.toHex(), QByteArray("bb01000c00050001ff00050009ff719655"));
    if (!ready) {
        // The port is closed again: the simulator saw the program's last close.
        QTRY_COMPARE(sim->slaveCloseCount(), sim->slaveOpenCount());
        // A board that answered but is not ready is not a handshake failure.
        QCOMPARE(countLines("debugLog.txt", "Write and read is timeout"), 0);
    }
}

void TstSerialExchange::menuEntryTogglesTheLink()
{
    QVERIFY(connectBoard());
    QSignalSpy changed(link, &SerialManager::connectChanged);
    QVERIFY(link->manualConnect(port)); // the connected port's entry: disconnect
    QTRY_VERIFY(!link->isConnected());
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QCOMPARE(link->portName(), port); // kept after the disconnect
    QVERIFY(connectBoard());
    QCOMPARE(sim->frameCount(), 2);

    // A silent port: the manual handshake fails and is logged.
    sim->setFault(BoardSimulator::Fault::Silence);
    link->disconnectPort();
    QTRY_VERIFY(!link->isConnected());
    QVERIFY(!link->manualConnect(port));
    QCOMPARE(countLines("debugLog.txt", QStringLiteral("Write and read is timeout [COM:%1]").arg(port)), 1);
}

void TstSerialExchange::exchangeReadsAndWritesTheBoard()
{
    QVERIFY(connectBoard());
    TaviPacket response;
    QVERIFY(link->writeReadTavi(writeRegisters(3), response, 3, 2000));
    QCOMPARE(sim->registerValue(1), 7);
    QCOMPARE(sim->registerValue(2), 14);
    QCOMPARE(response.resultCode(), 0);

    QVERIFY(link->writeReadTavi(readRegisters({2, 1}), response, 3, 2000));
    QCOMPARE(response.cmd(), 1);
    QCOMPARE(response.items().size(), 2);
    QCOMPARE(response.items().at(0).oid, 0x1002);
    QCOMPARE(response.items().at(0).value(), 14u);
    QCOMPARE(response.items().at(1).value(), 7u);

    // The traffic lines of the board log, whole.
    const QStringList tavi = trafficLines();
    QCOMPARE(tavi.size(), 2 * 3); // handshake, write, read: one write and one read line each
    const QByteArray answer = simEncodeFrame(1, {SimItem{0x1002, 0, QByteArray("\x0e")},
                                                 SimItem{0x1001, 0, QByteArray("\x07")}});
    QCOMPARE(tavi.at(4), trafficLine("Write", sim->frames().at(2).raw));
    QCOMPARE(tavi.at(5), trafficLine("Read ", answer));
}

void TstSerialExchange::answerFoundDespiteNoiseAndSplits_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("pieces");

    QTest::newRow("noise before") << QByteArray::fromHex("0011223344") << QByteArray() << 1;
    QTest::newRow("noise after") << QByteArray() << QByteArray::fromHex("bb0102") << 1;
    // A start byte inside the noise whose length field (2) points at a byte other than the end byte.
    QTest::newRow("false start in noise")
        << QByteArray::fromHex("00bb01000212345678") << QByteArray::fromHex("ff") << 1;
    QTest::newRow("split in four") << QByteArray() << QByteArray() << 4;
    QTest::newRow("noise and split") << QByteArray::fromHex("5555aa") << QByteArray::fromHex("55bb") << 3;
}

void TstSerialExchange::answerFoundDespiteNoiseAndSplits()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, pieces);

    QVERIFY(connectBoard());
    sim->setRegister(0x33, 0xA5);
    sim->setNoise(before, after);
    sim->setSplit(pieces, 40);
    TaviPacket response;
    QVERIFY(link->writeReadTavi(readRegisters({0x33}), response, 1, 2000));
    QCOMPARE(response.items().size(), 1);
    QCOMPARE(response.items().at(0).value(), 0xA5u);
    QCOMPARE(sim->frameCount(), 2);
}

void TstSerialExchange::twoFrameRequestCollectsBothAnswers()
{
    QVERIFY(connectBoard());
    TaviPacket response;
    QVERIFY(link->writeReadTavi(writeRegisters(200), response, 3, 2000));
    const QVector<SimFrame> frames = sim->frames();
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.at(1).items.size(), 133);
    QCOMPARE(frames.at(2).items.size(), 67);
    QCOMPARE(response.items().size(), 200);
    QCOMPARE(response.items().at(199).oid, 0x1000 + 199);
}

void TstSerialExchange::unansweredFrameIsTriedCountTimesWithReopen()
{
    QVERIFY(connectBoard());
    sim->setFault(BoardSimulator::Fault::Silence);
    const int opens = sim->slaveOpenCount();
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 3, 150));
    QCOMPARE(sim->frameCount(), 1 + 3);
    // Closed and reopened after every failed try, the last one included.
    QTRY_COMPARE(sim->slaveOpenCount(), opens + 3);
    QVERIFY(link->isConnected());
    for (int left = 2; left >= 0; --left)
        QCOMPARE(countLines("debugLog.txt",
                            QStringLiteral("find tavi protocol data is timeout[cnt=%1]!").arg(left)),
                 1);
    QCOMPARE(
        countLines("debugLog.txt", "SerialWorker::onWriteReadTavi() Serial write and read data is timeout"),
        1);

    // The link still works once the board answers again.
    sim->setFault(BoardSimulator::Fault::None);
    QVERIFY(link->writeReadTavi(readRegisters({1}), response, 1, 2000));
}

void TstSerialExchange::answerOnSecondTrySucceeds()
{
    QVERIFY(connectBoard());
    sim->setAnswerOnTry(2);
    TaviPacket response;
    QVERIFY(link->writeReadTavi(readRegisters({5}), response, 3, 600));
    QCOMPARE(sim->frameCount(), 1 + 2);
    QCOMPARE(response.items().size(), 1);
    QCOMPARE(countLines("debugLog.txt", "[cnt=2]"), 1);
}

void TstSerialExchange::brokenAnswersFail_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("logged");
    QTest::newRow("bad crc") << int(BoardSimulator::Fault::BadCrc) << "Tavi decode data is failed[cnt=0]!";
    QTest::newRow("wrong tail") << int(BoardSimulator::Fault::WrongTail)
                                << "find tavi protocol data is timeout[cnt=0]!";
    // Sound frames that answer something else: their result codes are not this request's.
    QTest::newRow("other oids") << int(BoardSimulator::Fault::OtherOids)
                                << "Tavi answer does not match the request[cnt=0]!";
    QTest::newRow("no items") << int(BoardSimulator::Fault::NoItems)
                              << "Tavi answer does not match the request[cnt=0]!";
}

void TstSerialExchange::brokenAnswersFail()
{
    QFETCH(int, fault);
    QFETCH(QString, logged);
    QVERIFY(connectBoard());
    sim->setFault(static_cast<BoardSimulator::Fault>(fault));
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({5}), response, 2, 150));
    QCOMPARE(sim->frameCount(), 1 + 2);
    QCOMPARE(countLines("debugLog.txt", logged), 1);
    // Each try sent the request as it is.
    TaviPacket request = readRegisters({5});
    QByteArray frame;
    QVERIFY(request.encodeFrame(frame));
    QCOMPARE(sim->frames().at(1).raw, frame);
    QCOMPARE(sim->frames().at(2).raw, frame);
}

void TstSerialExchange::falseFrameStartIsNoise()
{
    QVERIFY(connectBoard());
    sim->setRegister(1, 0x11);
    // A start byte whose cmd and length cannot be a board frame's, ahead of every answer.
    sim->setNoise(QByteArray::fromHex("bb0dffff"), QByteArray());
    TaviPacket response;
    QVERIFY(link->writeReadTavi(readRegisters({1}), response, 1, 2000));
    QCOMPARE(response.items().size(), 1);
    QCOMPARE(response.items().at(0).value(), 0x11u);
    QCOMPARE(countLines("debugLog.txt", "timeout"), 0);
}

void TstSerialExchange::unaskedBytesWhileIdleAreBounded()
{
    QVERIFY(connectBoard());
    // Offered far faster than any board line: a port that took in everything would hold megabytes.
    sim->setStrayBytes(QByteArray(16384, '\0'), 2);
    QTRY_VERIFY(sim->strayBytesSent() > 0);
    QTest::qWait(1500);
    const qint64 taken = sim->strayBytesSent();
    // One answer's worth in the port, plus what the terminal itself buffers.
    QVERIFY2(taken < 1024 * 1024, qPrintable(QString::number(taken)));
    sim->setStrayBytes(QByteArray(), 0);
    sim->setRegister(3, 0x33);
    TaviPacket response;
    QVERIFY(link->writeReadTavi(readRegisters({3}), response, 1, 2000));
    QCOMPARE(response.items().at(0).value(), 0x33u);
    QVERIFY(link->isConnected());
}

void TstSerialExchange::secondFrameUnansweredFailsAndStops()
{
    QVERIFY(connectBoard());
    // Frame 0 was the handshake; the second frame of this request (frame 2) and later go unanswered.
    sim->setSilentFrom(2);
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(writeRegisters(300), response, 2, 400));
    // The first frame once, the second frame twice, and no third frame after it.
    const QVector<SimFrame> frames = sim->frames();
    QCOMPARE(frames.size(), 1 + 1 + 2);
    QCOMPARE(frames.at(2).raw, frames.at(3).raw);
    QCOMPARE(frames.at(2).items.first().oid, 0x1000 + 133 % 256);
}

void TstSerialExchange::lateAnswerIsNotTakenForNextRequest()
{
    QVERIFY(connectBoard());
    sim->setRegister(1, 0x11);
    sim->setRegister(2, 0x22);
    sim->setAnswerDelay(600);
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 1, 100));
    // The late answer to the first request lands in the port before the next request is written.
    QTRY_COMPARE(sim->answerCount(), 2);
    sim->setAnswerDelay(0);
    QVERIFY(link->writeReadTavi(readRegisters({2}), response, 1, 2000));
    QCOMPARE(response.items().size(), 1);
    QCOMPARE(response.items().at(0).oid, 0x1002);
    QCOMPARE(response.items().at(0).value(), 0x22u);
}

void TstSerialExchange::strayBytesBetweenRequestsKeepTheLink()
{
    // Bytes that arrive while the link is idle may be cleared away by the next request before Qt
    // reads them; the read error Qt reports for that is no loss of the port.
    QVERIFY(connectBoard());
    sim->setStrayBytes(QByteArray::fromHex("00"), 1);
    QSignalSpy changed(link, &SerialManager::connectChanged);
    for (int i = 0; i < 60; ++i) {
        TaviPacket response;
        QVERIFY2(link->writeReadTavi(readRegisters({i}), response, 1, 2000), qPrintable(QString::number(i)));
        QCOMPARE(response.items().at(0).oid, 0x1000 + i);
        if (i % 3 == 0)
            QTest::qWait(2);
    }
    QVERIFY(link->isConnected());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(countLines("debugLog.txt", "Serial port is lost"), 0);
}

void TstSerialExchange::itemsHelpersReportReplies()
{
    QVERIFY(connectBoard());
    TaviItemList items;
    items.addItem(0x1010, 0x5A, 0);
    items.addItem(0x000C, 3, 0);
    QVERIFY(link->setItems(items));
    QCOMPARE(sim->registerValue(0x10), 0x5A);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).reply, 0);

    sim->setReplyCode(0x000C, 3);
    sim->setItemData(0x0010, QByteArray::fromHex("c8c9ca"));
    TaviItemList query;
    query.addItem(0x1010);
    query.addItem(0x000C);
    query.addItem(0x0010);
    QVERIFY(!link->getItems(query));
    // Replaced by the response all the same.
    QCOMPARE(query.size(), 3);
    QCOMPARE(query.at(0).value(), 0x5Au);
    QCOMPARE(query.at(1).reply, 3);
    QCOMPARE(query.at(1).value(), 3u);
    QCOMPARE(query.itemData(0x0010).toHex(), QByteArray("c8c9ca"));
    QCOMPARE(query.at(2).len, 3);
}

void TstSerialExchange::emptyRequestSendsNothing()
{
    QVERIFY(connectBoard());
    TaviPacket empty;
    empty.setCmd(2);
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(empty, response, 3, 100));
    QCOMPARE(sim->frameCount(), 1);
    QCOMPARE(
        countLines("debugLog.txt", "SerialWorker::onWriteReadTavi() Serial write and read data is timeout"),
        1);
}

void TstSerialExchange::refusedWhenNotConnected()
{
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 3, 100));
    QCOMPARE(sim->frameCount(), 0);
    QCOMPARE(countLines("debugLog.txt", "SerialManager::writeReadTavi() Serial port is not connect device!"),
             1);
}

void TstSerialExchange::secondBlockingCallIsRefused()
{
    QVERIFY(connectBoard());
    sim->setAnswerDelay(200);
    bool nested = true;
    QTimer::singleShot(50, this, [&] {
        TaviPacket other;
        nested = link->writeReadTavi(readRegisters({9}), other, 1, 500);
    });
    TaviPacket response;
    QVERIFY(link->writeReadTavi(readRegisters({3}), response, 1, 2000));
    QVERIFY(!nested);
    QCOMPARE(response.items().at(0).oid, 0x1003);
    QCOMPARE(sim->frameCount(), 2);
    QCOMPARE(countLines("debugLog.txt", "request is refused"), 1);
}

void TstSerialExchange::stopTaviEndsTheExchange()
{
    QVERIFY(connectBoard());
    sim->setFault(BoardSimulator::Fault::Silence);
    QTimer::singleShot(100, this, [&] { QVERIFY(link->stopTavi()); });
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 3, 3000));
    // Given up during the first try: no retries followed.
    QCOMPARE(sim->frameCount(), 1 + 1);
}

// Three register writes in one hand-over: each goes out only once the one before was answered
// and its step accepted the answer (its reply 0). The test hook hears of every step taken up.
void TstSerialExchange::sequence_data()
{
    QTest::addColumn<int>("refusedOid");    // the register whose write the board refuses, 0: none
    QTest::addColumn<bool>("silentSecond"); // the second write goes unanswered
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("accepted");
    QTest::newRow("all accepted") << 0 << false << 3 << 3 << 3;
    QTest::newRow("first refused") << 0x1001 << false << 1 << 1 << 0;
    QTest::newRow("second refused") << 0x1002 << false << 2 << 2 << 1;
    QTest::newRow("last refused") << 0x1003 << false << 3 << 3 << 2;
    QTest::newRow("second unanswered") << 0 << true << 2 << 1 << 1;
}

void TstSerialExchange::sequence()
{
    QFETCH(int, refusedOid);
    QFETCH(bool, silentSecond);
    QFETCH(int, sent);
    QFETCH(int, answered);
    QFETCH(int, accepted);
    QVERIFY(connectBoard());
    if (refusedOid != 0)
        sim->setReplyCode(refusedOid, 1);
    if (silentSecond)
        sim->setSilentFrom(2); // frame 0 was the handshake
    const auto okReplies = [](const TaviPacket& answer) {
        const TaviItemList items = answer.items();
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).reply != 0)
                return false;
        return true;
    };
    QVector<TaviStep> steps;
    for (int address = 1; address <= 3; ++address) {
        TaviPacket write;
        write.setCmd(2);
        write.addItem(0x1000 | address, uint(0x40 + address), 0);
        steps.append(TaviStep{write, okReplies});
    }
    // Queued into this thread: the hook is emitted in the link's.
    QObject context;
    int taken = 0;
    connect(link, &SerialManager::requestTaken, &context, [&] { ++taken; });
    QVector<TaviPacket> answers;
    QCOMPARE(link->writeReadTaviEach(steps, answers, 1, 300), accepted);
    QVERIFY(!link->isBusy());

    const QVector<SimFrame> frames = sim->frames();
    QCOMPARE(frames.size(), 1 + sent);
    for (int i = 0; i < sent; ++i)
        QCOMPARE(frames.at(1 + i).items.first().oid, 0x1001 + i);
    QCOMPARE(taken, sent);
    QCOMPARE(answers.size(), answered);
    for (int i = 0; i < answered; ++i) {
        QCOMPARE(answers.at(i).cmd(), 2);
        QCOMPARE(answers.at(i).items().at(0).oid, 0x1001 + i);
    }
    if (refusedOid != 0)
        QCOMPARE(answers.last().items().at(0).reply, 1);
    // A failed step is logged under the sequence's slot.
    QCOMPARE(countLines("debugLog.txt",
                        "SerialWorker::onWriteReadTaviEach() Serial write and read data is timeout"),
             silentSecond ? 1 : 0);
    QCOMPARE(countLines("debugLog.txt", "SerialWorker::onWriteReadTavi()"), 0);
    // The link serves single requests as before.
    sim->setSilentFrom(-1);
    TaviPacket response;
    QVERIFY(link->writeReadTavi(readRegisters({1}), response, 3, 2000));
    QCOMPARE(response.items().at(0).oid, 0x1001);
}

// The run's stop is checked between steps: a token stopped before the call still lets the first
// step out, one stopped while the first step waits for its answer lets that step finish; no
// other step goes out after it, and the next sequence, with a token of its own, sends them all.
void TstSerialExchange::stoppedSequenceSendsNoFurtherStep_data()
{
    QTest::addColumn<bool>("stopBefore");
    QTest::addColumn<bool>("stopWhenTaken");
    QTest::addColumn<int>("sent");
    QTest::newRow("not stopped") << false << false << 3;
    QTest::newRow("stopped before the call") << true << false << 1;
    QTest::newRow("stopped while the first step waits") << false << true << 1;
}

void TstSerialExchange::stoppedSequenceSendsNoFurtherStep()
{
    QFETCH(bool, stopBefore);
    QFETCH(bool, stopWhenTaken);
    QFETCH(int, sent);
    QVERIFY(connectBoard());
    // Long enough for the hook to reach this thread before the first answer.
    sim->setAnswerDelay(200);
    const StopToken stop;
    if (stopBefore)
        stop.stop();
    QObject context;
    bool stoppedWhileWaiting = false;
    if (stopWhenTaken)
        connect(link, &SerialManager::requestTaken, &context, [&] {
            stoppedWhileWaiting = link->isBusy();
            stop.stop();
        });
    QVector<TaviPacket> answers;
    QCOMPARE(link->writeReadTaviEach(readSteps(3), answers, 3, 2000, stop), sent);
    QCOMPARE(stoppedWhileWaiting, stopWhenTaken);
    QCOMPARE(answers.size(), sent);
    const QVector<SimFrame> frames = sim->frames();
    QCOMPARE(frames.size(), 1 + sent);
    for (int i = 0; i < sent; ++i) {
        QCOMPARE(frames.at(1 + i).items.first().oid, 0x1001 + i);
        QCOMPARE(answers.at(i).items().at(0).oid, 0x1001 + i);
    }
    // A stop is no failure: nothing is logged.
    QCOMPARE(logLines("debugLog.txt"), QStringList());
    sim->setAnswerDelay(0);
    QCOMPARE(link->writeReadTaviEach(readSteps(3), answers, 3, 2000), 3);
    QCOMPARE(sim->frameCount(), 1 + sent + 3);
}

// The test hook: once per single exchange and once per step of a sequence, emitted in the link's
// thread and heard in this one before the request has returned. A refused request is no request.
void TstSerialExchange::requestTakenOncePerExchangeAndStep()
{
    QObject context;
    int taken = 0;
    connect(link, &SerialManager::requestTaken, &context, [&] { ++taken; });
    std::atomic<QThread*> emittedIn{nullptr};
    connect(
        link, &SerialManager::requestTaken, &context, [&] { emittedIn.store(QThread::currentThread()); },
        Qt::DirectConnection);
    TaviPacket response;
    QVector<TaviPacket> answers;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 1, 300));
    QCOMPARE(link->writeReadTaviEach(readSteps(2), answers, 1, 300), 0);
    QCOMPARE(taken, 0);

    QVERIFY(connectBoard());
    QCOMPARE(taken, 0); // the handshake is not one
    QVERIFY(link->writeReadTavi(readRegisters({1}), response, 1, 300));
    QCOMPARE(taken, 1);
    QVERIFY(emittedIn.load() != nullptr);
    QVERIFY(emittedIn.load() != QThread::currentThread());
    QCOMPARE(link->writeReadTaviEach(readSteps(3), answers, 1, 300), 3);
    QCOMPARE(taken, 1 + 3);
    // A sequence of one step is the single exchange.
    QCOMPARE(link->writeReadTaviEach(readSteps(1), answers, 1, 300), 1);
    QCOMPARE(taken, 1 + 3 + 1);
    QCOMPARE(sim->frameCount(), 1 + 1 + 3 + 1);
}

void TstSerialExchange::failedReopenDisconnects()
{
    QVERIFY(connectBoard());
    sim->setFault(BoardSimulator::Fault::Silence);
    QSignalSpy changed(link, &SerialManager::connectChanged);
    // While the first try waits, the port's name comes to point at something that is no terminal:
    // still listed, but the reopen after the failed try cannot succeed.
    QTimer::singleShot(100, this, [&] {
        QVERIFY(QFile::remove(port));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), port));
    });
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 3, 300));
    QCOMPARE(sim->frameCount(), 1 + 1);
    QCOMPARE(countLines("debugLog.txt", QStringLiteral("Serial open Com[%1] failed try again.").arg(port)),
             1);
    // Never "connected" on a closed port.
    QVERIFY(!link->isConnected());
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QCOMPARE(changed.at(0).at(1).toInt(), 1);
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 1, 100));
    QCOMPARE(countLines("debugLog.txt", "Serial port is not connect device!"), 1);
}

void TstSerialExchange::vanishedPortIsReportedOnce()
{
    QVERIFY(connectBoard());
    QSignalSpy changed(link, &SerialManager::connectChanged);
    sim->vanish();
    QTRY_VERIFY_WITH_TIMEOUT(!link->isConnected(), 3000);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QCOMPARE(changed.at(0).at(1).toInt(), 1);
    // Quiet afterwards: no second report and no storm of fault lines.
    QTest::qWait(1500);
    QCOMPARE(changed.count(), 1);
    // Either the read fault or, on a loaded machine, the presence check closes the port first;
    // whichever does, the loss is logged at most once and nothing storms.
    QVERIFY(countLines("debugLog.txt", "Serial port is lost") <= 1);
    QVERIFY(logLines("debugLog.txt").size() <= 3);
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 1, 100));
}

void TstSerialExchange::vanishingDuringExchangeEndsTheTries()
{
    QVERIFY(connectBoard());
    sim->setFault(BoardSimulator::Fault::Silence);
    QSignalSpy changed(link, &SerialManager::connectChanged);
    QTimer::singleShot(100, this, [&] { sim->vanish(); });
    TaviPacket response;
    QVERIFY(!link->writeReadTavi(readRegisters({1}), response, 3, 400));
    QVERIFY(!link->isConnected());
    QCOMPARE(sim->frameCount(), 1 + 1);
    QCOMPARE(countLines("debugLog.txt", QStringLiteral("Serial Port name is loss[%1]").arg(port)), 1);
    QTRY_COMPARE(changed.count(), 1);
    QTest::qWait(1200);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
}

QTEST_MAIN(TstSerialExchange)
#include "tst_serialexchange.moc"
