/*
 * Tests the frame codec of TaviPacket, TaviItemList and TaviItem against exact byte frames,
 * against malformed input, and against the board simulator's own encoder and parser. The size
 * checks show the frame layout: a four-byte header holding the start byte, cmd and a 16-bit length
 * field, then items with five header bytes each, then two CRC bytes and an end byte. encodeFrame
 * takes items out of the packet and splits them over several frames once a frame passes 800 bytes.
 * decodeFrame appends items and refuses a bad frame without touching the items it already holds.
 * Two helpers build answer-style items with an explicit reply and register-setting packets of
 * one-byte items.
 */
#include "simframe.h"
#include "tavipacket.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Builds an item as a board answer carries it, with len counting the five header bytes plus the
// data; decoded items count only the data.
TaviItem responseItem(int oid, int reply, const QByteArray& data)
{
    TaviItem item;
    item.len = data.size() + 5;
    item.oid = oid;
    item.reply = reply;
    item.data = data;
    return item;
}

// Width 0 with values up to 0xFF gives one data byte, so every item is 6 bytes on the wire; oids
// and values repeat every 256 registers.
TaviPacket registerSet(int registers)
{
    TaviPacket p;
    p.setCmd(2);
    for (int a = 0; a < registers; ++a)
        p.addItem(0x1000 + (a & 0xFF), static_cast<uint>(a & 0xFF), 0);
    return p;
}

} // namespace

class TstTaviPacket : public QObject
{
    Q_OBJECT
private slots:
    void encodeExactFrames_data();
    void encodeExactFrames();
    void encodeSplitsAfterItemCrossing800();
    void encodeRefusesLengthOverflow();
    void encoderIgnoresDecodedLen();
    void decodePresetFrame();
    void decodeRejects_data();
    void decodeRejects();
    void decodeOverlongItemKeepsClaimedLength();
    void decodeAccumulatesFrames();
    void addItemWidths_data();
    void addItemWidths();
    void addItemRefusesOverlongData();
    void value_data();
    void value();
    void resultCodeIsLargestReply();
    void resultTexts_data();
    void resultTexts();
    void crcCheckValue();
    void agreesWithBoardSimulatorCodec();
};

// Each row pairs a packet with the whole frame encodeFrame must write and the result it must
// return; an empty packet still writes a full frame but returns false.
void TstTaviPacket::encodeExactFrames_data()
{
    QTest::addColumn<TaviPacket>("packet");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("result");

    TaviPacket handshake;
    handshake.setCmd(1);
    // addItem with only an oid gives an item with no data and reply 255.
    handshake.addItem(1);
    handshake.addItem(9);
    QTest::newRow("handshake") << handshake << QByteArray::fromHex("bb01000c00050001ff00050009ff719655")
                               << true;

    TaviPacket preset;
    preset.setCmd(1);
    preset.appendItem(responseItem(1, 0, QByteArray::fromHex("01")));
    preset.appendItem(responseItem(9, 0, QByteArray::fromHex("03")));
    QTest::newRow("analyzer preset") << preset
                                     << QByteArray::fromHex("bb01000e000600010001000600090003099c55") << true;

    TaviPacket empty1;
    empty1.setCmd(1);
    QTest::newRow("empty cmd 1") << empty1 << QByteArray::fromHex("bb01000240fd55") << false;
    TaviPacket empty2;
    empty2.setCmd(2);
    QTest::newRow("empty cmd 2") << empty2 << QByteArray::fromHex("bb020002af9955") << false;
}

void TstTaviPacket::encodeExactFrames()
{
    QFETCH(TaviPacket, packet);
    QFETCH(QByteArray, frame);
    QFETCH(bool, result);

    // Starting from non-empty output proves that encodeFrame replaces the buffer rather than
    // appending to it.
    QByteArray out("stale bytes");
    QCOMPARE(packet.encodeFrame(out), result);
    QCOMPARE(out.toHex(), frame.toHex());
    // Encoding moves every item out of the packet, so a second call would find nothing left.
    QVERIFY(packet.items().isEmpty());
}

