/*
 * Checks how ServerSettings::load reads the two ports of its ini file. Each data row writes a new
 * file that either sets each port key or leaves it out, then loads the file. It compares the
 * parsed ports and lanHost, and looks only at the lines added to debugLog.txt during that one
 * load. initTestCase turns the file log on once, so every row appends to the same log and is
 * measured against a snapshot taken just before its load.
 */
#include "serversettings.h"
#include "testappfolder.h"

#include <QtTest>

#include <memory>

// The ports of server.ini are read within 1..65535; any other value makes that server unusable
// (port 0) with one line in debugLog.txt, whatever else the file says.
class TestServerSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ports_data();
    void ports();

private:
    // Lives for the whole run: each row overwrites the settings file in this one folder, and the
    // log keeps growing across rows.
    std::unique_ptr<TestAppFolder> folder;
};

void TestServerSettings::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->enableFileLog());
}

void TestServerSettings::ports_data()
{
    QTest::addColumn<QString>("lanPort"); // "-" leaves the key out
    QTest::addColumn<QString>("publicPort");
    QTest::addColumn<int>("lan");
    QTest::addColumn<int>("pub");
    QTest::addColumn<QStringList>("named"); // keys the log line names; empty: no line

    // With both keys left out, the defaults come back and nothing is logged: 8080 for the LAN port
    // and 8088 for the public one.
    QTest::newRow("defaults") << "-" << "-" << 8080 << 8088 << QStringList();
    QTest::newRow("given") << "9000" << "9001" << 9000 << 9001 << QStringList();
    QTest::newRow("bounds") << "1" << "65535" << 1 << 65535 << QStringList();
    QTest::newRow("zero") << "0" << "-" << 0 << 8088 << QStringList{"lanPort \"0\""};
    QTest::newRow("one past") << "65536" << "-" << 0 << 8088 << QStringList{"lanPort \"65536\""};
    QTest::newRow("negative") << "-8080" << "-" << 0 << 8088 << QStringList{"lanPort \"-8080\""};
    QTest::newRow("empty") << "" << "-" << 0 << 8088 << QStringList{"lanPort \"\""};
    // A value past the range of int is still only a bad port, and the log line names its raw text.
    QTest::newRow("public past int") << "-" << "99999999999" << 8080 << 0
                                     << QStringList{"publicPort \"99999999999\""};
    // Two bad keys in one file: both must be named, yet the line count below must still be exactly
    // one.
    QTest::newRow("both, one line") << "http" << "8088x" << 0 << 0
                                    << QStringList{"lanPort \"http\"", "publicPort \"8088x\""};
}

void TestServerSettings::ports()
{
    QFETCH(QString, lanPort);
    QFETCH(QString, publicPort);
    QFETCH(int, lan);
    QFETCH(int, pub);
    QFETCH(QStringList, named);

    QByteArray ini = "[server]\nlanHost=127.0.0.2\npublicHost=127.0.0.3\n";
    if (lanPort != QLatin1String("-"))
        ini += "lanPort=" + lanPort.toUtf8() + "\n";
    if (publicPort != QLatin1String("-"))
        ini += "publicPort=" + publicPort.toUtf8() + "\n";
    // QSettings keeps a parsed file until its size or time changes: every row's file differs in size.
    static int row = 0;
    // Row 1 appends "; row#", row 2 "; row##", and so on, which is why the counter is static and
    // grows by one on each call.
    ini += "; row" + QByteArray(++row, '#') + "\n";
    QVERIFY(folder->writeFile(ServerSettings::fileName(), ini));
    const QByteArray logBefore = folder->readFile("log/debugLog.txt");

    const ServerSettings settings = ServerSettings::load();
    QCOMPARE(settings.lanPort, lan);
    QCOMPARE(settings.publicPort, pub);
    QCOMPARE(settings.lanHost, QStringLiteral("127.0.0.2"));

    const QByteArray logAfter = folder->readFile("log/debugLog.txt");
    // The log only grows by appending, so everything before the snapshot must be unchanged and
    // only the tail is this load's output.
    QVERIFY(logAfter.startsWith(logBefore));
    const QByteArray added = logAfter.mid(logBefore.size());
    // One line for any failing row, however many keys it names, and none for a valid file.
    QCOMPARE(added.count('\n'), named.isEmpty() ? 0 : 1);
    for (const QString& key : named)
        QVERIFY2(added.contains(key.toUtf8()), added.constData());
}

QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
