/*
 * Checks the helpers from utils.h and three classes. crc16 is tested against published values and
 * against a bitwise reference built here, gcd with signed arguments, and bit reversal per byte.
 * The tests also cover the fixed-size ByteRingBuffer, BoundedFileReader's size limit and
 * TaskThread's repeating tasked signal. The CRC tests also fix how the running value chains across
 * calls and in which byte order the checksum is appended.
 */
#include "boundedfilereader.h"
#include "byteringbuffer.h"
#include "taskthread.h"
#include "utils.h"

#include <QRandomGenerator>
#include <QtTest>

#include <climits>

namespace {

// Mirrors all 16 bits: bit i moves to bit 15 - i, so 0x0001 becomes 0x8000.
quint16 reverse16(quint16 v)
{
    quint16 r = 0;
    for (int i = 0; i < 16; ++i) {
        if (v & (1u << i))
            r |= quint16(1u << (15 - i));
    }
    return r;
}

// The same checksum worked the other way round: the plain MSB-first CRC with polynomial 0x1021 over
// bit-mirrored bytes, with a mirrored start value, gives the mirrored reflected checksum.
quint16 referenceCrc(const QByteArray& data, quint16 start)
{
    // The start value is mirrored as well, since the reference works in the opposite bit order.
    quint16 crc = reverse16(start);
    for (char c : data) {
        quint8 b = 0;
        for (int i = 0; i < 8; ++i) {
            if (quint8(c) & (1u << i))
                b |= quint8(1u << (7 - i));
        }
        // The mirrored byte enters the top of the register, as in an MSB-first CRC.
        crc ^= quint16(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    // Mirroring the register back gives the result in the bit order that crc16 returns.
    return reverse16(crc);
}

} // namespace

class TstUtils : public QObject
{
    Q_OBJECT

private slots:
    void crcValues_data();
    void crcValues();
    void crcMatchesIndependentReference();
    void crcContinuesOverChainedCalls();
    void crcAppendedLittleEndianGivesZero();
    void gcdValues_data();
    void gcdValues();
    void reverseBits8Values_data();
    void reverseBits8Values();
    void reverseBitsPerByteValues_data();
    void reverseBitsPerByteValues();

    void ringOverflowDropsOldest();
    void ringTakeOnEmpty();
    void ringPeekAndReadAll();
    void ringClear();
    void ringCapacityBelowOne();

    void boundedRead_data();
    void boundedRead();
    void boundedReadOfEndlessDevice();

    void taskThreadTicksUntilQuit();
    void taskThreadDestroyedWhileSleeping();
};

void TstUtils::boundedRead_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("whole");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("one below") << 9 << true;
    // The limit is inclusive. 10 bytes with a limit of 10 are read whole, while 11 bytes fail and
    // leave the output empty.
    QTest::newRow("at the limit") << 10 << true;
    QTest::newRow("one above") << 11 << false;
}

void TstUtils::boundedRead()
{
    QFETCH(int, size);
    QFETCH(bool, whole);
    QTemporaryFile file;
    QVERIFY(file.open());
    const QByteArray content(size, 'x');
    QCOMPARE(file.write(content), qint64(size));
    QVERIFY(file.seek(0));
    // The output starts non-empty, so the test sees readAll replace it on success and empty it on
    // refusal.
    QByteArray data("stale");
    QCOMPARE(BoundedFileReader::readAll(file, data, 10), whole);
    QCOMPARE(data, whole ? content : QByteArray());
}

// A device without a size (a pick of /dev/zero) is read no further than one byte past the limit.
void TstUtils::boundedReadOfEndlessDevice()
{
    QFile zero(QStringLiteral("/dev/zero"));
    if (!zero.open(QIODevice::ReadOnly))
        QSKIP("no /dev/zero");
    QByteArray data;
    QVERIFY(!BoundedFileReader::readAll(zero, data, 1000));
    QVERIFY(data.isEmpty());
    QCOMPARE(BoundedFileReader::limitText(), QStringLiteral("4 MB"));
}

void TstUtils::crcValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");