void TstTaviPacket::encodeSplitsAfterItemCrossing800()
{
    TaviPacket p = registerSet(200);
    QByteArray first;
    QVERIFY(p.encodeFrame(first));
    // 4 + 133 * 6 = 802 bytes of header and items: the 133rd item crosses 800 and still goes in.
    QCOMPARE(first.size(), 802 + 3);
    // The length field 0x0320 is 800: the 798 item bytes plus 2.
    QCOMPARE(first.mid(2, 2).toHex(), QByteArray("0320"));
    // 200 - 133 = 67 items stay behind for the next call.
    QCOMPARE(p.items().size(), 67);

    QByteArray second;
    QVERIFY(p.encodeFrame(second));
    // The rest fits under 800 bytes, so it goes out as one frame and empties the packet.
    QCOMPARE(second.size(), 4 + 67 * 6 + 3);
    QVERIFY(p.items().isEmpty());

    // The two frames decode back into all 200 items, in order.
    TaviPacket back;
    // Decoding appends, so the second frame's items follow the first frame's items in the same
    // packet.
    QVERIFY(back.decodeFrame(first));
    QVERIFY(back.decodeFrame(second));
    QCOMPARE(back.items().size(), 200);
    for (int i = 0; i < 200; ++i) {
        QCOMPARE(back.items().at(i).oid, 0x1000 + (i & 0xFF));
        QCOMPARE(back.items().at(i).value(), static_cast<uint>(i & 0xFF));
    }
}

void TstTaviPacket::encodeRefusesLengthOverflow()
{
    // L = item bytes + 2 must fit 16 bits: one item may carry at most 65528 data bytes.
    TaviPacket fits;
    fits.setCmd(3);
    QVERIFY(fits.addItem(0, QByteArray(65528, '\x5A')));
    QByteArray frame;
    QVERIFY(fits.encodeFrame(frame));
    // 65528 data bytes + 5 item header bytes + 2 = 65535, the largest 16-bit length.
    QCOMPARE(frame.mid(2, 2).toHex(), QByteArray("ffff"));
    TaviPacket back;
    QVERIFY(back.decodeFrame(frame));
    QCOMPARE(back.items().at(0).data.size(), 65528);

    TaviPacket tooLong;
    tooLong.setCmd(3);
    // addItem accepts 65529 bytes because its limit is on the item's length; only the frame length
    // overflows.
    QVERIFY(tooLong.addItem(0, QByteArray(65529, '\x5A')));
    // A refused encode leaves the output empty and keeps the item queued.
    QVERIFY(!tooLong.encodeFrame(frame));
    QVERIFY(frame.isEmpty());
    QCOMPARE(tooLong.items().size(), 1);

    // Behind a small item the long one waits for a frame of its own.
    TaviPacket mixed;
    mixed.setCmd(3);
    mixed.addItem(1, 7, 0);
    QVERIFY(mixed.addItem(2, QByteArray(65528, '\x01')));
    QVERIFY(mixed.encodeFrame(frame));
    // Only the 6-byte small item goes out, since the long item cannot join it without overflowing
    // the length.
    QCOMPARE(frame.size(), 4 + 6 + 3);
    QCOMPARE(mixed.items().size(), 1);
    QVERIFY(mixed.encodeFrame(frame));
    // 0xFFFF + 5 is 4 header bytes, 65533 item bytes and 3 trailing bytes.
    QCOMPARE(frame.size(), 0xFFFF + 5);

    // An appended item longer than an item can be is refused too.
    TaviPacket huge;
    // appendItem skips the size check that addItem makes, so encodeFrame must catch the 70000-byte
    // item itself.
    huge.appendItem(responseItem(4, 255, QByteArray(70000, '\0')));
    QVERIFY(!huge.encodeFrame(frame));
}

void TstTaviPacket::encoderIgnoresDecodedLen()
{
    // A decoded item whose claimed length exceeded the frame carries len 11 but no data; sent on
    // again it must go out as what it holds.
    TaviPacket decoded;
    QVERIFY(decoded.decodeFrame(QByteArray::fromHex("bb02000c0010000700000500080041aa55")));
    QCOMPARE(decoded.items().at(0).len, 11);
    TaviPacket again;
    again.setCmd(2);
    again.setItems(decoded.items());
    QByteArray frame;
    QVERIFY(again.encodeFrame(frame));
    // The item header is rebuilt from the data size, giving length 5 for an item with no data, not
    // the stored 11.
    QCOMPARE(frame.mid(4, 5).toHex(), QByteArray("0005000700"));
    TaviPacket back;
    QVERIFY(back.decodeFrame(frame));
}

