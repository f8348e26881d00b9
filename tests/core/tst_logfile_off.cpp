#include "configmanager.h"
#include "logfile.h"
#include "testappfolder.h"

#include <QDir>
#include <QtTest>

// With the settings flag "file" off (the default, and whenever the administrator switch does not
// match) nothing is written and not even the log folder appears.
class TestLogFileOff : public QObject
{
    Q_OBJECT
private slots:
    void writesNothing();
    void damagedSettingsAreLoggedWithoutWidgets();
};

void TestLogFileOff::writesNothing()
{
    TestAppFolder folder;
    // The flag is set in the file, but without the administrator switch it is never read.
    QVERIFY(folder.writeConfig(configXml(QString(), "<file>true</file>")));
    QVERIFY(!ConfigManager::instance()->config().file);
    appendLog("debugLog.txt", "x");
    appendLogf("debugLog.txt", "%d", 1);
    appendLogLinef("taviLog.txt", "%d", 1);
    appendLogNoNewline("debugLog.txt", "x");
    logFailure(1, "A", "b", "c");
    QVERIFY(!QDir(folder.filePath("log")).exists());
}

// The one line that does not wait for the flag: the flag itself was in the file that did not parse.
// A process without widgets (this test, the console tools) gets it on its debug output, not a dock.
void TestLogFileOff::damagedSettingsAreLoggedWithoutWidgets()
{
    TestAppFolder folder;
    QVERIFY(folder.writeConfig("<zavix><menu></zavix>"));
    ConfigManager manager;
    QVERIFY(!manager.config().file);
    const QStringList kept =
        QDir(folder.filePath("data")).entryList({QStringLiteral("config.xml.damaged-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QByteArray log = folder.readFile("log/debugLog.txt");
    QCOMPARE(log.count('\n'), 1);
    QVERIFY(log.contains(folder.filePath("data/" + kept.first()).toUtf8()));
    appendLog("debugLog.txt", "x");
    QCOMPARE(folder.readFile("log/debugLog.txt"), log);
}

QTEST_GUILESS_MAIN(TestLogFileOff)
#include "tst_logfile_off.moc"
