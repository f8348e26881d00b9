/*
 * Exercises ConfigManager against a temporary application folder. Each test writes
 * data/config.xml, and where needed an administrator file, through TestAppFolder, then constructs
 * a manager and compares the twelve flags of the read configuration as one 0/1 string, plus the
 * chip text. Other tests check what construction does to the file on disk: a parsable file stays
 * byte for byte, a damaged or unparsable one is replaced by the default text, and a damaged one is
 * also kept under a time-stamped name and reported in the log. setChip is checked for rewriting
 * only the chip element.
 */
#include "configmanager.h"
#include "printwidget.h"
#include "testappfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

namespace {

// The administrator name and password are used both in the configuration's root element and in the
// administrator file; the readsFlags rows change one of them at a time to show that both must
// match exactly.
const QString kUser = QStringLiteral("admin");
const QString kPassword = QStringLiteral("314159");

// Builds the eight menu elements, all holding the same text, so one row can switch every menu flag
// at once; for "true" the result starts <test name="show">true</test><realTime
// name="show">true</realTime>.
QString allMenu(const QString& value)
{
    QString xml;
    for (const char* name : {"test", "realTime", "debugWidget", "defaultParam", "powerParam", "autoTest",
                             "communication", "dataUpdate"})
        xml += QStringLiteral("<%1 name=\"show\">%2</%1>").arg(QLatin1String(name), value);
    return xml;
}

// Does the same as allMenu for the four debug flags, then adds a chip element carrying chip, the
// only debug value that is text rather than a flag.
QString allDebug(const QString& value, const QString& chip)
{
    QString xml;
    for (const char* name : {"eid", "widget", "main", "file"})
        xml += QStringLiteral("<%1 name=\"show\">%2</%1>").arg(QLatin1String(name), value);
    return xml + QStringLiteral("<chip name=\"show\">%1</chip>").arg(chip);
}

// Builds the two administrator elements; rows that need a partial or unusual root pass their own
// text instead.
QString rootXml(const QString& user, const QString& pwd)
{
    return QStringLiteral("<user>%1</user><pwd>%2</pwd>").arg(user, pwd);
}

// Flags packed in field order, so one column of the table describes the whole record.
QString flagString(const S_Config& c)
{
    // Order matters: positions 1 to 8 are the menu flags in allMenu order and 9 to 12 are the
    // debug flags in allDebug order, so "000001000001" reads as autoTest and file on.
    const bool flags[] = {c.test, c.realTime, c.debugWidget, c.defaultParam, c.powerParam, c.autoTest,
                          c.communication, c.dataUpdate, c.eid, c.widget, c.main, c.file};
    QString s;
    for (bool f : flags)
        s += f ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// These are the exact bytes the manager is expected to write when it creates or replaces the file,
// compared byte for byte, so any change in indentation or element order of the written default
// fails these tests; chip is written as an empty self-closing element.
const char kDefaultFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<zavix>\n"
                            "    <menu>\n"
                            "        <test name=\"show\">false</test>\n"
                            "        <realTime name=\"show\">false</realTime>\n"
                            "        <debugWidget name=\"show\">false</debugWidget>\n"
                            "        <defaultParam name=\"show\">false</defaultParam>\n"
                            "        <powerParam name=\"show\">false</powerParam>\n"
                            "        <autoTest name=\"show\">false</autoTest>\n"
                            "        <communication name=\"show\">false</communication>\n"
                            "        <dataUpdate name=\"show\">false</dataUpdate>\n"
                            "    </menu>\n"
                            "    <debug>\n"
                            "        <eid name=\"show\">false</eid>\n"
                            "        <widget name=\"show\">false</widget>\n"
                            "        <main name=\"show\">false</main>\n"
                            "        <file name=\"show\">false</file>\n"
                            "        <chip name=\"show\"/>\n"
                            "    </debug>\n"
                            "</zavix>\n";

} // namespace

class TestConfigManager : public QObject
{
    Q_OBJECT
private slots:
    void readsFlags_data();
    void readsFlags();
    void keepsDamagedFileBesideDefaults();
    void writesDefaultFileWhenMissing();
    void replacesUnparsableFile();
    void keepsFileThatCannotBeOpened();
    void setChipNeedsChipElement();
    void setChipInsertsIntoEmptyElement();
    void setChipReplacesExistingText();
};

// Each row gives the file text, whether the administrator file exists, the expected flag string
// and the expected chip. Across the rows, only the test flag of the menu is honoured and chip
// stays empty unless a matching root element and the administrator file are both present; for
// example, "no root" yields 100000000000 although every flag in the file is true.
void TestConfigManager::readsFlags_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("adminFile");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("chip");

    const QString menuTrue = allMenu(QStringLiteral("true"));
    const QString debugTrue = allDebug(QStringLiteral("true"), QStringLiteral("WZ410"));

