// The sensitivity test opened from the Test menu of a main window on a fixture chip, with the
// signal generator simulated on loopback (TCP) or behind the fake VISA layer (GPIB): the step
// tables built from the stored counts and cells, the cells Start stores, the result headings, the
// generator commands and the message of each outcome, the rebuilt page after the settings window,
// and the headings exported and read back by openpyxl. The board is never addressed.
#include "benchwindowtest.h"
#include "boardfixture.h"
#include "configmanager.h"
#include "edititem.h"
#include "exportexceldialog.h"
#include "fakevisainstrument.h"
#include "findpushbutton.h"
#include "mainwindow.h"
#include "progressbutton.h"
#include "scpisimulator.h"
#include "scriptedprompter.h"
#include "sensitivityconfigdialog.h"
#include "sensitivitytestdialog.h"
#include "serialmanager.h"
#include "signalgenerator.h"
#include "testtablestore.h"
#include "xlsxoracle.h"
#include "zavixresources.h"

#include <QFileDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using benchtest::headerOf;

namespace {

// Chip id that seed() and rowText() both address; every stored sensitivity row these tests write
// or check belongs to it.
constexpr int kCid = 101;

// Stores one testTable row for kCid through TestTableStore. The text defaults to an empty QString,
// so seed(0xFCE0, 1, 1, "1") stores a count of one both as number and as text.
void seed(int eid, int enable, int data, const QString& text = QString())
{
    S_TestTable r;
    r.cid = kCid;
    r.eid = eid;
    r.enable = enable;
    r.data = data;
    r.dataString = text;
    TestTableStore::save(r);
}

// Reads back the stored row as "enable,data,dataString", or "-" when none exists; a Value cell
// saved as -20 reads "1,-20,-20".
QString rowText(int eid)
{
    S_TestTable row;
    if (!TestTableStore::find(kCid, eid, row))
        return QStringLiteral("-");
    return QStringLiteral("%1,%2,%3").arg(row.enable).arg(row.data).arg(row.dataString);
}

// Flattens each message box the prompter recorded into "kind title: text", in the order asked. A
// whole prompt sequence then compares as one list, and an empty list means no box appeared.
QStringList boxTexts(const ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const ScriptedPrompter::BoxAsk& ask : prompter.boxAsks)
        texts.append(ask.kind + QLatin1Char(' ') + ask.title + QStringLiteral(": ") + ask.text);
    return texts;
}

// "label:text[:disabled]" of the six cells of a row.
QString rowCells(const SensitivityTestDialog::RuleRow& row)
{
    QStringList cells;
    // The ":off" suffix marks a disabled cell, so a Fixed row ends "Step:0:off Min:0:off
    // Max:1:off" while a Step row drops all three suffixes.
    for (const EditItem* cell : row.cells)
        cells.append(cell->name() + QLatin1Char(':') + cell->text() + (cell->isEnabled() ? "" : ":off"));
    return cells.join(QLatin1Char(' '));
}

// One line per row, keyed by its block in lower-case hex without prefix (0xFCA0 gives "fca0").
// QMap iteration keeps the rows in ascending key order.
QStringList tableRows(const QMap<int, SensitivityTestDialog::RuleRow>& rows)
{
    QStringList texts;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        texts.append(QString::number(it.key(), 16) + QStringLiteral(" = ") + rowCells(it.value()));
    return texts;
}

// The three signal-generator rows as built with nothing stored: blocks 0x10 apart from 0xFCA0,
// Rules on Fixed, and Step, Min and Max disabled.
const QStringList kSignalRows{"fca0 = Frequency(MHz):0 Value:0 Rules:Fixed Step:0:off Min:0:off Max:1:off",
                              "fcb0 = Power(dBm):0 Value:0 Rules:Fixed Step:0:off Min:0:off Max:1:off",
                              "fcc0 = Deviation(KHz):0 Value:0 Rules:Fixed Step:0:off Min:0:off Max:1:off"};
