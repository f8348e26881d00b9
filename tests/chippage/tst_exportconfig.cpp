/*
 * Runs ExportConfigDialog::exportConfig end to end against a scripted prompter, checking the exact
 * bytes of the written header (.h) or raw (.sbin) file, the save and message-box questions it
 * asks, which file it offers to open and the folder it remembers. Each test queues answers in
 * prompter->fileAnswers and boxAnswers before the call, then reads the recorded fileAsks and
 * boxAsks to see what was asked and in what order. initTestCase fixes the settings location, the
 * file URL handler and the dialog clock once for the whole run. init and cleanup give every test a
 * fresh database folder, output directory and prompter, and clear the remembered path. The chip's
 * cid picks the format: the data rows use 90 for a header and 11 for a raw file.
 */
#include "exportconfigdialog.h"
#include "fileopener.h"
#include "fixturechippage.h"
#include "permissionchecks.h"
#include "scriptedprompter.h"
#include "testappfolder.h"

#include <QDesktopServices>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestExportConfig : public QObject
{
    Q_OBJECT

public slots:
    // Registered in initTestCase as the handler for file URLs, so a request to open a written file
    // lands in opened instead of launching a program.
    void openFile(const QUrl& url) { opened.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerIsByteExact();
    void rawFileIsByteExact();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void openQuestion_data();
    void openQuestion();
    void refusedOpenIsTold();
    void typedNameGetsTheSuffix_data();
    void typedNameGetsTheSuffix();
    void replacingAsksAboutTheWrittenFile_data();
    void replacingAsksAboutTheWrittenFile();
    void lastFolderIsRemembered();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
    void lockedFolderWritesTargetInPlace_data();
    void lockedFolderWritesTargetInPlace();
    void emptyImage();
    void nonAsciiNamesKeepTheirBytes();

private:
    // Each call assembles register data afresh from the fixture chip page.
    S_RegData fixtureConfiguration();

    // Holds the test database that init builds from the base schema plus the chip page fixture; it
    // is reset in cleanup.
    std::unique_ptr<TestAppFolder> folder;
    // Must outlive every test because QSettings::setPath points user-scope native settings at it
    // for the whole run.
    std::unique_ptr<QTemporaryDir> settingsDir;
    // Fresh for each test; several tests assert on its full file list, so only the export may
    // write there.
    std::unique_ptr<QTemporaryDir> out;
    // Tests queue answers in fileAnswers and boxAnswers and inspect the recorded fileAsks and
    // boxAsks.
    std::unique_ptr<ScriptedPrompter> prompter;
    // URLs handed to openFile; cleared in init so each test sees only its own open requests.
    QList<QUrl> opened;
};

void TestExportConfig::initTestCase()
{
    settingsDir = std::make_unique<QTemporaryDir>();
    // Keeps the last_config_path setting out of the real user's settings and shares it only within
    // this run.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir->path());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openFile");
    // A fixed clock makes any time stamp the dialog writes identical on every run, which the
    // byte-exact comparisons with the expected files depend on.
    ExportConfigDialog::setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(8, 9, 10, 123)); });
}

void TestExportConfig::init()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/chippage.sql")}));
    out = std::make_unique<QTemporaryDir>();
    prompter = std::make_unique<ScriptedPrompter>();
    // Forgetting the remembered folder makes each test's first save question start from the
    // default name, which headerIsByteExact and lastFolderIsRemembered rely on.
    QSettings(QStringLiteral("config"), QStringLiteral("zavix")).remove(QStringLiteral("last_config_path"));
    opened.clear();
}

void TestExportConfig::cleanup()
{
    // Restores the default opener after refusedOpenIsTold replaced it; that lambda captures a
    // local list that would otherwise dangle in later tests.
    FileOpener::setOpener(nullptr);
    prompter.reset();
    out.reset();
    folder.reset();
}

S_RegData TestExportConfig::fixtureConfiguration()
{
    QWidget holder;
    auto* page = new FixtureChipPage(pagetest::fixtureChip());
    pagetest::buildPage(page, &holder);
    return pagetest::assemble(page, {1, 2, 3});
}

