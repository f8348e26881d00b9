// Default register presets: group boxes from paramTable, Load of a register header, the short
// header byte for byte, and Update with the rows it leaves in the database.
#include "dbmanager.h"
#include "defaultparamdialog.h"
#include "fileopener.h"
#include "permissionchecks.h"
#include "scriptedprompter.h"
#include "testappfolder.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// The fixture's group 2 gets a key and a remark on register 0x00, and an empty default group 4.
const char* const kExtraSql =
    "UPDATE \"paramTable\" SET \"key\" = 7, \"remark\" = 'ctrl' WHERE \"cid\" = 90 AND \"groups\" = 2 AND "
    "\"addr\" = 0;\n"
    "INSERT INTO \"paramTable\" VALUES (90, 0, 0, 4, 0, 'Empty');\n";

// Loading this full header for group 2 must end with 0x00 = 0x55 and 0x1A = 0x05. The loader
// therefore skips the comment block and the guard, and reads the spaced, lower-case pair "0x1a ,
// 0x05", which comes after the one-byte line.
const char* const kFullHeader = "/*\n"
                                " * Chip                                                     = ZX9000\n"
                                " * File CRC                                                 = 0x1234\n"
                                " */\n"
                                "#ifndef __RFCONFIG__\n"
                                "#define __RFCONFIG__ \n"
                                "\n"
                                "const unsigned char rf_config[][2] = \n"
                                "{\n"
                                "    {0x00, 0x55},\n"
                                "    {0x1A},\n"
                                "    { 0x1a , 0x05 },\n"
                                "}; \n"
                                "\n"
                                "#endif \n";

// Reads the rows of chip 90's group straight from the database. Tests use it to see what Update
// wrote, apart from what the dialog shows.
QVector<S_ParamTable> groupRows(int group)
{
    QVector<S_ParamTable> rows;
    DbManager db;
    db.findParamTable(rows, 90, group, 255, 255);
    return rows;
}

// A chip record with only cid 90 and a name. The dialog finds its groups through cid 90 in
// paramTable.
S_ChipsTable chip()
{
    S_ChipsTable c;
    c.cid = 90;
    c.name = QStringLiteral("ZX9000");
    return c;
}

} // namespace

class TstDefaultParamDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneBoxPerDefaultGroup();
    void loadReplacesGroupRegisters();
    void loadErrors_data();
    void loadErrors();
    void updateWritesGroupsKeepingKeyAndRemark();
    void failedInsertKeepsOldRows();
    void shortHeaderByteForByte();
    void emptyGroupLeavesExistingFileUntouched();
    void lockedFolderExportsInPlace();
    void replacingAsksAboutTheWrittenFile();
    void bareNameExportedAsHeader();

    // Registered as the handler for "file" URLs, so "open the exported file" records the URL
    // instead of launching a desktop program.
    void openFile(const QUrl& url) { opened << url; }

private:
    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<ScriptedPrompter> prompter;
    QList<QUrl> opened;
};

void TstDefaultParamDialog::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openFile");
}

void TstDefaultParamDialog::init()
{
    // The database is rebuilt before every test, so Update's writes and the trigger from
    // failedInsertKeepsOldRows do not reach the next test.
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/chippage.sql")},
        {QString::fromLatin1(kExtraSql)}));
    prompter = std::make_unique<ScriptedPrompter>();
    opened.clear();
}

void TstDefaultParamDialog::cleanup()
{
    // bareNameExportedAsHeader installs an opener that always fails. Setting null here keeps that
    // opener out of later tests.
    FileOpener::setOpener(nullptr);
    prompter.reset();
}

void TstDefaultParamDialog::oneBoxPerDefaultGroup()
{
    DefaultParamDialog dialog(chip());
    // Groups 2 to 4 appear because kExtraSql adds the empty default group 4.
    QCOMPARE(dialog.groupNumbers(), (QVector<int>{2, 3, 4})); // group 1 is a power table
    QStringList labels;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        labels << box->findChild<QLabel*>()->text();
    QCOMPARE(labels, (QStringList{"Default  -  (Group: 0x02)", "Spare default  -  (Group: 0x03)",
                                  "Empty  -  (Group: 0x04)"}));
    // A later row of the same address wins; 0x110 keeps its low byte.
    const QMap<quint8, quint8> regs{{0x00, 0x12}, {0x05, 0xCD}, {0x10, 0x44}};
    QCOMPARE(dialog.groupRegisters(2), regs);

    // The dialog is shown at a fixed size before the table is checked, so the table's column
    // layout is that of this size.
    dialog.resize(726, 448);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStandardItemModel* model = qobject_cast<QStandardItemModel*>(dialog.groupTable(2)->model());
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Reg00 = 0x12"));
    QCOMPARE(model->columnCount(), 3); // never more columns than registers
    // An empty group gets a table with no rows, not an error.
    QCOMPARE(dialog.groupTable(4)->model()->rowCount(), 0);
}