// Result headings of the three signal rows, in table order; any EID heading comes before them and
// any register heading after.
const QStringList kSignalHeadings{"Frequency(MHz)", "Power(dBm)", "Deviation(KHz)"};

} // namespace

// Each test gets its own prompter and main window from init() and cleanup(), while the board
// fixture and the generator simulator live for the whole run.
class TstSensitivityTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstOpeningAndOneWindow();
    void generatorMissing();
    void preparedOverTcpThenRebuiltAndExported();
    void fskSelectionFailsOverGpib();
    void rulesSwitchTheirOwnRow();
    void fewerRowsAfterConfig();
    void pageHostClosedClosesTheWindow();
    void pageHostClosedWhileSettingsOpen();

private:
    SensitivityTestDialog* openFromMenu();
    QString exportTable(SensitivityTestDialog* dialog, const QString& name);
    void acceptConfig(SensitivityTestDialog* dialog, int configCount);

    // Board, database folder and main-window chip shared by every test.
    BoardFixture fixture;
    // SCPI simulator reached over TCP; its command log shows what Start sent to the generator.
    std::unique_ptr<ScpiSimulator> generatorSim;
    // Records the message boxes the code under test raises instead of showing them.
    std::unique_ptr<ScriptedPrompter> prompter;
    // QPointer, so deleting the window inside a test leaves it null rather than dangling.
    QPointer<MainWindow> window;
    // Board frame count taken when the window opens; framesSince compares against it to show that
    // no test addressed the board.
    int framesBefore = 0;
};

void TstSensitivityTest::initTestCase()
{
    // Order matters: resources, the board fixture, then the bench folder. A failure inside
    // prepareBenchFolder only ends that helper, so the check below stops setup before the
    // simulator starts.
    initZavixResources();
    QVERIFY(fixture.start());
    benchtest::prepareBenchFolder(fixture);
    if (QTest::currentTestFailed())
        return;
    // One simulator serves every test; init() only clears its log.
    generatorSim = std::make_unique<ScpiSimulator>("ACME,SG9000,1,2");
    QVERIFY(generatorSim->start());
}

void TstSensitivityTest::cleanupTestCase()
{
    // The generator is disconnected before the simulator it may talk to is destroyed. The board
    // goes last, after the serial side has been shut down with a 3000 ms limit.
    SignalGenerator::instance()->disconnectDevice();
    SerialManager::instance()->shutdown(3000);
    generatorSim.reset();
    fixture.board.reset();
}

void TstSensitivityTest::init()
{
    // A new prompter per test keeps boxAsks to the boxes of this test alone.
    prompter = std::make_unique<ScriptedPrompter>();
    // Every test starts from a chip whose sensitivity settings were never used.
    QVERIFY(
        fixture.folder.runSql(QStringLiteral("DELETE FROM testTable WHERE eid >= 64512 AND eid < 64768;")));
    // The DELETE above spans 64512 to 64767, that is 0xFC00 to 0xFCFF, for every chip. Each test
    // also starts with no generator connected and an empty command log, and connects the generator
    // itself when it needs one.
    SignalGenerator::instance()->disconnectDevice();
    generatorSim->clearLog();
    // Opens the main window on chip ZX101 and records framesBefore.
    benchtest::openMainWindow(fixture, window, QStringLiteral("ZX101"), framesBefore);
}

void TstSensitivityTest::cleanup()
{
    benchtest::closeMainWindow(window);
    prompter.reset();
}

// Triggers the "Sensitivity Test" entry through triggerAutoTest and returns the window's current
// dialog, or nullptr when the entry could not be triggered. A second call while the dialog is open
// returns the same dialog.
SensitivityTestDialog* TstSensitivityTest::openFromMenu()
{
    if (!benchtest::triggerAutoTest(window, QStringLiteral("Sensitivity Test")))
        return nullptr;
    return window->openSensitivityTestDialog();
}

// Exports into the fixture folder under the given file name and returns the full path for the
// openpyxl reader.
QString TstSensitivityTest::exportTable(SensitivityTestDialog* dialog, const QString& name)
{
    const QString path = fixture.folder.filePath(name);
    benchtest::exportTo(dialog, path);
    return path;
}