void TstTaviPacket::decodePresetFrame()
{
    TaviPacket p;
    QVERIFY(p.decodeFrame(QByteArray::fromHex("bb01000e000600010001000600090003099c55")));
    QCOMPARE(p.head(), 0xBB);
    QCOMPARE(p.cmd(), 1);
    // length() is the frame's length field, 14 here: two 6-byte items plus 2.
    QCOMPARE(p.length(), 14);
    QCOMPARE(p.crc(), 0x099C);
    QCOMPARE(p.tail(), 0x55);
    const TaviItemList items = p.items();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).oid, 1);
    QCOMPARE(items.at(0).reply, 0);
    QCOMPARE(items.at(0).len, 1);
    QCOMPARE(items.at(0).value(), 1u);
    QCOMPARE(items.at(1).oid, 9);
    QCOMPARE(items.at(1).value(), 3u);
    // itemData looks an item up by oid; an oid that is not present gives empty data.
    QCOMPARE(items.itemData(9).toHex(), QByteArray("03"));
    QVERIFY(items.itemData(5).isEmpty());
}

void TstTaviPacket::decodeRejects_data()
{
    QTest::addColumn<QByteArray>("frame");
    // A known good frame; each row below breaks one part of it.
    const QByteArray good = QByteArray::fromHex("bb01000e000600010001000600090003099c55");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("five bytes") << QByteArray::fromHex("bb01000055");
    QByteArray start = good;
    start[0] = '\xBA';
    QTest::newRow("start byte") << start;
    QTest::newRow("size above length") << good + QByteArray(1, '\x55');
    QTest::newRow("size below length") << good.left(good.size() - 1);
    QTest::newRow("items not ending at crc") << QByteArray::fromHex("bb02000900050007001122a53555");
    // Steps 0, 5, 10 and 15 flip one bit in each of the two CRC bytes, since bit / 8 picks the
    // byte.
    for (int bit = 0; bit < 16; bit += 5) {
        QByteArray crc = good;
        const int at = good.size() - 3 + bit / 8;
        crc[at] = static_cast<char>(crc[at] ^ (1 << (bit % 8)));
        QTest::newRow(qPrintable(QStringLiteral("crc bit %1").arg(bit))) << crc;
    }
    QByteArray body = good;
    // The CRC is left as it was, so only the checksum can notice the change.
    body[9] = '\x02'; // the data byte of the first item
    QTest::newRow("data changed") << body;
    QByteArray tail = good;
    tail[tail.size() - 1] = '\x56';
    QTest::newRow("end byte") << tail;
}

void TstTaviPacket::decodeRejects()
{
    QFETCH(QByteArray, frame);
    TaviPacket p;
    // The held item lets the test prove that a rejected frame leaves existing items alone.
    p.appendItem(responseItem(0x1234, 0, QByteArray("x")));
    QVERIFY(!p.decodeFrame(frame));
    QCOMPARE(p.items().size(), 1);
    QCOMPARE(p.items().at(0).oid, 0x1234);
}

void TstTaviPacket::decodeOverlongItemKeepsClaimedLength()
{
    // Item 1 claims 11 data bytes that do not fit before the CRC: it is taken without data and
    // parsing goes on 5 bytes after its start, where item 2 ends exactly at the CRC.
    TaviPacket p;
    QVERIFY(p.decodeFrame(QByteArray::fromHex("bb02000c0010000700000500080041aa55")));
    QCOMPARE(p.items().size(), 2);
    QCOMPARE(p.items().at(0).oid, 7);
    // len keeps the claimed 11 even with no data, and value() still reads 0.
    QCOMPARE(p.items().at(0).len, 11);
    QVERIFY(p.items().at(0).data.isEmpty());
    QCOMPARE(p.items().at(0).value(), 0u);
    QCOMPARE(p.items().at(1).oid, 8);
    QCOMPARE(p.items().at(1).len, 0);
}

void TstTaviPacket::decodeAccumulatesFrames()
{
    TaviPacket p;
    QVERIFY(p.decodeFrame(QByteArray::fromHex("bb01000e000600010001000600090003099c55")));
    QVERIFY(p.decodeFrame(QByteArray::fromHex("bb0200070005100503ccd355")));
    // cmd follows the latest frame, while items pile up across both frames.
    QCOMPARE(p.cmd(), 2);
    QCOMPARE(p.items().size(), 3);
    QCOMPARE(p.items().at(0).oid, 1);
    QCOMPARE(p.items().at(1).oid, 9);
    QCOMPARE(p.items().at(2).oid, 0x1005);
    // resultCode is the largest reply among all accumulated items, here the one from the second
    // frame.
    QCOMPARE(p.resultCode(), 3);
}