    // Published CRC-16/MCRF4XX check value.
    QTest::newRow("check 123456789") << QByteArray("123456789") << 9 << 0xFFFF << 0x6F91;
    QTest::newRow("abc") << QByteArray("abc") << 3 << 0xFFFF << 0x61DA;
    // Bytes with the top bit set; a sign-extended char gives other values.
    QTest::newRow("0x80") << QByteArray("\x80", 1) << 1 << 0xFFFF << 0x8B8F;
    QTest::newRow("high bytes") << QByteArray("\xff\xfe\x80\x00\xa5", 5) << 5 << 0xFFFF << 0xE2F0;
    QTest::newRow("empty") << QByteArray() << 0 << 0xFFFF << 0xFFFF;
    // A length of zero or less reads nothing and returns the start value unchanged. For example,
    // length 0 with start 0x1234 gives 0x1234.
    QTest::newRow("length 0 other start") << QByteArray("abc") << 0 << 0x1234 << 0x1234;
    QTest::newRow("negative length") << QByteArray("abc") << -5 << 0xABCD << 0xABCD;
    // Only the first length bytes count, so "abcdef" with length 3 gives the same value as "abc".
    QTest::newRow("length limits the data") << QByteArray("abcdef") << 3 << 0xFFFF << 0x61DA;
}

void TstUtils::crcValues()
{
    QFETCH(QByteArray, data);
    QFETCH(int, length);
    QFETCH(int, start);
    QFETCH(int, expected);
    QCOMPARE(crc16(data.constData(), length, quint16(start)), expected);
}

void TstUtils::crcMatchesIndependentReference()
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    // All 256 byte values in order, so every possible byte passes through crc16 at least once.
    QCOMPARE(crc16(all.constData(), all.size(), 0xFFFF), int(referenceCrc(all, 0xFFFF)));

    // A fixed seed keeps the 50 random cases the same on every run. Lengths run from 1 to 899, and
    // start values cover the full 16 bits.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 50; ++round) {
        QByteArray data(int(random.bounded(1, 900)), '\0');
        for (char& c : data)
            c = char(random.bounded(256));
        const quint16 start = quint16(random.bounded(0x10000));
        QCOMPARE(crc16(data.constData(), data.size(), start), int(referenceCrc(data, start)));
    }
}

void TstUtils::crcContinuesOverChainedCalls()
{
    const int first = crc16("a", 1, 0xFFFF);
    // The result of one call, used as the start of the next, continues the checksum. "a" and then
    // "bc" gives 0x61DA, the same as "abc" in one call.
    QCOMPARE(crc16("bc", 2, quint16(first)), 0x61DA);

    // One byte at a time, as the register dialog does it.
    const QByteArray data("\x01\x9f\xff\x80 register", 14);
    int running = 0xFFFF;
    for (char c : data)
        running = crc16(&c, 1, quint16(running));
    QCOMPARE(running, crc16(data.constData(), data.size(), 0xFFFF));
}

void TstUtils::crcAppendedLittleEndianGivesZero()
{
    // Without a final XOR the residue of a message followed by its own checksum is 0.
    QByteArray data("\x10\xf0\x88\x7f\xc3", 5);
    const int crc = crc16(data.constData(), data.size(), 0xFFFF);
    // The checksum goes in low byte first, then high byte.
    data.append(char(crc & 0xFF)).append(char((crc >> 8) & 0xFF));
    QCOMPARE(crc16(data.constData(), data.size(), 0xFFFF), 0);
}