// Config, the count of EID rows chosen (-1 leaves it), Ok.
void TstSensitivityTest::acceptConfig(SensitivityTestDialog* dialog, int configCount)
{
    // Clicking Config opens a modal settings window, so click() below does not return until it is
    // answered. This timer answers it every 20 ms from the event loop that the modal window runs.
    QTimer answer;
    answer.setInterval(20);
    bool seen = false;
    connect(&answer, &QTimer::timeout, this, [&seen, configCount] {
        auto* config = qobject_cast<SensitivityConfigDialog*>(QApplication::activeModalWidget());
        // Ticks before the settings window is active do nothing, and seen makes the answer happen
        // only once.
        if (!config || seen)
            return;
        seen = true;
        if (configCount >= 0)
            config->items().value(SensitivityConfigDialog::ConfigCount)->setCurrentIndex(configCount);
        findPushButton(config, QStringLiteral("Ok"))->click();
    });
    answer.start();
    findPushButton(dialog, QStringLiteral("Config"))->click();
    // Fails when the settings window never became the active modal widget before Config returned.
    QVERIFY(seen);
}

void TstSensitivityTest::firstOpeningAndOneWindow()
{
    // QPointer, so the deletion after close() can be observed.
    QPointer<SensitivityTestDialog> dialog = openFromMenu();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Sensitivity Test"));
    QCOMPARE(dialog->sizeHint(), QSize(768, 400));
    QCOMPARE(dialog->tabWidget()->count(), 1);
    // A single tab titled "Bert Test".
    QCOMPARE(dialog->tabWidget()->tabText(0), QStringLiteral("Bert Test"));
    // No settings stored: the signal-generator table alone, and no settings row is written.
    QVERIFY(dialog->eidTableRows().isEmpty());
    QVERIFY(dialog->regTableRows().isEmpty());
    QCOMPARE(tableRows(dialog->signalTableRows()), kSignalRows);
    // 0xFCE0 holds the stored config count; opening the dialog leaves it unwritten.
    QCOMPARE(rowText(0xFCE0), QStringLiteral("-"));
    // Before any start the export gets one empty header row.
    QCOMPARE(dialog->resultRows(), QList<QStringList>{QStringList()});
    // A second trigger reuses the open dialog rather than building another.
    QCOMPARE(openFromMenu(), dialog.data());
    dialog->close();
    // Once closed, the window reports no dialog at once, while the deletion itself happens later,
    // hence QTRY_VERIFY.
    QVERIFY(!window->openSensitivityTestDialog());
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(openFromMenu());
}

void TstSensitivityTest::generatorMissing()
{
    // init() left the generator disconnected, so Start must stop at the warning.
    SensitivityTestDialog* dialog = openFromMenu();
    // cells[1] is the Value cell of the Power row.
    dialog->signalTableRows().value(0xFCB0).cells[1]->setText(QStringLiteral("-20"));
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter),
             QStringList{"warning Tips: Please connect siganl generator,try again later"});
    // Headings are still set although Start was refused, but no result row is added.
    QCOMPARE(headerOf(dialog->resultModel()), kSignalHeadings);
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    // The Start button, its progress, the tabs and Config are all back in their idle state after
    // the refusal.
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(dialog->startButton()->progress(), 0);
    QVERIFY(dialog->tabWidget()->isEnabled());
    QVERIFY(findPushButton(dialog, QStringLiteral("Config"))->isEnabled());
    // Every cell is stored, in base 10, enable 1; the Rules cell with its option index.
    QStringList stored;
    // Six cells per signal row, at base+0 to base+5, in the order name, Value, Rules, Step, Min,
    // Max. So 0xFCB1 carries -20, and each Rules cell stores option index 0 with text "Fixed".
    for (int base : {0xFCA0, 0xFCB0, 0xFCC0})
        for (int k = 0; k < 6; ++k)
            stored.append(rowText(base + k));
    QCOMPARE(stored, (QStringList{"1,0,0", "1,0,0", "1,0,Fixed", "1,0,0", "1,0,0", "1,1,1", "1,0,0",
                                  "1,-20,-20", "1,0,Fixed", "1,0,0", "1,0,0", "1,1,1", "1,0,0", "1,0,0",
                                  "1,0,Fixed", "1,0,0", "1,0,0", "1,1,1"}));
    // Neither the generator nor the board was addressed.
    QCOMPARE(generatorSim->commands(), QStringList());
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
}

