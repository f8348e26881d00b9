/*
 * Exercises the file log helpers against a temporary application folder. appendLog and its
 * formatted variants write stamped lines under log/, and a file already past kLogFileCap is
 * started again. Multi-line and UTF-8 text is kept, failureLine fills its text in one pass, and
 * two threads appending at once never mix inside a line. initTestCase turns the file log on once
 * for every later test. firstLineCreatesFolder is declared first, so it runs before anything else
 * has written, while the log folder does not exist yet.
 */
#include "logfile.h"
#include "testappfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
// Matches one written line without its line feed: the "[Qt]" tag, a stamp to the second, then the
// message in capture 1, with no space between stamp and text.
const QRegularExpression kStamped(QStringLiteral("^\\[Qt\\]\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\](.*)$"));
}

class TestLogFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstLineCreatesFolder();
    void capBoundary_data();
    void capBoundary();
    void embeddedLineFeedAndUtf8();
    void formattedVariants();
    void failureLineFillsInOnePass();
    void concurrentWritersKeepLinesWhole();

private:
    QByteArray read(const QString& name) const { return folder->readFile("log/" + name); }
    std::unique_ptr<TestAppFolder> folder;
};

void TestLogFile::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->enableFileLog());
}

void TestLogFile::firstLineCreatesFolder()
{
    QVERIFY(!QDir(folder->filePath("log")).exists());
    appendLog("debugLog.txt", "hello");
    QVERIFY(QDir(folder->filePath("log")).exists());
    QCOMPARE(logDirPath(), folder->filePath("log/"));
    const QList<QByteArray> lines = read("debugLog.txt").split('\n');
    // A single line that ends in a line feed splits into the line and an empty tail, which gives
    // two parts.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().isEmpty());
    const auto match = kStamped.match(QString::fromUtf8(lines.first()));
    QVERIFY2(match.hasMatch(), lines.first());
    QCOMPARE(match.captured(1), QStringLiteral("hello"));
}

void TestLogFile::capBoundary_data()
{
    QTest::addColumn<int>("existingSize");
    QTest::addColumn<bool>("restarted");
    // The cap is a strict greater-than test. A file of exactly kLogFileCap bytes is still appended
    // to, while one byte more makes the writer start the file again.
    QTest::newRow("exactly at the cap: appended") << int(kLogFileCap) << false;
    QTest::newRow("one byte over: started again") << int(kLogFileCap) + 1 << true;
}

void TestLogFile::capBoundary()
{
    QFETCH(int, existingSize);
    QFETCH(bool, restarted);
    const QString name = QStringLiteral("cap%1.txt").arg(existingSize);
    QVERIFY(folder->writeFile("log/" + name, QByteArray(existingSize, 'x')));
    appendLog(name, "tail");
    const QByteArray content = read(name);
    QVERIFY(content.endsWith("]tail\n"));
    if (restarted) {
        QVERIFY(!content.contains('x'));
        QCOMPARE(content.count('\n'), 1);
    } else {
        QVERIFY(content.startsWith(QByteArray(existingSize, 'x')));
        QVERIFY(content.size() > kLogFileCap);
    }
}

void TestLogFile::embeddedLineFeedAndUtf8()
{
    appendLog("mixed.txt", QStringLiteral("数据库错误\nsecond"));
    const QList<QByteArray> lines = read("mixed.txt").split('\n');
    // An embedded line feed is written as it is, so the second part gets no stamp of its own. The
    // final line feed makes the empty third part.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(kStamped.match(QString::fromUtf8(lines[0])).captured(1), QStringLiteral("数据库错误"));
    QCOMPARE(lines[1], QByteArray("second"));
}

void TestLogFile::formattedVariants()
{
    appendLogf("fmt.txt", "a=%d;", 5);
    appendLogLinef("fmt.txt", "b=%s", "x");
    appendLogNoNewline("fmt.txt", "c");
    const QString text = QString::fromUtf8(read("fmt.txt"));
    // appendLogf and appendLogLinef put a space after the tag and after the stamp, which appendLog
    // does not. Only appendLogLinef adds a line feed, and appendLogNoNewline keeps the appendLog
    // layout without the line feed.
    const QRegularExpression expected(QStringLiteral(
        "^\\[Qt\\] \\[[-: \\d]{19}\\] a=5;\\[Qt\\] \\[[-: \\d]{19}\\] b=x\n\\[Qt\\]\\[[-: \\d]{19}\\]c$"));
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));

    const QByteArray longText(6000, 'y');
    appendLogLinef("long.txt", "%s", longText.constData());
    const QByteArray content = read("long.txt");
    // The formatted text is cut to 5119 characters, so the 6000 'y' come out as 5119.
    QCOMPARE(content.count('y'), 5119);
}

void TestLogFile::failureLineFillsInOnePass()
{
    const QString message = QStringLiteral("Exec sql is failed[error:near %1][sql:SELECT '%2']");
    // The %1 and %2 inside the message stay literal in the result, as the test expects from a
    // single fill.
    QCOMPARE(failureLine(42, "DbManager", "findChipsTable", message),
             QStringLiteral("[Line:42] DbManager::findChipsTable() Exec sql is failed[error:near %1][sql:SELECT '%2']"));
    logFailure(7, "SerialWorker", "open", "100%");
    QVERIFY(read("debugLog.txt").contains("][Line:7] SerialWorker::open() 100%\n"));
}

void TestLogFile::concurrentWritersKeepLinesWhole()
{
    constexpr int kLines = 400;
    auto writer = [](char tag) {
        return QThread::create([tag] {
            for (int i = 0; i < kLines; ++i)
                appendLog("threads.txt", QStringLiteral("%1-%2-%3").arg(QChar(tag)).arg(i).arg(QString(20, QChar(tag))));
        });
    };
    std::unique_ptr<QThread> a(writer('a'));
    std::unique_ptr<QThread> b(writer('b'));
    a->start();
    b->start();
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));

    const QList<QByteArray> lines = read("threads.txt").split('\n');
    // Each of the 2 × 400 appends gives one whole line, plus the empty part after the last line
    // feed: 801 parts.
    QCOMPARE(lines.size(), 2 * kLines + 1);
    int perTag[2] = {0, 0};
    const QRegularExpression body(QStringLiteral("^([ab])-(\\d+)-(a{20}|b{20})$"));
    for (int i = 0; i < 2 * kLines; ++i) {
        const auto m = body.match(kStamped.match(QString::fromUtf8(lines[i])).captured(1));
        QVERIFY2(m.hasMatch(), lines[i]);
        // The repeated letters must match the tag, so a line built from two writers' pieces fails
        // here.
        QCOMPARE(m.captured(3).at(0), m.captured(1).at(0));
        // The bool picks the counter: tag a (false) counts in slot 0 and tag b (true) in slot 1.
        ++perTag[m.captured(1) == QLatin1String("b")];
    }
    QCOMPARE(perTag[0], kLines);
    QCOMPARE(perTag[1], kLines);
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
