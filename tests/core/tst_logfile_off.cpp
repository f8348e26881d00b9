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

QTEST_GUILESS_MAIN(TestLogFileOff)
#include "tst_logfile_off.moc"
