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
    QTest::newRow("false start") << QByteArray("\xBB\x01\x00\x01\x00\x00", 6) + answer << answer;
    QTest::newRow("second of two") << answer + simEncodeFrame(2, {}) << answer;
    QTest::newRow("smallest outline") << QByteArray("\xBB\x07\x00\x01\x00\x55", 6)
                                      << QByteArray("\xBB\x07\x00\x01\x00\x55", 6);
    QTest::newRow("cut short") << answer.left(answer.size() - 1) << QByteArray();
    // A start byte in the noise whose length reaches past the answer holds the search: that try fails.
    QTest::newRow("noise claims more than follows") << QByteArray("\xBB\x00\x40\x00", 4) + answer << QByteArray();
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