// The single file answer saves to rfconfig.h and the Cancel answers the open question that follows
// a header, so nothing is opened.
void TestExportConfig::headerIsByteExact()
{
    const S_RegData data = fixtureConfiguration();
    const QString path = out->filePath(QStringLiteral("rfconfig.h"));
    prompter->fileAnswers << path;
    prompter->boxAnswers << QMessageBox::Cancel;
    ExportConfigDialog dialog;
    QVERIFY(dialog.exportConfig(pagetest::fixtureChip(), data));
    QCOMPARE(readAll(path), readAll(sourceFilePath(QStringLiteral("tests/chippage/expected/rfconfig.h"))));
    QCOMPARE(prompter->fileAsks.size(), 1);
    QCOMPARE(prompter->fileAsks.at(0).caption, QStringLiteral("please save data config file"));
    QCOMPARE(prompter->fileAsks.at(0).filter, QStringLiteral(".h(*.h)"));
    // With no folder remembered yet, the save question starts from the bare default name without a
    // directory.
    QCOMPARE(prompter->fileAsks.at(0).dir, QStringLiteral("rfconfig"));
    QVERIFY(opened.isEmpty());
}

void TestExportConfig::rawFileIsByteExact()
{
    S_ChipsTable chip = pagetest::fixtureChip();
    const S_RegData data = fixtureConfiguration();
    // Changing cid to 11 switches the export to a raw .sbin file, compared byte for byte with its
    // expected file.
    chip.cid = 11;
    const QString path = out->filePath(QStringLiteral("rfconfig.sbin"));
    prompter->fileAnswers << path;
    ExportConfigDialog dialog;
    QVERIFY(dialog.exportConfig(chip, data));
    QCOMPARE(readAll(path), readAll(sourceFilePath(QStringLiteral("tests/chippage/expected/rfconfig.sbin"))));
    QCOMPARE(prompter->fileAsks.at(0).filter, QStringLiteral(".sbin(*.sbin)"));
    // No question follows a raw file.
    QVERIFY(prompter->boxAsks.isEmpty());
}

void TestExportConfig::cancelWritesNothing_data()
{
    QTest::addColumn<int>("cid");
    QTest::newRow("header") << 90;
    QTest::newRow("raw") << 11;
}

void TestExportConfig::cancelWritesNothing()
{
    QFETCH(int, cid);
    S_ChipsTable chip = pagetest::fixtureChip();
    chip.cid = cid;
    ExportConfigDialog dialog;
    // Nothing is queued for the save question, and the export must then return false, ask nothing
    // further, remember no folder and leave the output directory empty.
    QVERIFY(!dialog.exportConfig(chip, fixtureConfiguration()));
    QVERIFY(prompter->boxAsks.isEmpty());
    QVERIFY(!QSettings(QStringLiteral("config"), QStringLiteral("zavix"))
                 .contains(QStringLiteral("last_config_path")));
    QVERIFY(QDir(out->path()).entryList(QDir::Files).isEmpty());
}

void TestExportConfig::openQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("OK opens") << int(QMessageBox::Ok) << true;
    QTest::newRow("Cancel does not") << int(QMessageBox::Cancel) << false;
}

void TestExportConfig::openQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, opens);
    const QString path = out->filePath(QStringLiteral("board.h"));
    prompter->fileAnswers << path;
    // The open question's answer decides the outcome: Ok hands the file URL to openFile, while
    // Cancel leaves opened empty.
    prompter->boxAnswers << QMessageBox::StandardButton(answer);
    ExportConfigDialog dialog;
    QVERIFY(dialog.exportConfig(pagetest::fixtureChip(), fixtureConfiguration()));
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
    // The question names only the file, not the folder it was written to.
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Do you want to open board.h"));
    QCOMPARE(prompter->boxAsks.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opened.at(0), QUrl::fromLocalFile(path));
}