void TstSensitivityTest::preparedOverTcpThenRebuiltAndExported()
{
    S_NetworkTable entry;
    entry.idn = QStringLiteral("SG9000");
    // The entry points at the TCP simulator, so manualConnect reaches it.
    entry.ip = generatorSim->host();
    entry.port = generatorSim->port();
    QVERIFY(SignalGenerator::instance()->manualConnect(entry));
    // The counts the settings window stores by default.
    seed(0xFCE0, 1, 1, "1");
    seed(0xFCE1, 1, 1, "1");
    SensitivityTestDialog* dialog = openFromMenu();
    QCOMPARE(dialog->eidTableRows().keys(), QList<int>{0xFC00});
    QCOMPARE(dialog->regTableRows().keys(), QList<int>{0xFC00});
    QCOMPARE(tableRows(dialog->regTableRows()),
             QStringList{"fc00 = Reg:0 Value:0 Rules:Fixed Step:0:off Min:0:off Max:1:off"});
    // cells[0] is the Eid field; "12" yields the heading "Eid[0x0012]", padded to four hex digits.
    dialog->eidTableRows().value(0xFC00).cells[0]->setText(QStringLiteral("12"));
    // Register "A5" yields the heading "RegA5".
    dialog->regTableRows().value(0xFC00).cells[0]->setText(QStringLiteral("A5"));
    dialog->signalTableRows().value(0xFCA0).cells[1]->setText(QStringLiteral("433.92"));
    // The log is cleared after connecting, so only the commands of Start are compared.
    generatorSim->clearLog();

    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter),
             QStringList{"information Tips: The signal generator is ready for the Bert test"});
    QCOMPARE(headerOf(dialog->resultModel()),
             QStringList{"Eid[0x0012]"} + kSignalHeadings + QStringList{"RegA5"});
    // Start prepares the generator and reports ready, but adds no result row.
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    // The simulator receives the commands over TCP asynchronously, so QTRY_COMPARE waits for the
    // reset followed by the FSK selection.
    QTRY_COMPARE(generatorSim->commands(), (QStringList{"*RST", ":INST:SELECT FSK"}));
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    // The Eid cell stores 12 both as data and as text.
    QCOMPARE(rowText(0xFC00), QStringLiteral("1,12,12"));
    // The register row's cells are stored from 0xFC08. "A5" is not a base-10 number, so data is 0
    // while the text keeps "A5".
    QCOMPARE(rowText(0xFC08), QStringLiteral("1,0,A5"));
    // 433.92 has a fraction, so data is 0 and only the text keeps the frequency.
    QCOMPARE(rowText(0xFCA1), QStringLiteral("1,0,433.92"));

    // The headings are exported without rows.
    const QString path = exportTable(dialog, QStringLiteral("bert.xlsx"));
    QString error;
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(path, &error), QStringLiteral("Sheet1"));
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    const QStringList headings = QStringList{"Eid[0x0012]"} + kSignalHeadings + QStringList{"RegA5"};
    // Column letters run from 'A', so the five headings land in A1 to E1.
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(cells.value(QString(QChar('A' + c)) + QStringLiteral("1")).toObject().value("v").toString(),
                 headings[c]);
    // No cell exists beyond the header row, so no result row was exported.
    QCOMPARE(cells.size(), headings.size());

    // Rebuilt from the stored rows: a register text that is no number comes back as 0, a
    // frequency with a fraction keeps its text.
    acceptConfig(dialog, -1);
    // The rebuilt register cell takes its data 0 and shows "0", while Eid and frequency come back
    // as they were typed.
    QCOMPARE(dialog->regTableRows().value(0xFC00).cells[0]->text(), QStringLiteral("0"));
    QCOMPARE(dialog->eidTableRows().value(0xFC00).cells[0]->text(), QStringLiteral("12"));
    QCOMPARE(dialog->signalTableRows().value(0xFCA0).cells[1]->text(), QStringLiteral("433.92"));
    // Starting again with the rebuilt register turns "0" into the heading "Reg00".
    dialog->startButton()->click();
    QCOMPARE(headerOf(dialog->resultModel()),
             QStringList{"Eid[0x0012]"} + kSignalHeadings + QStringList{"Reg00"});
}

