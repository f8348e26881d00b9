// Every request builder of the board protocol against frames written out by hand from the
// protocol's description: items, lengths and CRC are literal bytes, never produced by the code
// under test.

#include "taviprotocol.h"

#include <QtTest>

namespace {

// Maps register address to value. A QMap iterates in key order, so the builders emit the item for
// register 0x00 before the one for 0x05, whatever order the entries are written in.
QMap<quint8, quint8> pageImage()
{
    return {{0x00, 0x12}, {0x05, 0x00}};
}

// The request as SerialManager::setItems (command 2) or getItems (command 1) sends it.
TaviPacket itemsRequest(int cmd, const TaviItemList& items)
{
    // A default packet with only the command and the items set, so the frame shows exactly what
    // the item builder returned.
    TaviPacket packet;
    packet.setCmd(cmd);
    packet.setItems(items);
    return packet;
}

} // namespace

// Data-driven: builderFrames runs once per row of builderFrames_data, and registerOids once per
// row of registerOids_data; the other two slots walk fixed tables.
class TstTaviProtocol : public QObject
{
    Q_OBJECT

private slots:
    void builderFrames_data();
    void builderFrames();
    void registerOids_data();
    void registerOids();
    void boardStates();
    void resultNames();
};

void TstTaviProtocol::builderFrames_data()
{
    using namespace TaviProtocol;
    // Each row pairs a built but not yet encoded packet with its expected frame as hex text;
    // QByteArray::toHex writes lowercase, so every literal must be lowercase too.
    QTest::addColumn<TaviPacket>("request");
    QTest::addColumn<QByteArray>("frame");

    // The tools dialog test shows the layout: head 0xBB, command, two-byte length, items, two CRC
    // bytes, tail 0x55. The length is the items' bytes plus two; here there are two 5-byte items
    // without data, "00050001ff" and "00050009ff", so 10 + 2 = 0x000C.
    QTest::newRow("handshake") << handshakeRequest() << QByteArray("bb01000c00050001ff00050009ff719655");

    // Chip 6, File CRC 0x00A5, registers {0: 0x12, 5: 0x00}: every value in one byte.
    QTest::newRow("set") << setRequest(6, 0x00A5, pageImage())
                         << QByteArray("bb020026"
                                       "00060007ff06"
                                       "00060003ff01"
                                       "00060009ff02"
                                       "00060005ffa5"
                                       "00061000ff12"
                                       "00061005ff00"
                                       "9bbe55");
    // An empty image sends the four leading items; a File CRC above 0xFF takes two bytes.
    QTest::newRow("set empty image")
        << setRequest(6, 0x1A5C, {})
        << QByteArray("bb02001b00060007ff0600060003ff0100060009ff0200070005ff1a5c7e2e55");
    // Each item is its own byte count (which includes the count field), a two-byte OID, 0xFF, then
    // data. "00060007ff06" is six bytes carrying chip 6 under OID 0x0007. Start matches set in its
    // first two items, but OID 0x0009 carries 04 and is followed by a 0x0004 item with 01, instead
    // of the File CRC and the image.
    QTest::newRow("start") << startRequest(6)
                           << QByteArray("bb02001a00060007ff0600060003ff0100060009ff0400060004ff01628d55");
    // The same as set except that the 0x0009 item carries 08, so the CRC differs. The length 0x26
    // is six 6-byte items (36) plus two.
    QTest::newRow("burn") << burnRequest(6, 0x00A5, pageImage())
                          << QByteArray("bb020026"
                                        "00060007ff06"
                                        "00060003ff01"
                                        "00060009ff08"
                                        "00060005ffa5"
                                        "00061000ff12"
                                        "00061005ff00"
                                        "0f3155");
    // Both confirmations are one 0x0008 item: 01 for false and 02 for true. The burner closing
    // request below uses the same OID with 03.
    QTest::newRow("burn confirmation") << burnConfirmation(false) << QByteArray("bb02000800060008ff01181d55");
    QTest::newRow("burn again") << burnConfirmation(true) << QByteArray("bb02000800060008ff022a8655");

    // Download differs from set in the 0x0003 item (02, not 01) and the 0x0009 item (10, not 02).
    // In the header-file row, address 0x112 becomes item 0x1012, value 0x1AB goes out as ab, and
    // File CRC 0x1A5C needs a 7-byte item.
    QTest::newRow("download page image") << downloadRequest(6, 0x00A5, pageImage())
                                         << QByteArray("bb020026"
                                                       "00060007ff06"
                                                       "00060003ff02"
                                                       "00060009ff10"
                                                       "00060005ffa5"
                                                       "00061000ff12"
                                                       "00061005ff00"
                                                       "c5b955");
    // A header file's 32-bit address and value go out as their low bytes.
    QTest::newRow("download header file")
        << downloadRequest(6, 0x1A5C, QMap<quint32, quint32>{{0x000, 0x55}, {0x112, 0x1AB}})
        << QByteArray("bb020027"
                      "00060007ff06"
                      "00060003ff02"
                      "00060009ff10"
                      "00070005ff1a5c"
                      "00061000ff55"
                      "00061012ffab"
                      "f77255");
    // NoChange sends only the 0x000A item with 01. A Step rule sends 02 and adds a 0x000B item
    // holding the step.
    QTest::newRow("rule no change") << addressRuleRequest(AddressRule::NoChange, std::nullopt)
                                    << QByteArray("bb0200080006000aff01ada555");
    // The step always takes two bytes; -1 as its two's complement.
    QTest::newRow("rule step -1") << addressRuleRequest(AddressRule::Step, quint16(0xFFFF))
                                  << QByteArray("bb02000f0006000aff020007000bffffffb0f855");
    // The two step bytes go high byte first: step 1 is 0001.
    QTest::newRow("rule step 1") << addressRuleRequest(AddressRule::Step, quint16(1))
                                 << QByteArray("bb02000f0006000aff020007000bff000151c955");
    // Command 3 with one 13-byte item: the 5-byte item head plus two 4-byte values, each high byte
    // first. The length 0x0F is 13 + 2.
    QTest::newRow("custom addresses") << customAddressFrame(1, {0x12345678, 0x0000000A})
                                      << QByteArray("bb03000f000d0001ff123456780000000a1e7355");
    QTest::newRow("burner closing") << burnerClosingRequest() << QByteArray("bb02000800060008ff033b0f55");

    // Command 1, with one data-less item per address, numbered 0x1000 plus the address: 0x80 gives
    // 0x1080.
    QTest::newRow("register read") << registerReadRequest({0x00, 0x80})
                                   << QByteArray("bb01000c00051000ff00051080ff6b7a55");
    // The CRC item comes last: CRC-16 of the single value 0x5A is 0xF258.
    QTest::newRow("register write") << registerWriteRequest(6, {{0x12, 0x5A}})
                                    << QByteArray("bb020021"
                                                  "00060007ff06"
                                                  "00060003ff01"
                                                  "00060009ff02"
                                                  "00061012ff5a"
                                                  "00070005fff258"
                                                  "368455");

    // Register values in the given order, a repeated address kept: no chip, operation or CRC items.
    QTest::newRow("register values")
        << registerValuesRequest({{0x11, 0x80}, {0x10, 0x01}, {0x11, 0x23}})
        << QByteArray("bb02001400061011ff8000061010ff0100061011ff236ea455");
    // Work mode is the single item 0x000C: Idle carries 04 and Receive carries 0d.
    QTest::newRow("work mode idle") << workModeRequest(WorkMode::Idle)
                                    << QByteArray("bb0200080006000cff042cd155");
    QTest::newRow("work mode receive")
        << workModeRequest(WorkMode::Receive) << QByteArray("bb0200080006000cff0db11055");
    // The work-mode item carries 0b and is followed by a 0x000D item: 00 for Minus, ff for Plus.
    QTest::newRow("tx modulation -peak")
        << txModulationRequest(ModulationPeak::Minus) << QByteArray("bb02000e0006000cff0b0006000dff00697455");
    QTest::newRow("tx modulation +peak")
        << txModulationRequest(ModulationPeak::Plus) << QByteArray("bb02000e0006000cff0b0006000dffff660c55");

    // The item builders are checked through itemsRequest, because only their item lists come from
    // the protocol code; Rx puts 08 in the 0x000C item.
    QTest::newRow("status button rx")
        << itemsRequest(2, workModeItems(WorkMode::Rx)) << QByteArray("bb0200080006000cff08e6bd55");
    // The literal is split after "\x0A" because a single "\x0A01" would be read as one hex escape
    // that swallows the digits. The data goes out in the 0x000D item as 0a 30 31. Without auto,
    // the 0x0011 item carries 00 and no 0x000E item is sent, so the 1000 does not appear.
    QTest::newRow("transmit data") << itemsRequest(2, transmitDataItems(QByteArray("\x0A"
                                                                                   "01"),
                                                                        false, 1000))
                                   << QByteArray("bb020016"
                                                 "0006000cff0c"
                                                 "00060011ff00"
                                                 "0008000dff0a3031"
                                                 "477c55");
    // With auto, 0x0011 carries 01 and a 0x000E item carries 1000 as 03e8. The length 0x1D is 6 +
    // 6 + 7 + 8 + 2 = 29.
    QTest::newRow("transmit data auto") << itemsRequest(2, transmitDataItems(QByteArray("\x0A"
                                                                                        "01"),
                                                                             true, 1000))
                                        << QByteArray("bb02001d"
                                                      "0006000cff0c"
                                                      "00060011ff01"
                                                      "0007000eff03e8"
                                                      "0008000dff0a3031"
                                                      "3b2255");
    // A query is command 1 with one data-less item, here 0x000D.
    QTest::newRow("received data query")
        << itemsRequest(1, receivedDataQuery()) << QByteArray("bb0100070005000dff30b555");
    // 0x000C carries 0e, 0x000F carries the first argument 1, and 0x000E carries 100 as 0x64.
    QTest::newRow("rssi scan") << itemsRequest(2, rssiScanItems(1, 100))
                               << QByteArray("bb0200140006000cff0e0006000fff010006000eff642bab55");
    QTest::newRow("rssi samples query")
        << itemsRequest(1, rssiSamplesQuery()) << QByteArray("bb01000700050010ff155c55");
}

