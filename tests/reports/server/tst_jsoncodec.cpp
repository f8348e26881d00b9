/*
 * Tests JsonCodec's conversion between HttpPacket and JSON, plus VersionOrder::isNewer. On the
 * encoding side, the exact bytes are fixed: four-space indentation, keys in alphabetical order,
 * and "data" as a list of elements, each holding its own len and an oidData list of oid/value
 * pairs. On the decoding side, packetFromJson returns false only for text that is not valid JSON.
 * Well-formed JSON of the wrong shape returns true, while the fields it cannot use fall back to
 * "", 0 or are skipped. The version rows compare dotted parts as numbers rather than as text.
 */
#include "httppacket.h"
#include "jsoncodec.h"
#include "versionorder.h"

#include <QtTest>

class TestJsonCodec : public QObject
{
    Q_OBJECT
private slots:
    // The version query exactly as the server receives it.
    void versionQueryBytes()
    {
        HttpPacket p;
        p.setCmd("21");
        // Arguments are oid, value and the key of the element that holds the pair.
        p.addItem("1000", "S0001", 0);
        p.setUser("admin");
        QByteArray json;
        QVERIFY(JsonCodec().packetToJson(json, p));
        const QByteArray expected = "{\n"
                                    "    \"cmd\": \"21\",\n"
                                    "    \"data\": [\n"
                                    "        {\n"
                                    "            \"len\": 1,\n"
                                    "            \"oidData\": [\n"
                                    "                {\n"
                                    "                    \"oid\": \"1000\",\n"
                                    "                    \"value\": \"S0001\"\n"
                                    "                }\n"
                                    "            ]\n"
                                    "        }\n"
                                    "    ],\n"
                                    "    \"len\": 1,\n"
                                    "    \"result\": \"255\",\n"
                                    "    \"user\": \"admin\"\n"
                                    "}\n";
        // An exact byte compare, so any change to indentation, key order or the trailing newline
        // fails.
        QCOMPARE(json, expected);
    }