void TstSensitivityTest::fskSelectionFailsOverGpib()
{
    // Registers a fake VISA instrument on resource GPIB0::12::INSTR; the entry below uses the same
    // number 12 as its port.
    auto instrument = FakeVisaInstrument::create({"GPIB0::12::INSTR"}, "ACME,SG9000");
    visaRegisterBackend(instrument);
    S_NetworkTable entry;
    entry.idn = QStringLiteral("SG9000");
    entry.ip = QStringLiteral("0.0.0.0");
    entry.port = 12;
    QVERIFY(SignalGenerator::instance()->manualConnect(entry));
    // From here only the writes of Start are logged, and every write fails.
    instrument->clearLog();
    instrument->setFailWrites(true);
    SensitivityTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    // The failed FSK selection produces this warning.
    QCOMPARE(boxTexts(*prompter),
             QStringList{"warning Tips: Open Bert Mode is failed, Please try again later"});
    // Both writes are attempted even though they fail, each ending in "\n" on this path, unlike
    // the TCP log.
    QCOMPARE(instrument->commands(), (QStringList{"*RST\n", ":INST:SELECT FSK\n"}));
    // Only the signal headings appear, since this chip has no stored EID or register count.
    QCOMPARE(headerOf(dialog->resultModel()), kSignalHeadings);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    // Disconnect and unregister so the fake backend does not reach later tests.
    SignalGenerator::instance()->disconnectDevice();
    visaUnregisterBackend(instrument);
}

void TstSensitivityTest::rulesSwitchTheirOwnRow()
{
    seed(0xFCE0, 1, 1, "1");
    seed(0xFCE1, 1, 1, "1");
    // A stored "Step" rule opens its row's Step, Min and Max.
    seed(0xFCB2, 1, 1, "Step");
    SensitivityTestDialog* dialog = openFromMenu();
    QCOMPARE(tableRows(dialog->signalTableRows()).at(1),
             QStringLiteral("fcb0 = Power(dBm):0 Value:0 Rules:Step Step:0 Min:0 Max:1"));
    // cells[2] is the Rules cell; index 1 selects Step and index 0 selects Fixed.
    dialog->eidTableRows().value(0xFC00).cells[2]->setCurrentIndex(1);
    QCOMPARE(tableRows(dialog->eidTableRows()),
             QStringList{"fc00 = Eid:0 Value:0 Rules:Step Step:0 Min:0 Max:1"});
    // The register row sharing the block and the signal rows stay as they were.
    QCOMPARE(tableRows(dialog->regTableRows()),
             QStringList{"fc00 = Reg:0 Value:0 Rules:Fixed Step:0:off Min:0:off Max:1:off"});
    QCOMPARE(tableRows(dialog->signalTableRows()).at(0), kSignalRows.at(0));
    // Switching back to Fixed disables the three cells again.
    dialog->eidTableRows().value(0xFC00).cells[2]->setCurrentIndex(0);
    QCOMPARE(tableRows(dialog->eidTableRows()),
             QStringList{"fc00 = Eid:0 Value:0 Rules:Fixed Step:0:off Min:0:off Max:1:off"});
}