void TstUtils::gcdValues_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("12 18") << 12 << 18 << 6;
    QTest::newRow("18 12") << 18 << 12 << 6;
    QTest::newRow("7 0") << 7 << 0 << 7;
    QTest::newRow("0 5") << 0 << 5 << 5;
    QTest::newRow("0 0") << 0 << 0 << 0;
    QTest::newRow("coprime") << 17 << 5 << 1;
    // 26000000 = 128 × 203125 and 32768 = 128 × 256. Since 203125 is odd, the common divisor is
    // 128.
    QTest::newRow("frequency fraction") << 26000000 << 32768 << 128;
    // The remainder takes the sign of the dividend.
    QTest::newRow("-12 18") << -12 << 18 << 6;
    // With remainders that take the dividend's sign, the pairs run (12,-18) → (-18,12) → (12,-6) →
    // (-6,0), so the result is -6.
    QTest::newRow("12 -18") << 12 << -18 << -6;
    QTest::newRow("-12 -18") << -12 << -18 << -6;
    QTest::newRow("-9 6") << -9 << 6 << -3;
    QTest::newRow("-7 0") << -7 << 0 << -7;
    QTest::newRow("0 -5") << 0 << -5 << -5;
    QTest::newRow("INT_MIN -1") << INT_MIN << -1 << -1;
}

void TstUtils::gcdValues()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, expected);
    QCOMPARE(gcd(a, b), expected);
}

void TstUtils::reverseBits8Values_data()
{
    QTest::addColumn<uint>("x");
    QTest::addColumn<uint>("expected");

    QTest::newRow("01") << 0x01u << 0x80u;
    QTest::newRow("80") << 0x80u << 0x01u;
    // Only the low 8 bits are mirrored. The low byte of 0x1A0 is 0xA0 = 1010 0000, which reversed
    // is 0000 0101 = 0x05.
    QTest::newRow("1A0 high bit ignored") << 0x1A0u << 0x05u;
    QTest::newRow("00") << 0x00u << 0x00u;
    QTest::newRow("FF") << 0xFFu << 0xFFu;
    QTest::newRow("12") << 0x12u << 0x48u;
    // 0xC5 = 1100 0101 reversed is 1010 0011 = 0xA3.
    QTest::newRow("C5") << 0xC5u << 0xA3u;
    QTest::newRow("upper bits ignored") << 0xFFFFFF01u << 0x80u;
}

void TstUtils::reverseBits8Values()
{
    QFETCH(uint, x);
    QFETCH(uint, expected);
    QCOMPARE(reverseBits8(x), expected);
}

void TstUtils::reverseBitsPerByteValues_data()
{
    QTest::addColumn<quint32>("x");
    QTest::addColumn<quint32>("expected");

    // Each byte is mirrored in its own place. From the low byte up, 01→80, 80→01, A0→05 and FF→FF
    // give 0xFF050180.
    QTest::newRow("bytes 01 80 A0 FF") << quint32(0xFFA08001) << quint32(0xFF050180);
    QTest::newRow("00/FF bytes unchanged") << quint32(0xFF00FF00) << quint32(0xFF00FF00);
    QTest::newRow("all FF") << quint32(0xFFFFFFFF) << quint32(0xFFFFFFFF);
    QTest::newRow("zero") << quint32(0) << quint32(0);
    QTest::newRow("12345678") << quint32(0x12345678) << quint32(0x482C6A1E);
    QTest::newRow("top byte only") << quint32(0x01000000) << quint32(0x80000000);
}

void TstUtils::reverseBitsPerByteValues()
{
    QFETCH(quint32, x);
    QFETCH(quint32, expected);
    QCOMPARE(reverseBitsPerByte(x), expected);
    // Mirroring is its own inverse, so each row is also checked backwards.
    QCOMPARE(reverseBitsPerByte(expected), x);
}

void TstUtils::ringOverflowDropsOldest()
{
    ByteRingBuffer ring(4);
    // Six bytes go into four cells, so 'a' and 'b' are pushed out and "cdef" is left.
    ring.put(QByteArray("abcdef"));
    QCOMPARE(ring.count(), 4);
    QCOMPARE(ring.take(), 'c');
    QCOMPARE(ring.take(), 'd');
    ring.put("gh", 2);
    // After two takes, "ef" remain. 'g', 'h' and 'i' make five bytes, so 'e' is dropped and "fghi"
    // is left.
    ring.put('i');
    QCOMPARE(ring.count(), 4);
    char out[4];
    int length = -1;
    // readAll copies every held byte into out, sets length to their number and empties the ring.
    ring.readAll(out, length);
    QCOMPARE(length, 4);
    QCOMPARE(QByteArray(out, length), QByteArray("fghi"));
}