void TstDefaultParamDialog::loadReplacesGroupRegisters()
{
    QVERIFY(folder->writeFile("full.h", kFullHeader));
    DefaultParamDialog dialog(chip());
    prompter->fileAnswers = QStringList{folder->filePath("full.h")};
    dialog.loadGroup(2);
    // The file prompt's caption and filter are checked exactly as the user sees them.
    QCOMPARE(prompter->fileAsks.at(0).caption, QStringLiteral("please choose default config file"));
    QCOMPARE(prompter->fileAsks.at(0).filter, QStringLiteral(".h(*.h)"));
    QVERIFY(prompter->boxAsks.isEmpty());
    const QMap<quint8, quint8> regs{{0x00, 0x55}, {0x1A, 0x05}};
    QCOMPARE(dialog.groupRegisters(2), regs);
    // Load changes only the dialog's copy. The four fixture rows of group 2 stay in the database.
    QCOMPARE(groupRows(2).size(), 4); // nothing is written before Update
}

void TstDefaultParamDialog::loadErrors_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Group 0 is refused before any file is asked for, with a generic message.
    QTest::newRow("group 0") << 0 << ""
                             << "load error ,please try again later!";
    QTest::newRow("missing file") << 2 << "missing.h"
                                  << "The config file is not exists!";
    // The file has a valid data line followed by a comment of 4 << 20 = 4,194,304 bytes, so it is
    // refused for its size alone.
    QTest::newRow("larger than 4 MB") << 2 << "big.h"
                                      << "The config file is larger than 4 MB, Please choose new config file and "
                                         "try again later!";
    // comments.h has braces but no register pair, so it counts as a format error.
    QTest::newRow("no data line") << 2 << "comments.h"
                                  << "The config file format is error, Please choose new config file and try "
                                     "again later!";
}

void TstDefaultParamDialog::loadErrors()
{
    QFETCH(int, group);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // comments.h is written on every row, but only the "no data line" row picks it.
    QVERIFY(folder->writeFile("comments.h", "/* nothing */\n#ifndef X\n{\n};\n"));
    if (file == QLatin1String("big.h"))
        QVERIFY(folder->writeFile("big.h", "    {0x00, 0x12},\n/*" + QByteArray(4 << 20, 'x') + "*/\n"));
    DefaultParamDialog dialog(chip());
    const QMap<quint8, quint8> before = dialog.groupRegisters(2);
    prompter->fileAnswers = QStringList{folder->filePath(file)};
    dialog.loadGroup(group);
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips:"));
    QCOMPARE(prompter->boxAsks.at(0).text, message);
    // After every error, the group's registers stay as they were.
    QCOMPARE(dialog.groupRegisters(2), before);
}

void TstDefaultParamDialog::updateWritesGroupsKeepingKeyAndRemark()
{
    QVERIFY(folder->writeFile("full.h", kFullHeader));
    const QVector<S_ParamTable> group3 = groupRows(3);
    DefaultParamDialog dialog(chip());
    dialog.show();
    prompter->fileAnswers = QStringList{folder->filePath("full.h")};
    dialog.loadGroup(2);
    dialog.onClickedOkBtn();
    QVERIFY(prompter->boxAsks.isEmpty());
    // A successful Update closes the dialog without a message box.
    QVERIFY(!dialog.isVisible());

    const QVector<S_ParamTable> rows = groupRows(2);
    QCOMPARE(rows.size(), 2);
    // 0x00 existed: its key and remark stay; 0x1A is new: key 0, no remark; 0x05 and 0x110 are gone.
    QCOMPARE(rows.at(0).addr, 0x00);
    QCOMPARE(rows.at(0).value, 0x55);
    QCOMPARE(rows.at(0).key, 7);
    QCOMPARE(rows.at(0).remark, QStringLiteral("ctrl"));
    QCOMPARE(rows.at(1).addr, 0x1A);
    QCOMPARE(rows.at(1).value, 0x05);
    QCOMPARE(rows.at(1).key, 0);
    QCOMPARE(rows.at(1).remark, QString());
    // Only the loaded group is rewritten, so group 3's rows and values stay the same.
    const QVector<S_ParamTable> after3 = groupRows(3);
    QCOMPARE(after3.size(), group3.size());
    QCOMPARE(after3.at(0).value, group3.at(0).value);
    QCOMPARE(groupRows(0).size(), 4); // the group list itself is not touched
}

