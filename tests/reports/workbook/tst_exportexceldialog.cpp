/*
 * Tests the spreadsheet export dialog and its worker thread against real files in a temporary
 * folder. Each test scripts the save-file answers and question replies through a ScriptedPrompter
 * that is rebuilt in init(). A UrlRecorder takes every "file" URL, so no program is launched. The
 * export settings live under a temporary config home and are cleared before each test. Exports run
 * in the background, so tests wait with QTRY_VERIFY until Open or Close is enabled, then read the
 * workbook back through XlsxOracle's JSON dump. ModalAnswerer records and answers the message
 * boxes the dialog raises.
 */
#include "excelthread.h"
#include "exportexceldialog.h"
#include "fileopener.h"
#include "filesizelimit.h"
#include "modalanswerer.h"
#include "scriptedprompter.h"
#include "xlsxoracle.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What each answered box showed, as "title|text|buttons".
QStringList shown(const ModalAnswerer& boxes)
{
    // Builds one entry per answered box, in the order seen: title, text and comma-joined buttons,
    // joined by '|', e.g. "Tips|Execl file is not exist! |OK".
    QStringList lines;
    for (const ModalAnswerer::Seen& box : boxes.seen())
        lines << box.title + QLatin1Char('|') + box.text + QLatin1Char('|') + box.buttons.join(',');
    return lines;
}

// Row 0 holds the headers "head0".."head{columns-1}". Row r holds r*10+c as text, so table(3) ends
// with "20","21","22"; that is why C3 reads 22 below. Zero rows gives an empty list.
QList<QStringList> table(int rows, int columns = 3)
{
    QList<QStringList> t;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << (r == 0 ? QStringLiteral("head%1").arg(c) : QStringLiteral("%1").arg(r * 10 + c));
        t << row;
    }
    return t;
}

// Returns empty bytes when the file cannot be opened, so a vanished file never compares equal to
// earlier non-empty contents.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Reports = QList<QPair<int, int>>;

} // namespace

// Installed in initTestCase as the handler for "file" URLs, so desktop opens of local files land
// in urls. The slot name must match the "open" string given to setUrlHandler.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestExportExcelDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void threadReports_data();
    void threadReports();
    void exportEndToEnd();
    void cancelledExport();
    void closeRefusedWhileExporting();
    void openButton();
    void refusedOpenIsTold();
    void failedExportReported();
    void replacingAsksAboutTheWrittenFile();

private:
    // Holds only the settings file, through XDG_CONFIG_HOME; dir below holds the written
    // workbooks.
    QTemporaryDir configDir;
    QTemporaryDir dir;
    UrlRecorder opener;
    // Rebuilt in init() and dropped in cleanup(), so scripted answers and recorded asks never
    // carry over between tests.
    std::unique_ptr<ScriptedPrompter> prompter;
    // The save dialog's answer for the next export.
    void answer(const QString& file) { prompter->fileAnswers = QStringList{file}; }
    QString path(const QString& name) const { return dir.filePath(name); }
    QLabel* label(QDialog& d) { return d.findChild<QLabel*>(QStringLiteral("label")); }
    QProgressBar* bar(QDialog& d) { return d.findChild<QProgressBar*>(QStringLiteral("progressBar")); }
    QPushButton* openButton(QDialog& d) { return d.findChild<QPushButton*>(QStringLiteral("openButton")); }
    QPushButton* closeButton(QDialog& d) { return d.findChild<QPushButton*>(QStringLiteral("closeButton")); }
};

void TestExportExcelDialog::initTestCase()
{
    QVERIFY(configDir.isValid());
    QVERIFY(dir.isValid());
    // The user settings of the export land in a throw-away folder, never in the real home.
    qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
    QSettings settings(QStringLiteral("zavix"), QStringLiteral("execl"));
    QVERIFY2(settings.fileName().startsWith(configDir.path()), qPrintable(settings.fileName()));
    // From here on, every opened local file is only recorded by opener.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
}

