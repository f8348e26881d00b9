#include "simframe.h"
#include "taviframesearch.h"

#include <QtTest>

// The answer search as the serial link runs it: bytes arrive in pieces, the buffer is trimmed of
// passed-over bytes between reads, and the first complete outline is the answer.
class TstTaviFrameSearch : public QObject
{
    Q_OBJECT
private slots:
    void arrivingInPieces_data();
    void arrivingInPieces();
    void stopEndsTheSearch();
};

namespace {

// Feeds `stream` in pieces of `piece` bytes the way the serial worker does; the frame found, or empty.
QByteArray search(const QByteArray& stream, int piece)
{
    QByteArray buffer;
    int start = 0;
    for (int at = 0; at < stream.size(); at += piece) {
        buffer.append(stream.mid(at, piece));
        QByteArray frame;
        if (TaviFrameSearch::find(buffer, start, frame))
            return frame;
        buffer.remove(0, start);
        start = 0;
    }
    return QByteArray();
}

} // namespace

void TstTaviFrameSearch::arrivingInPieces_data()
{
    const QByteArray answer = simEncodeFrame(1, {SimItem{1, 0, QByteArray("\x02", 1)}, SimItem{9, 0, "\x1E"}});
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("frame alone") << answer << answer;
    QTest::newRow("noise around") << QByteArray("\x00\x13\x55zz", 5) + answer + "\xBB\x01" << answer;
    // A start byte whose outline closes on another byte than 0x55 is passed over.
    QTest::newRow("false start") << QByteArray("\xBB\x01\x00\x07xxxxxxxx", 12) + answer << answer;
    QTest::newRow("second of two") << answer + simEncodeFrame(2, {}) << answer;
    QTest::newRow("smallest frame") << simEncodeFrame(2, {}) << simEncodeFrame(2, {});
    QTest::newRow("cut short") << answer.left(answer.size() - 1) << QByteArray();
    // Start bytes whose cmd byte or length cannot be a board frame are noise, however far their
    // length reaches: the answer behind them is found at once.
    QTest::newRow("false start, no command") << QByteArray("\xBB\x0D\xFF\xFF", 4) + answer << answer;
    QTest::newRow("noise claims more than follows") << QByteArray("\xBB\x00\x40\x00", 4) + answer << answer;
    QTest::newRow("length without room for the CRC")
        << QByteArray("\xBB\x01\x00\x01\x00\x55", 6) + answer << answer;
    QTest::newRow("length cuts an item header") << QByteArray("\xBB\x02\x00\x05", 4) + answer << answer;
    // A start byte that can begin a board frame is waited for: a sound header in the noise that
    // claims more than follows still holds the search, and that try fails.
    QTest::newRow("sound header claims more than follows")
        << QByteArray("\xBB\x02\x40\x00", 4) + answer << QByteArray();
}

void TstTaviFrameSearch::arrivingInPieces()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, expected);
    for (int piece : {1, 2, 3, 7, stream.size()})
        QCOMPARE(search(stream, piece), expected);
}

void TstTaviFrameSearch::stopEndsTheSearch()
{
    const QByteArray answer = simEncodeFrame(1, {SimItem{1, 0, "\x01"}});
    const QByteArray stream = QByteArray(10, 'x') + answer;
    int asked = 0;
    int start = 0;
    QByteArray frame;
    QVERIFY(!TaviFrameSearch::find(stream, start, frame, [&] { return ++asked == 4; }));
    QCOMPARE(asked, 4);
    QCOMPARE(start, 4); // asked after each byte passed over
    QVERIFY(frame.isEmpty());
    QVERIFY(TaviFrameSearch::find(stream, start, frame, [] { return false; }));
    QCOMPARE(frame, answer);
}

QTEST_APPLESS_MAIN(TstTaviFrameSearch)
#include "tst_taviframesearch.moc"