void TstTaviPacket::addItemWidths_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("data");

    // Width 0 picks the fewest bytes, one to four, that hold the value, written big-endian.
    QTest::newRow("0x1234 w0") << 0x1234u << 0 << QByteArray("1234");
    QTest::newRow("0 w0") << 0u << 0 << QByteArray("00");
    QTest::newRow("0xff w0") << 0xFFu << 0 << QByteArray("ff");
    QTest::newRow("0x100 w0") << 0x100u << 0 << QByteArray("0100");
    QTest::newRow("0xffff w0") << 0xFFFFu << 0 << QByteArray("ffff");
    QTest::newRow("0x10000 w0") << 0x10000u << 0 << QByteArray("010000");
    QTest::newRow("0xffffff w0") << 0xFFFFFFu << 0 << QByteArray("ffffff");
    QTest::newRow("0x1000000 w0") << 0x1000000u << 0 << QByteArray("01000000");
    // Widths 1 to 4 write exactly that many bytes: 0x1234 at width 1 keeps only 0x34, and smaller
    // values are padded with zeros.
    QTest::newRow("0x1234 w1") << 0x1234u << 1 << QByteArray("34");
    QTest::newRow("0x12 w2") << 0x12u << 2 << QByteArray("0012");
    QTest::newRow("0x12 w3") << 0x12u << 3 << QByteArray("000012");
    QTest::newRow("0x12345678 w4") << 0x12345678u << 4 << QByteArray("12345678");
    // Widths above 4 give the single low byte, as 0x12 and 0xABCD (kept as 0xCD) show.
    QTest::newRow("0x12 w5") << 0x12u << 5 << QByteArray("12");
    QTest::newRow("0xabcd w6") << 0xABCDu << 6 << QByteArray("cd");
}

void TstTaviPacket::addItemWidths()
{
    QFETCH(uint, value);
    QFETCH(int, width);
    QFETCH(QByteArray, data);

    TaviItemList list;
    list.addItem(0x1042, value, static_cast<ushort>(width));
    QCOMPARE(list.size(), 1);
    const TaviItem item = list.at(0);
    QCOMPARE(item.data.toHex(), data);
    QCOMPARE(item.len, item.data.size() + 5);
    QCOMPARE(item.oid, 0x1042);
    // Items built by addItem carry reply 255.
    QCOMPARE(item.reply, 255);

    // The single-item constructor builds the same item.
    const TaviItem same = TaviItemList(0x1042, value, static_cast<ushort>(width)).at(0);
    QCOMPARE(same.data, item.data);
    QCOMPARE(same.len, item.len);
}

void TstTaviPacket::addItemRefusesOverlongData()
{
    TaviItemList list;
    list.addItem(3);
    QCOMPARE(list.at(0).len, 5);
    QCOMPARE(list.at(0).reply, 255);
    QVERIFY(list.at(0).data.isEmpty());

    // 65530 bytes + 5 reaches the len limit of 65535; one more byte is refused, and the
    // raw-pointer overload keeps the same limit.
    QVERIFY(list.addItem(4, QByteArray(65530, 'a')));
    QCOMPARE(list.at(1).len, 65535);
    QVERIFY(!list.addItem(5, QByteArray(65531, 'a')));
    const QByteArray raw(65535, 'b');
    QVERIFY(!list.addItem(6, raw.constData(), 65535));
    QVERIFY(list.addItem(7, raw.constData(), 3));
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(2).data, QByteArray("bbb"));
    // at(7), past the 3 items, returns a default item instead of failing.
    QCOMPARE(list.at(7).oid, 0); // out of range gives a default item
}

void TstTaviPacket::value_data()
{
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("expected");

    // value() reads len bytes big-endian.
    QTest::newRow("ff fe") << 2 << QByteArray::fromHex("fffe") << 0xFFFEu;
    QTest::newRow("no data") << 0 << QByteArray() << 0u;
    QTest::newRow("negative len") << -5 << QByteArray::fromHex("01") << 0u;
    // Bytes claimed past the data count as zeros: 0x12 followed by two missing bytes gives
    // 0x120000.
    QTest::newRow("claimed past data") << 3 << QByteArray::fromHex("12") << 0x120000u;
    QTest::newRow("claimed, no data") << 11 << QByteArray() << 0u;
    // Six bytes overflow 32 bits, so only the last four, 0x03040506, remain.
    QTest::newRow("low 32 bits") << 6 << QByteArray::fromHex("010203040506") << 0x03040506u;
    // len 1 reads only the first byte.
    QTest::newRow("len shorter than data") << 1 << QByteArray::fromHex("abcd") << 0xABu;
}