void TestExportExcelDialog::init()
{
    // Clears any folder stored by an earlier test, since a stored folder changes the directory the
    // save dialog proposes.
    QSettings(QStringLiteral("zavix"), QStringLiteral("execl")).clear();
    opener.urls.clear();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestExportExcelDialog::cleanup()
{
    prompter.reset();
}

// Expected progress reports as (row index, total) pairs. "three rows" expects {0,3} twice and then
// {1,3},{2,3}, which is one start report plus one report for each row index. An empty table
// expects only {0,0}.
void TestExportExcelDialog::threadReports_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<Reports>("reports");
    using R = Reports;
    QTest::newRow("empty table") << 0 << R{{0, 0}};
    QTest::newRow("one row") << 1 << R{{0, 1}, {0, 1}};
    QTest::newRow("three rows") << 3 << R{{0, 3}, {0, 3}, {1, 3}, {2, 3}};
    QTest::newRow("250 rows") << 250 << R(); // checked by its properties below
}

void TestExportExcelDialog::threadReports()
{
    QFETCH(int, rows);
    QFETCH(Reports, reports);
    const QString file = path(QStringLiteral("thread%1.xlsx").arg(rows));
    ExcelThread thread;
    thread.setFileName(file);
    thread.setSheetName(QStringLiteral("ZAVIX"));
    thread.setRows(table(rows));
    QSignalSpy progress(&thread, &ExcelThread::progressChanged);
    QSignalSpy finished(&thread, qOverload<int, int>(&ExcelThread::finished));
    QSignalSpy failed(&thread, &ExcelThread::failed);
    thread.start(QThread::InheritPriority);
    QVERIFY(thread.wait(30000));

    QList<QPair<int, int>> seen;
    for (const QList<QVariant>& args : qAsConst(progress))
        seen << qMakePair(args[0].toInt(), args[1].toInt());
    // Small tables must match the list exactly. For 250 rows the reports are 100 to 102 pairs,
    // with (0,rows) twice at the start and (rows-1,rows) at the end.
    if (rows <= 100) {
        QCOMPARE(seen, reports);
    } else {
        // Big tables report only moves of the percentage, but always the first and the last row.
        QCOMPARE(seen.first(), qMakePair(0, rows));
        QCOMPARE(seen.at(1), qMakePair(0, rows));
        QCOMPARE(seen.last(), qMakePair(rows - 1, rows));
        QVERIFY(seen.size() <= 102);
        QVERIFY(seen.size() >= 100);
        // Starts at 2 because the first two reports both carry row 0; after them each row index
        // must rise.
        for (int i = 2; i < seen.size(); ++i)
            QVERIFY(seen[i].first > seen[i - 1].first);
    }
    QCOMPARE(finished.size(), 1);
    // The finish signal carries the written and total row counts, both equal to rows.
    QCOMPARE(finished.first(), QList<QVariant>({rows, rows}));
    QCOMPARE(failed.size(), 0);

    QString error;
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(file, &error), QStringLiteral("ZAVIX"));
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    // Every cell, headers included, must be written: 3 per row. An empty table still needs a
    // non-empty sheet named ZAVIX.
    QCOMPARE(cells.size(), rows * 3);
    if (rows > 0) {
        QCOMPARE(cells.value(QStringLiteral("C1")).toObject().value(QStringLiteral("v")).toString(),
                 QStringLiteral("head2"));
        // Checks column B of the last row. For rows == 1 that is the header "head1"; otherwise it
        // is (rows-1)*10+1, e.g. "2491" for 250 rows.
        const QString last = QStringLiteral("B%1").arg(rows);
        // A number text is a number cell, read as the same text.
        QCOMPARE(cells.value(last).toObject().value(QStringLiteral("v")).toVariant().toString(),
                 rows == 1 ? QStringLiteral("head1") : QString::number((rows - 1) * 10 + 1));
    }
}