void TstUtils::ringTakeOnEmpty()
{
    ByteRingBuffer ring(3);
    QCOMPARE(ring.take(), '\0');
    QCOMPARE(ring.count(), 0);
    // The empty take moved nothing: the next byte in is the next byte out.
    ring.put('x');
    ring.put('y');
    QCOMPARE(ring.take(), 'x');
    QCOMPARE(ring.take(), 'y');
    QCOMPARE(ring.take(), '\0');
    QCOMPARE(ring.count(), 0);
}

void TstUtils::ringPeekAndReadAll()
{
    ByteRingBuffer ring(5);
    ring.put(QByteArray("1234567")); // wraps: holds 34567
    QCOMPARE(ring.peek(0), '3');
    QCOMPARE(ring.peek(4), '7');
    QCOMPARE(ring.peek(5), '3'); // modulo the capacity
    QCOMPARE(ring.count(), 5);   // peek removes nothing
    QCOMPARE(ring.take(), '3');
    // A taken cell is cleared, so peeking past the held bytes shows 0.
    QCOMPARE(ring.peek(4), '\0');

    char out[5] = {'-', '-', '-', '-', '-'};
    int length = -1;
    ring.readAll(out, length);
    QCOMPARE(length, 4);
    // Only length bytes are written, so the fifth cell of out keeps its '-'.
    QCOMPARE(QByteArray(out, 5), QByteArray("4567-"));
    QCOMPARE(ring.count(), 0);

    ring.readAll(out, length);
    QCOMPARE(length, 0);
}

void TstUtils::ringClear()
{
    ByteRingBuffer ring(3);
    ring.put(QByteArray("abc"));
    ring.clear();
    QCOMPARE(ring.count(), 0);
    // clear zeroes the cells as well as the count, so peeks show 0.
    QCOMPARE(ring.peek(0), '\0');
    QCOMPARE(ring.peek(2), '\0');
    ring.put('z');
    QCOMPARE(ring.peek(0), 'z');
    QCOMPARE(ring.take(), 'z');
}

void TstUtils::ringCapacityBelowOne()
{
    // A capacity of 0 behaves as one cell. Of "pq" only the last byte stays, and even a negative
    // peek index reaches it.
    ByteRingBuffer ring(0);
    ring.put(QByteArray("pq"));
    QCOMPARE(ring.count(), 1);
    QCOMPARE(ring.peek(-3), 'q');
    QCOMPARE(ring.take(), 'q');
}

void TstUtils::taskThreadTicksUntilQuit()
{
    TaskThread thread(5);
    int ticks = 0;
    // The signal is queued to the test thread, so ticks only changes while the event loop runs,
    // which QTRY_VERIFY and processEvents allow.
    connect(
        &thread, &TaskThread::tasked, this, [&ticks] { ++ticks; }, Qt::QueuedConnection);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 10000);

    thread.onQuit();
    QVERIFY(thread.wait(10000));
    // Delivers the ticks queued before the thread stopped. After that, the count must stay the
    // same through 50 ms of waiting.
    QCoreApplication::processEvents();
    const int final = ticks;
    QTest::qWait(50);
    QCOMPARE(ticks, final);
}

void TstUtils::taskThreadDestroyedWhileSleeping()
{
    // A long interval: the destructor must not wait it out (a hang here ends in the test time-out).
    auto* thread = new TaskThread(600000);
    int ticks = 0;
    connect(
        thread, &TaskThread::tasked, this, [&ticks] { ++ticks; }, Qt::QueuedConnection);
    thread->start();
    QTest::qWait(20);
    QVERIFY(thread->isRunning());
    // No tick has arrived yet, so the thread is still inside its long wait when deleted. The check
    // below asserts that none is delivered afterwards either.
    delete thread;
    QCoreApplication::processEvents();
    QCOMPARE(ticks, 0);
}

QTEST_GUILESS_MAIN(TstUtils)
#include "tst_utils.moc"
