#include "adminsettings.h"
#include "testappfolder.h"

#include <QtTest>

#include <memory>

namespace {
const QString kUser = QStringLiteral("admin");
const QString kPassword = QStringLiteral("314159");
const QByteArray kSalt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
} // namespace

// The iteration count of admin.ini is read within bounds: a count outside them turns the
// administrator switch off, with one line in debugLog.txt, before any hash is computed with it.
class TestAdminSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void iterations_data();
    void iterations();

private:
    std::unique_ptr<TestAppFolder> folder;
};

void TestAdminSettings::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
}

void TestAdminSettings::iterations_data()
{
    QTest::addColumn<QString>("value"); // "-" leaves the key out
    QTest::addColumn<int>("hashedWith");
    QTest::addColumn<bool>("valid");

    QTest::newRow("key missing: the default count") << "-" << int(AdminSettings::kIterations) << true;
    QTest::newRow("the tool's count") << "20000" << 20000 << true;
    QTest::newRow("lowest") << "1000" << 1000 << true;
    QTest::newRow("highest") << "1000000" << 1000000 << true;
    QTest::newRow("one below") << "999" << 999 << false;
    QTest::newRow("zero") << "0" << 20000 << false;
    QTest::newRow("negative") << "-20000" << 20000 << false;
    QTest::newRow("one above") << "1000001" << 20000 << false;
    QTest::newRow("past int") << "2147483648" << 20000 << false;
    QTest::newRow("not a number") << "20k" << 20000 << false;
    QTest::newRow("empty") << "" << 20000 << false;
}

void TestAdminSettings::iterations()
{
    QFETCH(QString, value);
    QFETCH(int, hashedWith);
    QFETCH(bool, valid);

    QByteArray ini = "[admin]\nuser=" + kUser.toUtf8() + "\nsalt=" + kSalt.toHex() +
                     "\nhash=" + AdminSettings::derive(kPassword, kSalt, hashedWith).toHex() + "\n";
    if (value != QLatin1String("-"))
        ini += "iterations=" + value.toUtf8() + "\n";
    // QSettings keeps a parsed file until its size or time changes: every row's file differs in size.
    static int row = 0;
    ini += "; row" + QByteArray(++row, '#') + "\n";
    QVERIFY(folder->writeFile("admin.ini", ini));
    const QByteArray logBefore = folder->readFile("log/debugLog.txt");

    const AdminSettings settings = AdminSettings::load();
    QCOMPARE(settings.isValid(), valid);
    QCOMPARE(settings.matches(kUser, kPassword), valid);

    const QByteArray logAfter = folder->readFile("log/debugLog.txt");
    QVERIFY(logAfter.startsWith(logBefore));
    const QByteArray added = logAfter.mid(logBefore.size());
    QCOMPARE(added.count('\n'), valid ? 0 : 1);
    if (!valid)
        QVERIFY2(added.contains("iterations \"" + value.toUtf8() + "\""), added.constData());
}

QTEST_GUILESS_MAIN(TestAdminSettings)
#include "tst_adminsettings.moc"