void TestExportExcelDialog::exportEndToEnd()
{
    ExportExcelDialog dialog;
    // The fresh dialog's size, texts and empty bar are checked before any export.
    QCOMPARE(dialog.sizeHint(), QSize(300, 100));
    QCOMPARE(label(dialog)->text(), QStringLiteral("Execl export ..."));
    QCOMPARE(bar(dialog)->value(), 0);
    QCOMPARE(openButton(dialog)->text(), QStringLiteral("Open"));
    QCOMPARE(closeButton(dialog)->text(), QStringLiteral("Close"));

    // The answer lacks the extension, as Linux dialogs leave it.
    answer(path(QStringLiteral("result")));
    const QList<QStringList> rows = table(3);
    // True means the export has started. Both buttons stay disabled until the thread's finish
    // reaches the dialog.
    QVERIFY(dialog.exportExcel(rows, QString(), QStringLiteral("Sheet1")));
    QCOMPARE(prompter->fileAsks.size(), 1);
    const ScriptedPrompter::FileAsk asked = prompter->fileAsks.at(0);
    QCOMPARE(asked.caption, QStringLiteral("Please choose execl file path"));
    QCOMPARE(asked.filter, QStringLiteral(".xlsx(*.xlsx)"));
    // First export: no folder stored yet, so the date name in the working folder.
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QCOMPARE(QFileInfo(asked.dir).fileName(), date);
    QCOMPARE(QFileInfo(asked.dir).absoluteFilePath(), QDir::current().absoluteFilePath(date));
    QVERIFY(prompter->boxAsks.isEmpty());
    QVERIFY(!openButton(dialog)->isEnabled());
    QVERIFY(!closeButton(dialog)->isEnabled());

    QTRY_VERIFY(openButton(dialog)->isEnabled());
    QVERIFY(closeButton(dialog)->isEnabled());
    QCOMPARE(bar(dialog)->value(), 100);
    QCOMPARE(label(dialog)->text(), QStringLiteral("Execl export ... (3/3)"));
    // After success, the folder of the chosen file is stored under last_execl_path.
    QCOMPARE(QSettings(QStringLiteral("zavix"), QStringLiteral("execl")).value(QStringLiteral("last_execl_path")).toString(),
             dir.path());

    // The dialog appended ".xlsx" to the answer "result".
    const QString file = path(QStringLiteral("result.xlsx"));
    QVERIFY(QFile::exists(file));
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(file), QStringLiteral("Sheet1"));
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.size(), 9);
    QCOMPARE(cells.value(QStringLiteral("A1")).toObject().value(QStringLiteral("v")).toString(), QStringLiteral("head0"));
    // "22" was written as a numeric cell (type "n"), not as text.
    QCOMPARE(cells.value(QStringLiteral("C3")).toObject().value(QStringLiteral("v")).toDouble(), 22.0);
    QCOMPARE(cells.value(QStringLiteral("C3")).toObject().value(QStringLiteral("type")).toString(),
             QStringLiteral("n"));

    // The next export proposes its name inside the kept folder; a title with separators stays one name.
    ExportExcelDialog next;
    answer(path(QStringLiteral("second.xlsx")));
    QVERIFY(next.exportExcel(rows, QStringLiteral("Power/Param"), QStringLiteral("ZAVIX")));
    QCOMPARE(prompter->fileAsks.size(), 2);
    // The stored folder from the first export is used, and "Power/Param" becomes the single name
    // "Power_Param".
    QCOMPARE(prompter->fileAsks.at(1).dir, QDir(dir.path()).filePath(QStringLiteral("Power_Param")));
    QTRY_VERIFY(openButton(next)->isEnabled());
    QVERIFY(!XlsxOracle::sheet(XlsxOracle::dump(path(QStringLiteral("second.xlsx"))), QStringLiteral("ZAVIX"))
                 .isEmpty());
}

void TestExportExcelDialog::cancelledExport()
{
    // A stored folder that must survive a cancelled export.
    QSettings(QStringLiteral("zavix"), QStringLiteral("execl")).setValue(QStringLiteral("last_execl_path"), QStringLiteral("/kept"));
    ExportExcelDialog dialog;
    // An empty answer is a cancelled save dialog.
    answer(QString());
    QVERIFY(!dialog.exportExcel(table(2), QStringLiteral("name"), QStringLiteral("Sheet1")));
    QCOMPARE(prompter->fileAsks.size(), 1);
    // The proposal joins the stored folder with the title: "/kept" + "name".
    QCOMPARE(prompter->fileAsks.at(0).dir, QStringLiteral("/kept/name"));
    // A cancel leaves the buttons enabled, the label untouched and the stored folder unchanged.
    QVERIFY(openButton(dialog)->isEnabled());
    QVERIFY(closeButton(dialog)->isEnabled());
    QCOMPARE(label(dialog)->text(), QStringLiteral("Execl export ..."));
    QCOMPARE(QSettings(QStringLiteral("zavix"), QStringLiteral("execl")).value(QStringLiteral("last_execl_path")).toString(),
             QStringLiteral("/kept"));
}