void TstDefaultParamDialog::failedInsertKeepsOldRows()
{
    // The trigger refuses an insert of addr 26 (0x1A), the register that is new in kFullHeader.
    // The first insert of the Update therefore fails while group 2's rows are being replaced.
    QVERIFY(folder->runSql("CREATE TRIGGER refuse BEFORE INSERT ON \"paramTable\" WHEN NEW.\"addr\" = 26 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    QVERIFY(folder->writeFile("full.h", kFullHeader));
    DefaultParamDialog dialog(chip());
    dialog.show();
    prompter->fileAnswers = QStringList{folder->filePath("full.h")};
    dialog.loadGroup(2);
    dialog.onClickedOkBtn();

    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
    // After a failed Update, the dialog stays open for another try.
    QVERIFY(dialog.isVisible());
    const QVector<S_ParamTable> rows = groupRows(2);
    // All four old rows survive, and 0x110 is still the last, so the failed Update left no partial
    // state.
    QCOMPARE(rows.size(), 4); // the old rows, untouched
    QCOMPARE(rows.at(0).value, 0x12);
    QCOMPARE(rows.at(3).addr, 0x110);
}

void TstDefaultParamDialog::shortHeaderByteForByte()
{
    QVERIFY(folder->writeFile("two.h", "    {0x00, 0x12},\n    {0x05, 0xAB},\n"));
    DefaultParamDialog dialog(chip());
    // The first answer is the file to load; the second is the name to save under.
    prompter->fileAnswers = QStringList{folder->filePath("two.h"), folder->filePath("rfconfig.h")};
    dialog.loadGroup(3);
    // Ok answers the "open it?" question, which leads to the URL recorded in opened.
    prompter->boxAnswers = {QMessageBox::Ok};
    dialog.exportGroup(3);

    QCOMPARE(prompter->fileAsks.at(1).caption, QStringLiteral("please save data config file"));
    // The save prompt suggests the name rfconfig.
    QCOMPARE(prompter->fileAsks.at(1).dir, QStringLiteral("rfconfig"));
    // The short header has only the guard, the array and one line per register, with no comment
    // block and no CRC.
    const QByteArray expected = "#ifndef __RFCONFIG__\n"
                                "#define __RFCONFIG__ \n"
                                "\n"
                                "const unsigned char rf_config[][2] = \n"
                                "{\n"
                                "    {0x00, 0x12},\n"
                                "    {0x05, 0xAB},\n"
                                "}; \n"
                                "\n"
                                "#endif \n";
    QCOMPARE(folder->readFile("rfconfig.h"), expected);
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips"));
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Do you want to open rfconfig.h"));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder->filePath("rfconfig.h"))});

    // The short header loads back to the same registers.
    prompter->fileAnswers = QStringList{folder->filePath("rfconfig.h")};
    dialog.loadGroup(2);
    QCOMPARE(dialog.groupRegisters(2), dialog.groupRegisters(3));
}

void TstDefaultParamDialog::emptyGroupLeavesExistingFileUntouched()
{
    // The Yes answer replaces old.h, yet an empty group must not leave old.h empty or changed.
    QVERIFY(folder->writeFile("old.h", "old content\n"));
    DefaultParamDialog dialog(chip());
    prompter->fileAnswers = QStringList{folder->filePath("old.h")};
    prompter->boxAnswers = {QMessageBox::Yes}; // replace it
    dialog.exportGroup(4);
    // The first box is the replace question and the second reports that the export failed.
    QCOMPARE(prompter->boxAsks.size(), 2);
    QCOMPARE(prompter->boxAsks.at(1).title, QStringLiteral("Tips:"));
    QCOMPARE(prompter->boxAsks.at(1).text,
             QStringLiteral("Export config file is failed, please try again later!"));
    QCOMPARE(folder->readFile("old.h"), QByteArray("old content\n"));
    QVERIFY(opened.isEmpty());
}

// A folder that takes no new files but whose header may be written: written in place.
void TstDefaultParamDialog::lockedFolderExportsInPlace()
{
    // The folder is left readable and enterable but not writable, so no new file can be created in
    // it, while the existing rfconfig.h stays writable.
    const QString locked = folder->filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // 5000 bytes is longer than the new header, so the compare below also shows that the file was
    // truncated.
    QVERIFY(folder->writeFile("locked/rfconfig.h", QByteArray(5000, 'o')));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    DefaultParamDialog dialog(chip());
    {
        PermissionChecks checks;
        QVERIFY(checks.isActive());
        prompter->fileAnswers = QStringList{locked + "/rfconfig.h"};
        // Yes replaces the file; Cancel declines opening it.
        prompter->boxAnswers = {QMessageBox::Yes, QMessageBox::Cancel};
        dialog.exportGroup(2);
    }
    // Write permission is given back so the folder can be read and later removed.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(folder->readFile("locked/rfconfig.h"),
             DefaultParamDialog::shortHeaderText(dialog.groupRegisters(2)).toLocal8Bit());
    QCOMPARE(prompter->boxAsks.size(), 2);
    QCOMPARE(prompter->boxAsks.at(0).text,
             QStringLiteral("rfconfig.h already exists.\nDo you want to replace it?"));
    QCOMPARE(prompter->boxAsks.at(1).text, QStringLiteral("Do you want to open rfconfig.h"));
    // Only rfconfig.h is left in the folder, with no temporary or backup file beside it.
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"rfconfig.h"});
}