// A desktop without a program for headers: the user learns where the written file is.
void TestExportConfig::refusedOpenIsTold()
{
    QList<QUrl> asked;
    // The replacement opener records the URL and returns false, as when the desktop has no program
    // for the file type; the dialog must then show a second, warning box with only Ok that names
    // the folder holding the file.
    FileOpener::setOpener([&asked](const QUrl& url) {
        asked << url;
        return false;
    });
    const QString path = out->filePath(QStringLiteral("board.h"));
    prompter->fileAnswers << path;
    prompter->boxAnswers << QMessageBox::Ok;
    ExportConfigDialog dialog;
    QVERIFY(dialog.exportConfig(pagetest::fixtureChip(), fixtureConfiguration()));
    QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(prompter->boxAsks.size(), 2);
    QCOMPARE(prompter->boxAsks.at(1).kind, QStringLiteral("warning"));
    QCOMPARE(prompter->boxAsks.at(1).title, QStringLiteral("Tips"));
    QCOMPARE(
        prompter->boxAsks.at(1).text,
        QStringLiteral("Could not open board.h: there is no program for this file type. The file is in %1.")
            .arg(out->path()));
    QCOMPARE(prompter->boxAsks.at(1).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestExportConfig::typedNameGetsTheSuffix_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // typed is the name given to the save question and written the single file expected
    // afterwards: the format's suffix is appended unless the name already ends in it, so my.config
    // becomes my.config.h rather than losing .config.
    QTest::newRow("header, bare name") << 90 << "rfconfig"
                                       << "rfconfig.h";
    QTest::newRow("header, suffix typed") << 90 << "rfconfig.h"
                                          << "rfconfig.h";
    QTest::newRow("header, another dot-part") << 90 << "my.config"
                                              << "my.config.h";
    QTest::newRow("raw, bare name") << 11 << "rfconfig"
                                    << "rfconfig.sbin";
    QTest::newRow("raw, suffix typed") << 11 << "rfconfig.sbin"
                                       << "rfconfig.sbin";
}

void TestExportConfig::typedNameGetsTheSuffix()
{
    QFETCH(int, cid);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    S_ChipsTable chip = pagetest::fixtureChip();
    chip.cid = cid;
    prompter->fileAnswers << out->filePath(typed);
    prompter->boxAnswers << QMessageBox::Cancel;
    ExportConfigDialog dialog;
    QVERIFY(dialog.exportConfig(chip, fixtureConfiguration()));
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList{written});
    // A raw file has no text header and no open question, so raw rows end after the file list
    // check.
    if (cid == 11)
        return;
    // The header and the question name the file as written.
    QVERIFY(readAll(out->filePath(written)).contains(" * @File     \t: " + written.toUtf8() + '\n'));
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Do you want to open %1").arg(written));
}

void TestExportConfig::replacingAsksAboutTheWrittenFile_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("answer"); // to the replace question, when it comes
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("header, dotted name, No") << 90 << "my.config"
                                             << "my.config.h"
                                             << "my.config.h" << no;
    QTest::newRow("header, dotted name, Yes") << 90 << "my.config"
                                              << "my.config.h"
                                              << "my.config.h" << yes;
    QTest::newRow("header, bare name, No") << 90 << "hdr1"
                                           << "hdr1.h"
                                           << "hdr1.h" << no;
    QTest::newRow("header, suffix typed, Yes") << 90 << "hdr1.h"
                                               << "hdr1.h"
                                               << "hdr1.h" << yes;
    // Only my.config exists, which differs from the written my.config.h, so no replace question
    // comes and the hand-made file must stay untouched.
    QTest::newRow("header, only the typed name exists") << 90 << "my.config"
                                                        << "my.config"
                                                        << "my.config.h" << yes;
    QTest::newRow("raw, dotted name, No") << 11 << "raw.v1"
                                          << "raw.v1.sbin"
                                          << "raw.v1.sbin" << no;
    QTest::newRow("raw, dotted name, Yes") << 11 << "raw.v1"
                                           << "raw.v1.sbin"
                                           << "raw.v1.sbin" << yes;
}