void TstTaviPacket::value()
{
    QFETCH(int, len);
    QFETCH(QByteArray, data);
    QFETCH(uint, expected);
    TaviItem item;
    item.len = len;
    item.data = data;
    QCOMPARE(item.value(), expected);
}

void TstTaviPacket::resultCodeIsLargestReply()
{
    TaviPacket p;
    // With no items the result code is 0.
    QCOMPARE(p.resultCode(), 0);
    p.appendItem(responseItem(1, 0, {}));
    p.appendItem(responseItem(2, 3, {}));
    p.appendItem(responseItem(3, 0, {}));
    QCOMPARE(p.resultCode(), 3);
    QCOMPARE(p.resultText(), QStringLiteral("This function is not supported in this version!"));
}

void TstTaviPacket::resultTexts_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    // Only codes 1 to 6 have texts; 0 and unknown codes give an empty string.
    QTest::newRow("0") << 0u << QString();
    QTest::newRow("1") << 1u << QStringLiteral("Fail");
    QTest::newRow("2") << 2u << QStringLiteral("No response timeout!");
    QTest::newRow("3") << 3u << QStringLiteral("This function is not supported in this version!");
    QTest::newRow("4") << 4u << QStringLiteral("Not connected to the chip!");
    QTest::newRow("5") << 5u << QStringLiteral("Has been burned, do you want to continue?");
    QTest::newRow("6") << 6u << QStringLiteral("The chip does not match the configuration!");
    QTest::newRow("7") << 7u << QString();
    QTest::newRow("255") << 255u << QString();
}

void TstTaviPacket::resultTexts()
{
    QFETCH(uint, code);
    QFETCH(QString, text);
    QCOMPARE(TaviPacket::resultText(code), text);
}

void TstTaviPacket::crcCheckValue()
{
    // A fixed nine-character input with initial value 0xFFFF must give 0x6F91, which pins down the
    // CRC as implemented.
    QCOMPARE(TaviPacket::crc16("123456789", 9, 0xFFFF), quint16(0x6F91));
}

void TstTaviPacket::agreesWithBoardSimulatorCodec()
{
    // The simulator reads frames with its own code: random packets must travel both ways intact.
    QRandomGenerator rng(20261214);
    // The fixed seed makes every run draw the same 50 packets.
    for (int round = 0; round < 50; ++round) {
        TaviPacket p;
        // cmd is 1 to 3, there are 1 to 12 items, and each item has 0 to 59 data bytes.
        const int cmd = rng.bounded(1, 4);
        p.setCmd(cmd);
        QVector<SimItem> expected;
        const int count = rng.bounded(1, 13); // at most 784 bytes: one frame
        for (int i = 0; i < count; ++i) {
            QByteArray data(rng.bounded(0, 60), '\0');
            for (char& c : data)
                c = static_cast<char>(rng.bounded(256));
            const int oid = rng.bounded(0x10000);
            p.addItem(oid, data);
            // addItem gives reply 255, so the expected simulator item carries it too.
            expected.append(SimItem{oid, 255, data});
        }
        QByteArray frame;
        QVERIFY(p.encodeFrame(frame));
        const SimFrame parsed = simParseFrame(frame);
        QVERIFY(parsed.valid);
        QCOMPARE(parsed.cmd, cmd);
        QCOMPARE(parsed.items.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(parsed.items.at(i).oid, expected.at(i).oid);
            QCOMPARE(parsed.items.at(i).data, expected.at(i).data);
        }

        // And the simulator's answer frame decodes in the program.
        QVector<SimItem> answer = expected;
        for (SimItem& i : answer)
            i.reply = rng.bounded(0, 7);
        TaviPacket back;
        QVERIFY(back.decodeFrame(simEncodeFrame(cmd, answer)));
        QCOMPARE(back.items().size(), answer.size());
        for (int i = 0; i < answer.size(); ++i) {
            QCOMPARE(back.items().at(i).reply, answer.at(i).reply);
            QCOMPARE(back.items().at(i).data, answer.at(i).data);
            // Decoded len counts data bytes only, without the five header bytes that addItem and
            // responseItem include.
            QCOMPARE(back.items().at(i).len, answer.at(i).data.size());
        }
    }
}

// The codec needs no application object, so the test runs without one.
QTEST_APPLESS_MAIN(TstTaviPacket)
#include "tst_tavipacket.moc"