// "my.config" typed while my.config.h exists: the question is about my.config.h; No keeps it as it was
// and asks for a name again.
void TstDefaultParamDialog::replacingAsksAboutTheWrittenFile()
{
    QVERIFY(folder->writeFile("my.config.h", "made by hand\n"));
    DefaultParamDialog dialog(chip());
    prompter->fileAnswers = QStringList{folder->filePath("my.config")};
    // No declines replacing, which asks for a name again.
    prompter->boxAnswers = {QMessageBox::No};
    dialog.exportGroup(2);
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("please save data config file"));
    QCOMPARE(prompter->boxAsks.at(0).text,
             QStringLiteral("my.config.h already exists.\nDo you want to replace it?"));
    QCOMPARE(prompter->fileAsks.size(), 2);
    // The second prompt starts at the name that would have been written.
    QCOMPARE(prompter->fileAsks.at(1).dir, folder->filePath("my.config.h"));
    QCOMPARE(folder->readFile("my.config.h"), QByteArray("made by hand\n"));
    // The name as typed is never created.
    QVERIFY(!QFile::exists(folder->filePath("my.config")));
    QVERIFY(opened.isEmpty());
}

// "rfconfig" typed in the save dialog becomes rfconfig.h; a desktop without a program for headers
// is told in a warning that says where the file is.
void TstDefaultParamDialog::bareNameExportedAsHeader()
{
    // An opener that always reports failure, which stands for a desktop with no program for
    // headers.
    FileOpener::setOpener([](const QUrl&) { return false; });
    DefaultParamDialog dialog(chip());
    prompter->fileAnswers = QStringList{folder->filePath("bare/rfconfig")};
    prompter->boxAnswers = {QMessageBox::Ok};
    // The folder is created before the export, which writes only the file.
    QVERIFY(QDir().mkpath(folder->filePath("bare")));
    dialog.exportGroup(2);
    // The folder holds only rfconfig.h, with the header ending added, and no file named plain
    // rfconfig.
    QCOMPARE(QDir(folder->filePath("bare")).entryList(QDir::Files), QStringList{"rfconfig.h"});
    QCOMPARE(folder->readFile("bare/rfconfig.h"),
             DefaultParamDialog::shortHeaderText(dialog.groupRegisters(2)).toLocal8Bit());
    QCOMPARE(prompter->boxAsks.size(), 2);
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Do you want to open rfconfig.h"));
    // The failure to open is a warning that names the file's folder. The question before it was
    // answered Ok.
    QCOMPARE(prompter->boxAsks.at(1).kind, QStringLiteral("warning"));
    QCOMPARE(prompter->boxAsks.at(1).title, QStringLiteral("Tips"));
    QCOMPARE(prompter->boxAsks.at(1).text,
             QStringLiteral(
                 "Could not open rfconfig.h: there is no program for this file type. The file is in %1.")
                 .arg(folder->filePath("bare")));
}

QTEST_MAIN(TstDefaultParamDialog)
#include "tst_defaultparamdialog.moc"