// Whatever name was typed, the question is about the file that would really be written: No keeps it
// byte for byte and asks for a name again (cancelled here), Yes writes it.
void TestExportConfig::replacingAsksAboutTheWrittenFile()
{
    QFETCH(int, cid);
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QString, written);
    QFETCH(int, answer);
    S_ChipsTable chip = pagetest::fixtureChip();
    chip.cid = cid;
    const QByteArray old("made by hand, not by the export\n");
    {
        QFile file(out->filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // The replace question comes only when the file the export would actually write already
    // exists; in the only-typed-name row asked is false and no answer is queued for it.
    const bool asked = existing == written;
    prompter->fileAnswers << out->filePath(typed);
    if (asked)
        prompter->boxAnswers << QMessageBox::StandardButton(answer);
    // The last answer covers the open question after a header is saved; in raw rows and in No rows
    // it stays unused.
    prompter->boxAnswers << QMessageBox::Cancel; // not opened afterwards
    ExportConfigDialog dialog;
    const bool saved = dialog.exportConfig(chip, fixtureConfiguration());

    const QString replace = written + QStringLiteral(" already exists.\nDo you want to replace it?");
    // Checks both ways: when asked, the first box must be the replace question naming the written
    // file; when not, the first box, if any, must be something else.
    QCOMPARE(!prompter->boxAsks.isEmpty() && prompter->boxAsks.at(0).text == replace, asked);
    if (asked) {
        QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("please save data config file"));
        QCOMPARE(prompter->boxAsks.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // Saving succeeds unless the replace question was answered No; a No leads to a second save
    // question starting at the written path, which gets no answer here, so the export returns
    // false.
    const bool replaced = !asked || answer == QMessageBox::Yes;
    QCOMPARE(saved, replaced);
    if (!replaced) {
        QCOMPARE(readAll(out->filePath(written)), old);
        QCOMPARE(prompter->fileAsks.size(), 2);
        QCOMPARE(prompter->fileAsks.at(1).dir, out->filePath(written));
        return;
    }
    const QByteArray bytes = readAll(out->filePath(written));
    if (cid == 11)
        QCOMPARE(bytes, readAll(sourceFilePath(QStringLiteral("tests/chippage/expected/rfconfig.sbin"))));
    else
        QVERIFY(bytes.contains(" * @File     \t: " + written.toUtf8() + '\n'));
    QCOMPARE(prompter->fileAsks.size(), 1);
    // In the only-typed-name row the differently named hand-made file must survive the export
    // unchanged.
    if (existing != written)
        QCOMPARE(readAll(out->filePath(existing)), old);
}

void TestExportConfig::lastFolderIsRemembered()
{
    QDir(out->path()).mkpath(QStringLiteral("sub"));
    const QString path = out->filePath(QStringLiteral("sub/first.h"));
    // The empty second answer cancels the second export, whose save question is still recorded.
    prompter->fileAnswers << path << QString();
    prompter->boxAnswers << QMessageBox::Cancel;
    ExportConfigDialog dialog;
    QVERIFY(dialog.exportConfig(pagetest::fixtureChip(), fixtureConfiguration()));
    QVERIFY(!dialog.exportConfig(pagetest::fixtureChip(), fixtureConfiguration()));
    QCOMPARE(prompter->fileAsks.size(), 2);
    // The second question starts in the subfolder of the first saved file, joined with the default
    // name rfconfig, showing that the folder was remembered between calls.
    QCOMPARE(prompter->fileAsks.at(1).dir, out->filePath(QStringLiteral("sub/rfconfig")));
}

void TestExportConfig::unwritableTargetIsReported_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("name");
    // The missing subfolder is never created, so the target cannot be written; the export still
    // returns true but shows one Ok-only Tips box that is not the open question, and opens
    // nothing.
    QTest::newRow("header") << 90 << "missing/rfconfig.h";
    QTest::newRow("raw") << 11 << "missing/rfconfig.sbin";
}

void TestExportConfig::unwritableTargetIsReported()
{
    QFETCH(int, cid);
    QFETCH(QString, name);
    S_ChipsTable chip = pagetest::fixtureChip();
    chip.cid = cid;
    const QString path = out->filePath(name);
    prompter->fileAnswers << path;
    ExportConfigDialog dialog;
    QVERIFY(dialog.exportConfig(chip, fixtureConfiguration()));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
    QCOMPARE(prompter->boxAsks.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!prompter->boxAsks.at(0).text.startsWith(QStringLiteral("Do you want to open")));
    QVERIFY(opened.isEmpty());
}

void TestExportConfig::lockedFolderWritesTargetInPlace_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("header") << 90 << "rfconfig.h" << "tests/chippage/expected/rfconfig.h";
    QTest::newRow("raw") << 11 << "rfconfig.sbin" << "tests/chippage/expected/rfconfig.sbin";
}