void TestExportExcelDialog::closeRefusedWhileExporting()
{
    ExportExcelDialog dialog;
    answer(path(QStringLiteral("busy.xlsx")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // 2000 rows keep the thread busy long enough for the close attempt to happen while it runs.
    QVERIFY(dialog.exportExcel(table(2000), QString(), QStringLiteral("Sheet1")));
    {
        // Until the finish report arrives in this thread the export counts as running.
        ModalAnswerer boxes;
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QCOMPARE(shown(boxes), QStringList{QStringLiteral("Tips|Eexel exporting,please wait for a minute |OK")});
    }
    // Once the export ends, Close is enabled, the label shows 2000/2000 and a click hides the
    // dialog.
    QTRY_VERIFY(closeButton(dialog)->isEnabled());
    QCOMPARE(label(dialog)->text(), QStringLiteral("Execl export ... (2000/2000)"));
    QTest::mouseClick(closeButton(dialog), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestExportExcelDialog::openButton()
{
    ExportExcelDialog dialog;
    answer(path(QStringLiteral("open.xlsx")));
    dialog.show();
    QVERIFY(dialog.exportExcel(table(2), QString(), QStringLiteral("Sheet1")));
    QTRY_VERIFY(openButton(dialog)->isEnabled());
    // Open passes the written file to the desktop as a local URL and hides the dialog.
    QTest::mouseClick(openButton(dialog), Qt::LeftButton);
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("open.xlsx")))});
    QVERIFY(!dialog.isVisible());

    ExportExcelDialog gone;
    answer(path(QStringLiteral("gone.xlsx")));
    gone.show();
    QVERIFY(gone.exportExcel(table(2), QString(), QStringLiteral("Sheet1")));
    QTRY_VERIFY(openButton(gone)->isEnabled());
    // The file is deleted before Open, so the dialog must warn instead of opening.
    QVERIFY(QFile::remove(path(QStringLiteral("gone.xlsx"))));
    ModalAnswerer boxes;
    QTest::mouseClick(openButton(gone), Qt::LeftButton);
    QCOMPARE(shown(boxes), QStringList{QStringLiteral("Tips|Execl file is not exist! |OK")});
    QVERIFY(!gone.isVisible());
    // The missing file added no URL: only the first open is recorded.
    QCOMPARE(opener.urls.size(), 1);
}

// A desktop without a program for workbooks: Open says so in the dialog's own warning box.
void TestExportExcelDialog::refusedOpenIsTold()
{
    // Makes every open report failure, as when no program is registered for the file type.
    FileOpener::setOpener([](const QUrl&) { return false; });
    ExportExcelDialog dialog;
    answer(path(QStringLiteral("refused")));
    dialog.show();
    QVERIFY(dialog.exportExcel(table(2), QString(), QStringLiteral("Sheet1")));
    QTRY_VERIFY(openButton(dialog)->isEnabled());
    ModalAnswerer boxes;
    QTest::mouseClick(openButton(dialog), Qt::LeftButton);
    // Restored right after the click and before any comparison, so a failed QCOMPARE cannot leave
    // the refusing opener installed for later tests.
    FileOpener::setOpener(nullptr);
    // The warning names the file with its added ".xlsx" and the folder it was written to.
    QCOMPARE(shown(boxes),
             QStringList{QStringLiteral("Tips|Could not open refused.xlsx: there is no program for "
                                        "this file type. The file is in %1.|OK")
                             .arg(dir.path())});
    QVERIFY(!dialog.isVisible());
    // The refusing opener took the URL, so nothing reached the recorder.
    QVERIFY(opener.urls.isEmpty());
}