void TstTaviProtocol::builderFrames()
{
    QFETCH(TaviPacket, request);
    QFETCH(QByteArray, frame);

    // encodeFrame is expected to take the items out of the packet, as the check below requires, so
    // it runs on a copy rather than on the fetched row.
    TaviPacket work = request;
    QByteArray encoded;
    QVERIFY(work.encodeFrame(encoded));
    QCOMPARE(work.items().size(), 0);
    // Comparing hex text rather than raw bytes makes a failing row print both frames readably.
    QCOMPARE(encoded.toHex(), frame);
}

void TstTaviProtocol::registerOids_data()
{
    QTest::addColumn<int>("oid");
    QTest::addColumn<bool>("isRegister");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("number");

    // For each OID: whether it names a register, the 8-bit address it yields, and the register
    // number it stands for.
    QTest::newRow("register 0x80") << 0x1080 << true << 0x80 << 0x80;
    // An address above 0xFF keeps its high bits in the name but not in the address.
    QTest::newRow("register 0x112") << 0x1112 << true << 0x12 << 0x112;
    QTest::newRow("file crc") << 0x0005 << false << 0x05 << 0x05;
}

void TstTaviProtocol::registerOids()
{
    QFETCH(int, oid);
    QFETCH(bool, isRegister);
    QFETCH(int, address);
    QFETCH(int, number);

    QCOMPARE(TaviProtocol::isRegisterOid(oid), isRegister);
    QCOMPARE(int(TaviProtocol::registerAddress(oid)), address);
    QCOMPARE(TaviProtocol::registerNumber(oid), number);
    // Only register OIDs are mapped back. registerOid gets just the 8-bit address, so 0x1112 comes
    // back as 0x1112 & 0x10FF = 0x1012.
    if (isRegister)
        QCOMPARE(TaviProtocol::registerOid(quint8(address)), oid & 0x10FF);
}