    QTest::newRow("no root: only test") << configXml(menuTrue, debugTrue) << true << "100000000000" << "";
    QTest::newRow("admin: everything") << configXml(menuTrue, debugTrue, rootXml(kUser, kPassword)) << true
                                       << "111111111111" << "WZ410";
    QTest::newRow("admin without installation setting")
        << configXml(menuTrue, debugTrue, rootXml(kUser, kPassword)) << false << "100000000000" << "";
    QTest::newRow("user differs in case") << configXml(menuTrue, debugTrue, rootXml("Admin", kPassword)) << true
                                          << "100000000000" << "";
    QTest::newRow("wrong password") << configXml(menuTrue, debugTrue, rootXml(kUser, "314158")) << true
                                    << "100000000000" << "";
    QTest::newRow("password missing") << configXml(menuTrue, debugTrue, "<user>admin</user>") << true
                                      << "100000000000" << "";
    // Only the exact text true counts: " true", "True", "TRUE" and "1" all read as off, so of the
    // six flags given only autoTest (position 6) and file (position 12) are on.
    QTest::newRow("flag texts must be exactly true")
        << configXml("<test> true</test><realTime>True</realTime><autoTest>true</autoTest>",
                     "<eid>TRUE</eid><file>true</file><main>1</main>", rootXml(kUser, kPassword))
        << true << "000001000001" << "";
    // A missing section turns off only its own flags; the other section and chip are still read.
    QTest::newRow("no menu element") << configXml(QString(), debugTrue, rootXml(kUser, kPassword)) << true
                                     << "000000001111" << "WZ410";
    QTest::newRow("no debug element") << configXml(menuTrue, QString(), rootXml(kUser, kPassword)) << true
                                      << "111111110000" << "";
    // Root comes before the other sections and its children are reversed, yet it still
    // authenticates; dataUpdate is position 8 and main position 11.
    QTest::newRow("element order does not matter")
        << QByteArray("<zavix><root><pwd>314159</pwd><user>admin</user></root>"
                      "<debug><chip>X1</chip><main>true</main></debug><menu><dataUpdate>true</dataUpdate></menu>"
                      "</zavix>")
        << true << "000000010010" << "X1";
}

void TestConfigManager::readsFlags()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, adminFile);
    QFETCH(QString, flags);
    QFETCH(QString, chip);

    // Each row gets a fresh folder, so no file of an earlier row can leak into this one.
    TestAppFolder folder;
    QVERIFY(folder.writeConfig(xml));
    if (adminFile)
        QVERIFY(folder.writeAdmin(kUser, kPassword));
    ConfigManager manager;
    const S_Config config = manager.config();
    QCOMPARE(flagString(config), flags);
    QCOMPARE(config.chip, chip);
    // Reading never rewrites a parsable file.
    QCOMPARE(folder.readFile("data/config.xml"), xml);
}