void TestExportExcelDialog::failedExportReported()
{
    const QString file = path(QStringLiteral("kept.xlsx"));
    {
        // Scoped so this dialog is gone before the file it wrote is read back.
        ExportExcelDialog first;
        answer(file);
        QVERIFY(first.exportExcel(table(1), QString(), QStringLiteral("Sheet1")));
        QTRY_VERIFY(openButton(first)->isEnabled());
    }
    const QByteArray before = fileBytes(file);
    QVERIFY(!before.isEmpty());

    ExportExcelDialog dialog;
    answer(file);
    // Yes answers the replace question, because kept.xlsx now exists.
    prompter->boxAnswers = {QMessageBox::Yes}; // replace the first workbook
    dialog.show();
    {
        // The limit lasts only for this block, so the later byte checks and closes are not
        // limited. A 300x6 table cannot fit in 512 bytes, so the thread fails partway.
        FileSizeLimit limit(512); // the new workbook no longer fits, as on a full disk
        QVERIFY(limit.isActive());
        QVERIFY(dialog.exportExcel(table(300, 6), QString(), QStringLiteral("Sheet1")));
        QTRY_VERIFY(closeButton(dialog)->isEnabled());
    }
    // A failed export shows the failure label, leaves the bar short of 100 and keeps Open
    // disabled.
    QVERIFY(label(dialog)->text().startsWith(QStringLiteral("Execl export is failed!")));
    QVERIFY(bar(dialog)->value() < 100);
    QVERIFY(!openButton(dialog)->isEnabled());
    // The old workbook is unchanged byte for byte, so a failed write never touched the existing
    // file.
    QCOMPARE(fileBytes(file), before);
    // Close is allowed again once the failed export has ended.
    QVERIFY(dialog.close());
}

// A typed name with another dot part gets ".xlsx": the question is about that file, which exists. No
// leaves it as it was and asks for a name again; Yes writes it.
void TestExportExcelDialog::replacingAsksAboutTheWrittenFile()
{
    const QString file = path(QStringLiteral("res.v2.xlsx"));
    {
        // A non-workbook file with the name the dialog will produce from the typed "res.v2".
        QFile handMade(file);
        QVERIFY(handMade.open(QIODevice::WriteOnly));
        handMade.write("a workbook made by hand");
    }
    const QByteArray before = fileBytes(file);
    const QString typed = path(QStringLiteral("res.v2"));
    {
        ExportExcelDialog dialog;
        // The single file answer is the typed name. The second save dialog gets no scripted answer
        // and counts as cancelled.
        prompter->fileAnswers = QStringList{typed};
        prompter->boxAnswers = {QMessageBox::No};
        QVERIFY(!dialog.exportExcel(table(2), QString(), QStringLiteral("Sheet1")));
        QCOMPARE(prompter->boxAsks.size(), 1);
        QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Please choose execl file path"));
        QCOMPARE(prompter->boxAsks.at(0).text,
                 QStringLiteral("res.v2.xlsx already exists.\nDo you want to replace it?"));
        QCOMPARE(prompter->boxAsks.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
        // Asked again on the name that would have been written; cancelled there.
        QCOMPARE(prompter->fileAsks.size(), 2);
        // After No, the save dialog is asked again with the full name res.v2.xlsx proposed.
        QCOMPARE(prompter->fileAsks.at(1).dir, file);
        QCOMPARE(fileBytes(file), before);
    }
    ExportExcelDialog dialog;
    prompter->fileAnswers = QStringList{typed};
    prompter->boxAnswers = {QMessageBox::Yes};
    QVERIFY(dialog.exportExcel(table(2), QString(), QStringLiteral("Sheet1")));
    QTRY_VERIFY(openButton(dialog)->isEnabled());
    QVERIFY(!XlsxOracle::sheet(XlsxOracle::dump(file), QStringLiteral("Sheet1")).isEmpty());
    // Yes overwrote res.v2.xlsx, and no file named only "res.v2" appeared.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("res.v2*")}, QDir::Files),
             QStringList{"res.v2.xlsx"});
}

// QTEST_MAIN builds the QApplication that the dialog widgets and the message boxes need.
QTEST_MAIN(TestExportExcelDialog)
#include "tst_exportexceldialog.moc"