    void requestBodies_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::newRow("download software") << "33";
        QTest::newRow("download data") << "35";
    }
    void requestBodies()
    {
        QFETCH(QString, cmd);
        HttpPacket p(cmd, "1000", "S0001", 0, "user");
        QByteArray json;
        JsonCodec().packetToJson(json, p);
        // Only the start and the end are fixed; the data block in between is not checked here.
        QVERIFY(json.startsWith("{\n    \"cmd\": \"" + cmd.toUtf8() + "\",\n"));
        QVERIFY(json.endsWith("    \"len\": 1,\n    \"result\": \"255\",\n    \"user\": \"user\"\n}\n"));
    }

    void addItemGroupsByKey()
    {
        HttpPacket p;
        p.addItem("a", "1", 0);
        p.addItem("b", "2", 0);
        // Both pairs share key 0, so they go into one element and the packet's len stays 1.
        QCOMPARE(p.len(), 1);
        QCOMPARE(p.items().size(), 1);
        QCOMPARE(p.items().at(0).count, 1);
        QCOMPARE(p.items().at(0).pairs.size(), 2);
        // A new key, 7, opens a second element and raises len to 2; that element's count is 0.
        p.addItem("c", "3", 7);
        QCOMPARE(p.len(), 2);
        QCOMPARE(p.items().at(1).count, 0);
        QCOMPARE(p.findValue("b", 0), QString("2"));
        // findValue looks only in the element with the given key, so "c" under key 0 gives an
        // empty string.
        QCOMPARE(p.findValue("c", 0), QString(""));
        QCOMPARE(p.findValue("c", 7), QString("3"));
    }

    // Elements without pairs are left out; every written element counts all of them.
    void elementsWithoutPairs()
    {
        HttpPacket p;
        p.appendItem(HttpItem{});
        QByteArray json;
        JsonCodec().packetToJson(json, p);
        // Accepts the empty data list with or without a trailing comma.
        QVERIFY(json.contains("\"data\": [\n    ],") || json.contains("\"data\": [\n    ]"));
        QVERIFY(json.contains("\"len\": 0,"));

        HttpPacket three;
        three.addItem("a", "", 0);
        three.appendItem(HttpItem{});
        three.addItem("b", "x", 2);
        JsonCodec().packetToJson(json, three);
        // The pairless element is left out, and both elements that are written report len 3.
        QCOMPARE(json.count("\"len\": 3,"), 2);
        // An empty value is still written as "".
        QVERIFY(json.contains("\"value\": \"\""));
        // The packet's own len here is 2, which differs from the elements' 3.
        QVERIFY(json.contains("\"len\": 2,\n    \"result\""));
    }

    void replyReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("elements");
        // Text that cannot be parsed returns false and leaves cmd at "FF".
        QTest::newRow("empty body") << QByteArray() << false << "FF" << 0 << 0;
        QTest::newRow("truncated") << QByteArray("{\"cmd\": \"21\"") << false << "FF" << 0 << 0;
        QTest::newRow("empty object") << QByteArray("{}") << true << "FF" << 0 << 0;
        // A root that is valid JSON but not an object still returns true, with every field left at
        // its default.
        QTest::newRow("array root") << QByteArray("[1,2]") << true << "FF" << 0 << 0;
        // A numeric len is ignored and gives 0, while the text "5" is read as 5.
        QTest::newRow("len as number") << QByteArray("{\"cmd\":\"21\",\"len\":5}") << true << "21" << 0 << 0;
        QTest::newRow("len as text") << QByteArray("{\"cmd\":\"21\",\"len\":\"5\"}") << true << "21" << 5
                                     << 0;
        // A cmd that is not a string becomes "", and the unreadable len text "x" gives 0.
        QTest::newRow("cmd not a string") << QByteArray("{\"cmd\":21,\"len\":\"x\"}") << true << "" << 0 << 0;
        QTest::newRow("data not an array")
            << QByteArray("{\"user\":\"u\",\"data\":{}}") << true << "" << 0 << 0;
        // {} and 3 are dropped, while the element with len "1A" and an empty pair is kept, giving
        // one element.
        QTest::newRow("skipped entries")
            << QByteArray("{\"data\":[{}, 3, {\"len\":\"1A\",\"oidData\":[{}]}]}") << true << "" << 0 << 1;
    }
    void replyReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, cmd);
        QFETCH(int, len);
        QFETCH(int, elements);
        HttpPacket p;
        QCOMPARE(JsonCodec().packetFromJson(p, json), ok);
        QCOMPARE(p.cmd(), cmd);
        QCOMPARE(p.len(), len);
        QCOMPARE(p.items().size(), elements);
    }

    // Keys are positions in "data", skipped entries included; values are found under key 0 only in
    // the first element.
    void replyKeysAndValues()
    {
        const QByteArray json = R"({"cmd":"21","result":"0","user":"user","len":"2","data":[
            {}, {"len":"1A","oidData":[{"oid":"1004","value":"V2.70"},{"oid":"1006"},{"value":"x"},7]}]})";
        HttpPacket p;
        QVERIFY(JsonCodec().packetFromJson(p, json));
        QCOMPARE(p.items().size(), 1);
        const HttpItem item = p.items().at(0);
        // The key is the entry's position in "data": the skipped {} sits at position 0, so the
        // kept element gets key 1.
        QCOMPARE(item.key, 1);
        // "1A" is read as base 16: 0x1A = 26.
        QCOMPARE(item.count, 26);
        // The bare 7 is dropped, while pairs that lack an oid or a value keep "" for the missing
        // side.
        QCOMPARE(item.pairs.size(), 3);
        QCOMPARE(item.pairs.at(1), qMakePair(QString("1006"), QString("")));
        QCOMPARE(item.pairs.at(2), qMakePair(QString(""), QString("x")));
        // The element's key is 1, so a lookup under key 0 finds nothing.
        QCOMPARE(p.findValue("1004", 0), QString(""));
        QCOMPARE(p.findValue("1004", 1), QString("V2.70"));
        QCOMPARE(p.len(), 2);
        QCOMPARE(p.result(), QString("0"));
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<bool>("newer");
        // Parts are compared as numbers: 70 > 68 here, 100 > 68 in a later row, and 7 < 68.
        QTest::newRow("V2.70 after V2.68") << "V2.68"
                                           << "V2.70" << true;
        QTest::newRow("equal") << "V2.68"
                               << "V2.68" << false;
        QTest::newRow("V2.100 after V2.68") << "V2.68"
                                            << "V2.100" << true;
        QTest::newRow("V2.7 before V2.68") << "V2.68"
                                           << "V2.7" << false;
        QTest::newRow("older major") << "V2.68"
                                     << "V1.99" << false;
        // With an equal prefix, the version with more parts is newer, and the shorter one is not.
        QTest::newRow("longer") << "V2.68"
                                << "V2.68.1" << true;
        QTest::newRow("shorter") << "V2.68.1"
                                 << "V2.68" << false;
        // Leading zeros do not change a part's value, so 068 equals 68 and nothing is newer.
        QTest::newRow("leading zeros") << "V2.068"
                                       << "V2.68" << false;
        // An empty newest version is never newer, while any version beats an empty installed one.
        QTest::newRow("empty newest") << "V2.68"
                                      << "" << false;
        QTest::newRow("empty installed") << ""
                                         << "V1.0" << true;
        // Both parts go beyond the range of an unsigned 64-bit integer (about 1.8 × 10^19), yet
        // they must still compare correctly.
        QTest::newRow("huge numbers") << "V2.99999999999999999998"
                                      << "V2.99999999999999999999" << true;
    }
    void versionOrder()
    {
        QFETCH(QString, installed);
        QFETCH(QString, newest);
        QFETCH(bool, newer);
        QCOMPARE(VersionOrder::isNewer(installed, newest), newer);
    }
};

// Runs the test without a GUI, on a QCoreApplication.
QTEST_GUILESS_MAIN(TestJsonCodec)
#include "tst_jsoncodec.moc"