// Runs before any other test of this process writes a log line: the log folder is fixed by the first one.
void TestConfigManager::keepsDamagedFileBesideDefaults()
{
    TestAppFolder folder;
    QVERIFY(folder.writeAdmin(kUser, kPassword));
    QByteArray xml = configXml(allMenu("true"), allDebug("true", "WZ410"), rootXml(kUser, kPassword));
    QVERIFY(xml.contains("</debug>"));
    // Swapping one end tag makes the XML malformed while the text otherwise stays one that
    // readsFlags accepts, so the defaults below come from the damage alone.
    xml.replace("</debug>", "</debgu>"); // one broken end tag
    QVERIFY(folder.writeConfig(xml));
    // start and end bracket the construction so that the second-resolution stamp in the kept
    // file's name can be checked against them.
    const QDateTime start = QDateTime::currentDateTime();

    ConfigManager manager;
    const QDateTime end = QDateTime::currentDateTime();
    // Every flag is off even with the administrator file in place, because the defaults replace
    // the whole file, root element included.
    QCOMPARE(flagString(manager.config()), QStringLiteral("000000000000"));
    QCOMPARE(folder.readFile("data/config.xml"), QByteArray(kDefaultFile));

    const QDir data(folder.filePath("data"));
    // Exactly one copy is expected, named config.xml.damaged-yyyyMMdd-hhmmss.
    const QStringList kept = data.entryList({QStringLiteral("config.xml.damaged-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QRegularExpressionMatch stamp =
        QRegularExpression(QStringLiteral("^config\\.xml\\.damaged-(\\d{8}-\\d{6})$")).match(kept.first());
    QVERIFY2(stamp.hasMatch(), qPrintable(kept.first()));
    const QDateTime when = QDateTime::fromString(stamp.captured(1), QStringLiteral("yyyyMMdd-hhmmss"));
    QVERIFY(when.isValid());
    // The stamp is cut to whole seconds, so it may lie up to a second before start; for example, a
    // start of 12:00:00.700 and a stamp of 12:00:00 give secsTo 0. The stamp must not lie after
    // end.
    QVERIFY(when.secsTo(start) <= 1 && when.secsTo(end) >= 0);
    // The copy holds the damaged bytes unchanged.
    QCOMPARE(folder.readFile("data/" + kept.first()), xml);

    const QString configPath = folder.filePath("data/config.xml");
    const QString keptPath = folder.filePath("data/" + kept.first());
    // QTRY_VERIFY polls, which gives the event loop time to deliver the message to the print
    // widget; the message names both the kept path and the replaced path.
    QTRY_VERIFY(PrintWidget::instance()->browser()->toPlainText().contains(keptPath));
    QVERIFY(PrintWidget::instance()->browser()->toPlainText().contains(configPath));
    // The log line is written although the defaults switch logging off: the switch was in the lost file.
    const QByteArray log = folder.readFile("log/debugLog.txt");
    // There is a single line, so construction logged the damage once.
    QCOMPARE(log.count('\n'), 1);
    QVERIFY(log.contains(keptPath.toUtf8()));
    QVERIFY(log.contains(configPath.toUtf8()));

    // Damaged again, maybe within the same second: the first copy is not overwritten.
    QVERIFY(folder.writeConfig("<zavix><menu>"));
    // The unterminated "<zavix><menu>" counts as damaged too; a second copy appears beside the
    // first rather than replacing it.
    ConfigManager again;
    QCOMPARE(data.entryList({QStringLiteral("config.xml.damaged-*")}, QDir::Files).size(), 2);
    QCOMPARE(folder.readFile("data/" + kept.first()), xml);
    QCOMPARE(folder.readFile("data/config.xml"), QByteArray(kDefaultFile));
}

void TestConfigManager::writesDefaultFileWhenMissing()
{
    TestAppFolder folder;
    // rmdir removes only an empty folder; with data gone, the manager has to create the folder as
    // well as the file.
    QDir(folder.path()).rmdir(QStringLiteral("data"));
    ConfigManager manager;
    QCOMPARE(folder.readFile("data/config.xml"), QByteArray(kDefaultFile));
    // Nothing was there to keep.
    QCOMPARE(QDir(folder.filePath("data")).entryList(QDir::Files), QStringList{"config.xml"});
    // No log folder appears, so a missing file is not reported as damage.
    QVERIFY(!QFileInfo::exists(folder.filePath("log")));
    QCOMPARE(flagString(manager.config()), QStringLiteral("000000000000"));
    QVERIFY(manager.config().chip.isEmpty());
}

void TestConfigManager::replacesUnparsableFile()
{
    TestAppFolder folder;
    QVERIFY(folder.writeConfig("this is not <xml"));
    ConfigManager manager;
    QCOMPARE(folder.readFile("data/config.xml"), QByteArray(kDefaultFile));
}

void TestConfigManager::keepsFileThatCannotBeOpened()
{
    // A path that exists but cannot be opened as a file: it must survive untouched.
    TestAppFolder folder;
    // mkpath makes config.xml a folder with a child, so the path exists but no file can be opened
    // at it.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("data/config.xml/keep")));
    ConfigManager manager;
    QVERIFY(QFileInfo(folder.filePath("data/config.xml")).isDir());
    QVERIFY(QFileInfo::exists(folder.filePath("data/config.xml/keep")));
    // All flags off here come from the in-memory defaults; the folder is neither removed nor
    // replaced.
    QCOMPARE(flagString(manager.config()), QStringLiteral("000000000000"));
}

void TestConfigManager::setChipNeedsChipElement()
{
    TestAppFolder folder;
    // The debug section holds only eid and has no chip element.
    const QByteArray xml = configXml(allMenu("false"), "<eid>false</eid>");
    QVERIFY(folder.writeConfig(xml));
    ConfigManager manager;
    // setChip returns false and leaves the file byte for byte as it was.
    QVERIFY(!manager.setChip(QStringLiteral("WZ500")));
    QCOMPARE(folder.readFile("data/config.xml"), xml);
}

void TestConfigManager::setChipInsertsIntoEmptyElement()
{
    TestAppFolder folder;
    ConfigManager manager; // writes the default file, whose chip element is empty
    QVERIFY(manager.setChip(QStringLiteral("WZ500")));
    QByteArray expected(kDefaultFile);
    // Only the chip element changes: the self-closing form becomes an element holding the new
    // text, and every other byte of the default stays.
    expected.replace("<chip name=\"show\"/>", "<chip name=\"show\">WZ500</chip>");
    QCOMPARE(folder.readFile("data/config.xml"), expected);
    // The running program keeps the chip it started with.
    QVERIFY(manager.config().chip.isEmpty());
}

void TestConfigManager::setChipReplacesExistingText()
{
    TestAppFolder folder;
    QVERIFY(folder.writeAdmin(kUser, kPassword));
    QVERIFY(folder.writeConfig(
        configXml(allMenu("true"), allDebug("false", "WZ410"), rootXml(kUser, kPassword))));
    ConfigManager manager;
    QVERIFY(manager.setChip(QStringLiteral("WZ800")));
    // A second manager reads the file anew, so its config shows what setChip wrote.
    ConfigManager reread;
    QCOMPARE(reread.config().chip, QStringLiteral("WZ800"));
    // The administrator element survives the rewrite, so the switch still holds.
    QCOMPARE(flagString(reread.config()), QStringLiteral("111111110000"));
    // The old chip text is gone from the file, replaced rather than kept beside the new one.
    QVERIFY(!folder.readFile("data/config.xml").contains("WZ410"));
}

QTEST_MAIN(TestConfigManager)
#include "tst_configmanager.moc"