void TstSensitivityTest::fewerRowsAfterConfig()
{
    // Config count 3 and Reg count 0 give three EID rows, 0x10 apart, and no register row; 0xFC20
    // holds a stored Eid of 7.
    seed(0xFCE0, 1, 3, "3");
    seed(0xFCE1, 1, 0, "0");
    seed(0xFC20, 1, 7, "7");
    SensitivityTestDialog* dialog = openFromMenu();
    QCOMPARE(dialog->eidTableRows().keys(), (QList<int>{0xFC00, 0xFC10, 0xFC20}));
    QVERIFY(dialog->regTableRows().isEmpty());
    QCOMPARE(dialog->eidTableRows().value(0xFC20).cells[0]->text(), QStringLiteral("7"));
    // This edit is made on a row that the settings window will drop.
    dialog->eidTableRows().value(0xFC20).cells[0]->setText(QStringLiteral("9"));
    // Option index 1 sets the config count to 1, stored as "1,1,1", and the table is rebuilt with
    // one EID row.
    acceptConfig(dialog, 1);
    QCOMPARE(rowText(0xFCE0), QStringLiteral("1,1,1"));
    QCOMPARE(dialog->eidTableRows().keys(), QList<int>{0xFC00});
    // The six cells of the remaining EID row plus the 18 of the three signal rows.
    QCOMPARE(dialog->ruleCells().size(), 6 + 18);
    dialog->startButton()->click();
    // The untouched Eid cell shows 0, hence "Eid[0x0000]".
    QCOMPARE(headerOf(dialog->resultModel()), QStringList{"Eid[0x0000]"} + kSignalHeadings);
    // The dropped rows are neither shown nor stored; their stored cells stay as they were.
    QCOMPARE(rowText(0xFC00), QStringLiteral("1,0,0"));
    // 0xFC10 was never stored, and 0xFC20 keeps 7 rather than the typed 9.
    QCOMPARE(rowText(0xFC10), QStringLiteral("-"));
    QCOMPARE(rowText(0xFC20), QStringLiteral("1,7,7"));
}

void TstSensitivityTest::pageHostClosedClosesTheWindow()
{
    QPointer<SensitivityTestDialog> dialog = openFromMenu();
    QVERIFY(dialog);
    // Deleting the main window takes the dialog with it, and no box is raised on the way.
    delete window.data();
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(boxTexts(*prompter), QStringList());
}

// The settings window has no parent: the test window waits until it has been answered (its Ok still
// stores the settings), rebuilds nothing and closes afterwards.
void TstSensitivityTest::pageHostClosedWhileSettingsOpen()
{
    seed(0xFCE0, 1, 0, "0");
    QPointer<SensitivityTestDialog> dialog = openFromMenu();
    QPointer<MainWindow> w = window;
    QTimer answer;
    answer.setInterval(20);
    // Counts the timer ticks seen while the settings window is modal.
    int step = 0;
    connect(&answer, &QTimer::timeout, this, [&step, w] {
        auto* config = qobject_cast<SensitivityConfigDialog*>(QApplication::activeModalWidget());
        if (!config)
            return;
        // The first tick deletes the main window. The second tick comes after that deletion has
        // been processed; it picks count index 2 and clicks Ok.
        if (step == 0) {
            delete w.data();
        } else if (step == 1) {
            config->items().value(SensitivityConfigDialog::ConfigCount)->setCurrentIndex(2);
            findPushButton(config, QStringLiteral("Ok"))->click();
        }
        ++step;
    });
    answer.start();
    findPushButton(dialog.data(), QStringLiteral("Config"))->click();
    // Config returned only after both ticks, with the window gone and the dialog still alive.
    QVERIFY(step >= 2);
    QVERIFY(!w);
    QVERIFY(dialog);
    // Ok stored count 2 even though the window was already gone.
    QCOMPARE(rowText(0xFCE0), QStringLiteral("1,2,2"));
    // The table was not rebuilt: the seeded count 0 still leaves no EID row.
    QCOMPARE(dialog->eidTableRows().size(), 0);
    // The dialog then closes and is deleted.
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TstSensitivityTest)
#include "tst_sensitivitytest.moc"