void TstTaviProtocol::boardStates()
{
    // States 0 to 4; only 1, 2 and 3 count as ready.
    const QVector<bool> ready{false, true, true, true, false};
    for (uint state = 0; state < uint(ready.size()); ++state)
        QCOMPARE(TaviProtocol::isReadyState(state), ready.at(int(state)));
}

void TstTaviProtocol::resultNames()
{
    using namespace TaviProtocol;
    // Ok and Request both give an empty text; the other three results have messages.
    QCOMPARE(TaviPacket::resultText(Result::Ok), QString());
    QCOMPARE(TaviPacket::resultText(Result::Fail), QStringLiteral("Fail"));
    QCOMPARE(TaviPacket::resultText(Result::NotConnected), QStringLiteral("Not connected to the chip!"));
    QCOMPARE(TaviPacket::resultText(Result::AlreadyBurned),
             QStringLiteral("Has been burned, do you want to continue?"));
    QCOMPARE(TaviPacket::resultText(Result::ChipMismatch),
             QStringLiteral("The chip does not match the configuration!"));
    QCOMPARE(TaviPacket::resultText(Result::Request), QString());
}

// No QApplication is created, since nothing in this test builds a widget.
QTEST_APPLESS_MAIN(TstTaviProtocol)
#include "tst_taviprotocol.moc"