// A folder that takes no new files (so no temporary file beside the target) but whose target file
// may be written: the export writes the file in place instead of failing.
void TestExportConfig::lockedFolderWritesTargetInPlace()
{
    QFETCH(int, cid);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    S_ChipsTable chip = pagetest::fixtureChip();
    chip.cid = cid;
    const S_RegData data = fixtureConfiguration();
    const QString locked = out->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString path = locked + QLatin1Char('/') + name;
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Comparing whole contents afterwards catches any write that overwrites the start of the file
    // without truncating it.
    old.write(QByteArray(5000, 'o')); // longer than the export: nothing of it may remain
    old.close();
    // Owner read and search only: files inside can still be opened, but no new file can be created
    // there, which the probe below confirms.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    {
        PermissionChecks checks;
        // The test requires checks.isActive() before relying on the folder being unwritable; the
        // scope closes before permissions are given back.
        QVERIFY(checks.isActive());
        QVERIFY(!QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly));
        prompter->fileAnswers << path;
        // Yes answers the replace question for the existing target and Cancel the open question;
        // raw rows leave Cancel unused.
        prompter->boxAnswers << QMessageBox::Yes << QMessageBox::Cancel;
        ExportConfigDialog dialog;
        QVERIFY(dialog.exportConfig(chip, data));
    }
    // Write permission comes back before the comparisons, so the temporary directory can remove
    // the folder even when a later check fails.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(readAll(path), readAll(sourceFilePath(expected)));
    // Listing hidden files too confirms that no temporary file was left beside the target.
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    // No message box text may start with Write, so the export showed no message of that kind while
    // writing in place.
    for (const auto& ask : qAsConst(prompter->boxAsks))
        QVERIFY2(!ask.text.startsWith(QStringLiteral("Write")), qPrintable(ask.text));
}

void TestExportConfig::emptyImage()
{
    S_RegData empty;
    ExportConfigDialog dialog;
    const QString header = out->filePath(QStringLiteral("empty.h"));
    const QString raw = out->filePath(QStringLiteral("empty.sbin"));
    // A stale raw file is written first, so writing empty data must cut it down to zero bytes
    // rather than leave the old content.
    QFile stale(raw);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old content");
    stale.close();
    QVERIFY(dialog.writeHeaderFile(header, empty));
    QVERIFY(dialog.writeSbinFile(raw, empty));
    const QByteArray text = readAll(header);
    // Even empty data yields a complete header with an empty rf_config array and the closing
    // #endif.
    QVERIFY(text.contains("const unsigned char rf_config[][2] = \n{\n}; \n\n#endif \n"));
    // The banner border is two runs of 107 asterisks, the first opened by a slash and the second
    // closed by one.
    QVERIFY(text.contains("\n/" + QByteArray(107, '*') + "\n " + QByteArray(107, '*') + "/\n"));
    QCOMPARE(readAll(raw), QByteArray());
    QCOMPARE(QFileInfo(raw).size(), 0);
}

void TestExportConfig::nonAsciiNamesKeepTheirBytes()
{
    // The tests run under a UTF-8 locale, as the program does: names written as they were typed.
    S_RegData data;
    // The comment holds non-ASCII characters; the check below expects their UTF-8 bytes right
    // after the line break and the leading space.
    data.comment = QStringLiteral(" * 频率= 433.92MHz\n");
    data.regs.insert(0x01, 0x02);
    ExportConfigDialog dialog;
    const QString header = out->filePath(QStringLiteral("utf8.h"));
    QVERIFY(dialog.writeHeaderFile(header, data));
    QVERIFY(readAll(header).contains("\n * \xE9\xA2\x91\xE7\x8E\x87= 433.92MHz\n"));
}

QTEST_MAIN(TestExportConfig)
#include "tst_exportconfig.moc"
