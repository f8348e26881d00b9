// The power test opened from the Test menu of a main window on a fixture chip, against the board
// simulator on a pseudo-terminal, the analyzer simulator on loopback and the ammeter simulator:
// the frames the board receives, the result table, the status line and the workbook export as
// openpyxl reads it; the same with rows loaded from a workbook written by openpyxl; and the runs
// that end or are refused.
#include "ammeter.h"
#include "benchreadings.h"
#include "benchwindowtest.h"
#include "configmanager.h"
#include "edititem.h"
#include "exportexceldialog.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "n9020a.h"
#include "pagehost.h"
#include "powerbenchfixture.h"
#include "powerconfigdialog.h"
#include "powertestdialog.h"
#include "progressbutton.h"
#include "scpisimulator.h"
#include "scriptedprompter.h"
#include "testtablestore.h"
#include "xlsxoracle.h"
#include "zavixresources.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace benchtest;

namespace {

// Drives the power test dialog the way an operator would and then checks what the simulators
// logged. The fixture and its simulators start once for the whole case. Before each test, init
// stores the rule settings, clears the board's scripted refusals, puts the analyzer back in normal
// mode and connected, and opens a fresh main window while recording how many board frames came
// before, so framesSince shows only this test's frames. The prompter records the message boxes and
// file questions routed to it, and boxTexts reads them back. A run happens inside the Start click,
// so the checks after a click see its finished state. Every stored settings row is keyed by the
// chip id kCid.
constexpr int kCid = 101;

// Builds a stored settings row for the test chip: eid picks the entry, enable is its check box and
// data its number. The tests below use it for waits (0xFEF6, IdleDelay) and for the entries 0xFEF7
// to 0xFEF9, which, saved disabled, leave the reading columns out of the header.
S_TestTable testRow(int eid, int enable, int data, const QString& text = QString())
{
    return testTableRow(kCid, eid, enable, data, text);
}

// Two rule rows (1A: 0..1, 1B: 0x10..0x12), every wait off (100 ms, unchecked); the chip
// configuration step as given (0 off, 1 once, 2 every).
void seedSettings(int configMode)
{
    PowerBenchFixture::Settings settings;
    // Each rule is address, min and max: 0x1A gives 2 values and 0x1B gives 3, so a rules run
    // covers 2 × 3 = 6 points and sends 3 frames each, 18 in all.
    settings.rules = {{0x1A, 0, 1}, {0x1B, 0x10, 0x12}};
    settings.configMode = configMode;
    // Stored rather than typed into the dialog, so openFromMenu finds them; a test that wants
    // another mode calls this again before opening the dialog, overriding the mode 0 that init
    // stored.
    PowerBenchFixture::storeSettings(kCid, settings);
}

// The header of a rules run: one column per rule register, then the three readings in the order
// pointRow gives them.
const QStringList kHeader{"Reg1A", "Reg1B", "Freq(MHz)", "Power(dBm)", "I(mA)"};

// The row one point yields with the simulators' standing answers: the analyzer's 433920000 Hz
// shown as 433.92 MHz, its marker power -12.5 dBm, and the ammeter's 12300 µA shown as 12.3 mA
// (see the reading at the end of failedStepAsksNothingAfterIt). Register values are printed with
// at least two hex digits.
QStringList pointRow(int a, int b)
{
    return {QString::asprintf("Reg1A = 0x%02X", a), QString::asprintf("Reg1B = 0x%02X", b), "433.92", "-12.5",
            "12.3"};
}

// IDLE, the register values, Tx Carrier: one point as the board receives it.
QStringList pointFrames(int a, int b)
{
    // The mode frame carries id c with value 04 or 0a. Each register goes out as id 0x1000 plus
    // its address, so 0x1B becomes 101b, and both registers share one frame.
    return {"2|c:04", QString::asprintf("2|101a:%02x 101b:%02x", a, b), "2|c:0a"};
}

} // namespace

// Each private slot is a QtTest case run between init and cleanup; each _data slot feeds rows to
// the case of the same name.
class TstPowerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuOpensOneWindow();
    void rulesRunFramesTableAndExport();
    void chipConfigurationOnceOrEveryPoint_data();
    void chipConfigurationOnceOrEveryPoint();
    void valuesAboveAByteWithoutMeasurements();
    void refusedRuleRows_data();
    void refusedRuleRows();
    void analyzerNotConnected();
    void analyzerStopsAnsweringMidRun();
    void boardRefusesWorkMode();
    void boardRefusesAFrameOfThePoint_data();
    void boardRefusesAFrameOfThePoint();
    void readingsGoOutInTurn();
    void failedStepAsksNothingAfterIt_data();
    void failedStepAsksNothingAfterIt();
    void failedChipConfigurationEndsTheRun();
    void stopMidPointFinishesThePoint_data();
    void stopMidPointFinishesThePoint();
    void pageHostClosedMidRun();
    void closedWhileThePointsFramesGoOut();
    void closedWhileTheLastFrameIsAnswered();
    void pageHostClosedWhileSettingsOpen();
    void customRowsFromWorkbook();
    void customWorkbookSaysWhatItCouldNotLoad_data();
    void customWorkbookSaysWhatItCouldNotLoad();
    void remainingTime();

private:
    // Triggers the Power Test entry of the window's Test menu and returns the dialog the window
    // holds, or null when the entry could not be triggered.
    PowerTestDialog* openFromMenu();
    // Clicks Start and checks that the run is over when the click returns.
    void runAndWait(PowerTestDialog* dialog);

    // Started once in initTestCase and shared by every test, so a test that scripts a simulator
    // undoes it afterwards or relies on init to reset it.
    PowerBenchFixture fixture;
    // Made anew in init, so its recorded boxes and file questions belong to the current test only.
    std::unique_ptr<ScriptedPrompter> prompter;
    // A guarded pointer: tests that delete the window leave it null rather than dangling.
    QPointer<MainWindow> window;
    // The board's frame count when the window was opened; framesSince(board, framesBefore) keeps
    // only the frames this test caused.
    int framesBefore = 0;
};

void TstPowerTest::initTestCase()
{
    // Resources are loaded before any window is built, and the fixture must be running before the
    // bench folder is prepared from it.
    initZavixResources();
    QVERIFY(fixture.start());
    prepareBenchFolder(fixture);
}

void TstPowerTest::cleanupTestCase()
{
    // Shuts the simulators down after the last test.
    fixture.stop();
}

void TstPowerTest::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    // The settings go in before the window opens, so the dialog reads two rule rows with the chip
    // configuration off.
    seedSettings(0);
    // Drops the refusals that earlier tests scripted on the board.
    fixture.board->clearReplyCodes();
    // analyzerStopsAnsweringMidRun leaves the analyzer silent and analyzerNotConnected leaves it
    // disconnected; both are undone here.
    fixture.analyzerSim->setMode(ScpiSimulator::Normal);
    QVERIFY(fixture.connectAnalyzer());
    // Opens the window and fills framesBefore through its reference parameter.
    openMainWindow(fixture, window, QStringLiteral("ZX101"), framesBefore);
}

void TstPowerTest::cleanup()
{
    closeMainWindow(window);
    prompter.reset();
}

PowerTestDialog* TstPowerTest::openFromMenu()
{
    if (!triggerAutoTest(window, QStringLiteral("Power Test")))
        return nullptr;
    // Returns whatever dialog is open, so a second trigger yields the first dialog
    // (menuOpensOneWindow).
    return window->openPowerTestDialog();
}

// The run is one call inside the Start click.
void TstPowerTest::runAndWait(PowerTestDialog* dialog)
{
    dialog->startButton()->click();
    // If a run were still going here, the click would have returned early and the checks that
    // follow would race it.
    QVERIFY(!dialog->isRunning());
}

void TstPowerTest::menuOpensOneWindow()
{
    // Guarded, because close only schedules the dialog's deletion.
    QPointer<PowerTestDialog> first = openFromMenu();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Power Test"));
    QCOMPARE(first->tabWidget()->tabText(0), QStringLiteral("Power Rules Test"));
    QCOMPARE(first->tabWidget()->tabText(1), QStringLiteral("Power Custom Test"));
    QCOMPARE(first->ruleRows().size(), 2);
    // Rows are keyed by their first settings entry: 0xFE00 for the first rule and 0xFE10 for the
    // second.
    QCOMPARE(first->ruleRows().value(0xFE10).addr->text(), QStringLiteral("0x1B"));
    QCOMPARE(first->ruleRows().value(0xFE10).min->text(), QStringLiteral("0x10"));
    // A second trigger brings back the same dialog instead of opening another.
    QCOMPARE(openFromMenu(), first.data());
    first->close();
    // Once the dialog is closed, the window stops handing it out at once, though the object lives
    // on until the event loop deletes it; QTRY_VERIFY waits for that.
    QVERIFY(!window->openPowerTestDialog());
    QTRY_VERIFY(first.isNull());
    QVERIFY(openFromMenu());
}

void TstPowerTest::rulesRunFramesTableAndExport()
{
    PowerTestDialog* dialog = openFromMenu();
    QVERIFY(dialog);
    // The status line as each row arrives (before that point is counted).
    QStringList completed;
    QStringList remaining;
    QStringList times;
    // Connected before the run: rows are inserted inside the Start click, so the lambda samples
    // the status line in the middle of the run.
    connect(dialog->resultModel(), &QStandardItemModel::rowsInserted, this, [&] {
        completed.append(dialog->completedText());
        remaining.append(dialog->remainingText());
        times.append(dialog->remainingTimeText());
    });
    // Cleared so that only this run's instrument commands are counted below.
    fixture.analyzerSim->clearLog();
    fixture.ammeterSim->clearLog();
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), QStringList());
    // Six points, each sampled as its row is added and before the count goes up, so completed runs
    // 0 to 5 and remaining runs 6 to 1.
    QCOMPARE(completed, (QStringList{"0", "1", "2", "3", "4", "5"}));
    QCOMPARE(remaining, (QStringList{"6", "5", "4", "3", "2", "1"}));
    // No point has been timed when the first row arrives, so there is no estimate yet; every later
    // sample is hours:minutes:seconds.
    QCOMPARE(times.first(), QStringLiteral("Calc..."));
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(times[i]).hasMatch(),
                 qPrintable(times[i]));

    QStringList frames;
    // The first register varies fastest: 1A goes 0, 1 for each value of 1B from 0x10 to 0x12.
    const int order[][2] = {{0, 0x10}, {1, 0x10}, {0, 0x11}, {1, 0x11}, {0, 0x12}, {1, 0x12}};
    QList<QStringList> expectedRows;
    for (const auto& p : order) {
        frames += pointFrames(p[0], p[1]);
        expectedRows.append(pointRow(p[0], p[1]));
    }
    QCOMPARE(framesSince(*fixture.board, framesBefore), frames);
    // The simulators' stamps (what bench_powertest reads): each board request answered after it
    // arrived and before the next one arrived; of the instruments' commands, exactly the queries
    // answered, each after it arrived.
    const QVector<SimFrame> received = fixture.board->frames().mid(framesBefore);
    for (int i = 0; i < received.size(); ++i) {
        // A default time point means the simulator never stamped the frame.
        QVERIFY(received[i].arrived != std::chrono::steady_clock::time_point());
        QVERIFY(received[i].arrived <= received[i].answered);
        if (i + 1 < received.size())
            QVERIFY(received[i].answered <= received[i + 1].arrived);
    }
    const QVector<SimExchange> commands = fixture.analyzerSim->exchanges() + fixture.ammeterSim->exchanges();
    // Six points times six commands: two go to the ammeter per point (see readingsGoOutInTurn) and
    // four to the analyzer.
    QCOMPARE(commands.size(), 6 * 6);
    for (const SimExchange& e : commands) {
        // Only queries, which end in '?', get an answer; the other commands are writes.
        QCOMPARE(e.isAnswered(), e.command.endsWith(QLatin1Char('?')));
        QVERIFY(!e.isAnswered() || e.arrived <= e.answered);
    }
    QCOMPARE(headerOf(dialog->resultModel()), kHeader);
    QCOMPARE(rowsOf(dialog->resultModel()), expectedRows);
    // At the end the status line shows all six points done and no time left, and the ring on Start
    // is full.
    QCOMPARE(dialog->totalText(), QStringLiteral("6"));
    QCOMPARE(dialog->completedText(), QStringLiteral("6"));
    QCOMPARE(dialog->remainingText(), QStringLiteral("0"));
    QCOMPARE(dialog->remainingTimeText(), QStringLiteral("00:00:00"));
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(dialog->startButton()->progress(), 100);
    // Each rule's value cell keeps the last value run: 0x01 for 1A and 0x12 for 1B.
    QCOMPARE(dialog->ruleRows().value(0xFE00).value->text(), QStringLiteral("0x01"));
    QCOMPARE(dialog->ruleRows().value(0xFE10).value->text(), QStringLiteral("0x12"));
    // The cells were saved in their bases.
    S_TestTable max;
    QVERIFY(TestTableStore::find(kCid, 0xFE15, max));
    QCOMPARE(max.data, 0x12);
    QCOMPARE(max.dataString, QStringLiteral("0x12"));

    QString error;
    // Exports the result table to the file and reads it back; an empty object means the export or
    // the read failed, and error says why.
    const QJsonObject cells = exportAndRead(dialog, fixture.folder.filePath(QStringLiteral("power.xlsx")), &error);
    QVERIFY2(!cells.isEmpty(), qPrintable(error));
    // The sheet holds the header row and then the six rows, five columns wide.
    QCOMPARE(sheetRows(cells, kHeader.size()), QList<QStringList>{kHeader} + expectedRows);
}

void TstPowerTest::chipConfigurationOnceOrEveryPoint_data()
{
    // mode is the configuration step stored in settings; setFrames is how many Set frames the
    // board gets over six points, 1 for once and 6 for every point.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("setFrames");
    QTest::newRow("Start Once Set") << 1 << 1;
    QTest::newRow("Start Everyone Set") << 2 << 6;
}

void TstPowerTest::chipConfigurationOnceOrEveryPoint()
{
    QFETCH(int, mode);
    QFETCH(int, setFrames);
    seedSettings(mode);
    PowerTestDialog* dialog = openFromMenu();
    runAndWait(dialog);
    QCOMPARE(dialog->resultModel()->rowCount(), 6);
    // A chip Set carries the operation item (oid 9, value 2) after its chip items.
    const QStringList frames = framesSince(*fixture.board, framesBefore);
    int sets = 0;
    for (const QString& frame : frames)
        sets += frame.contains(QLatin1String(" 9:02")) ? 1 : 0;
    QCOMPARE(sets, setFrames);
    // Six points of three frames each plus the Set frames: 19 frames for once and 24 for every
    // point.
    QCOMPARE(frames.size(), 18 + setFrames);
    // The Set comes between IDLE and the register values.
    QCOMPARE(frames.at(0), QStringLiteral("2|c:04"));
    QVERIFY(frames.at(1).contains(QLatin1String(" 9:02")));
}

void TstPowerTest::valuesAboveAByteWithoutMeasurements()
{
    // Saved disabled, these entries leave the readings out, so the header below has only the
    // register columns.
    for (int eid : {0xFEF7, 0xFEF8, 0xFEF9})
        TestTableStore::save(testRow(eid, 0, 0));
    PowerTestDialog* dialog = openFromMenu();
    const PowerTestDialog::RuleCells first = dialog->ruleRows().value(0xFE00);
    first.min->setText(QStringLiteral("zz")); // read as 0
    // Min 0 and max 0 give 1A the single value 0.
    first.max->setText(QStringLiteral("0"));
    const PowerTestDialog::RuleCells second = dialog->ruleRows().value(0xFE10);
    // 0x1FE to 0x1FF is two values above a byte, so the run has 1 × 2 = 2 points.
    second.min->setText(QStringLiteral("0x1FE"));
    second.max->setText(QStringLiteral("0x1FF"));
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), QStringList());
    // The table shows the whole value, the board gets its low byte.
    QCOMPARE(framesSince(*fixture.board, framesBefore),
             (QStringList{"2|c:04", "2|101a:00 101b:fe", "2|c:0a", "2|c:04", "2|101a:00 101b:ff", "2|c:0a"}));
    QCOMPARE(headerOf(dialog->resultModel()), (QStringList{"Reg1A", "Reg1B"}));
    QCOMPARE(rowsOf(dialog->resultModel()),
             (QList<QStringList>{{"Reg1A = 0x00", "Reg1B = 0x1FE"}, {"Reg1A = 0x00", "Reg1B = 0x1FF"}}));
    // The value cell shows the full last value, not the byte that was sent.
    QCOMPARE(dialog->ruleRows().value(0xFE10).value->text(), QStringLiteral("0x1FF"));
    QCOMPARE(dialog->totalText(), QStringLiteral("2"));
}

void TstPowerTest::refusedRuleRows_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QStringList>("messages");
    // Min above max raises two boxes in turn; each of the other rows raises one.
    QTest::newRow("Min above Max") << "0x1B" << "1" << "0x13" << "0x12"
                                   << QStringList{"Tips: min must be less than max, please try again later!",
                                                  "Tips: Max must be greater than or equal to min"};
    QTest::newRow("Step 0") << "0x1B" << "0" << "0x10" << "0x12"
                            << QStringList{"Tips: Step must be greater than 0, please try again later!"};
    QTest::newRow("negative Step") << "0x1B" << "-2" << "0x10" << "0x12"
                                   << QStringList{"Tips: Step must be greater than 0, please try again later!"};
    QTest::newRow("address above 0xFF")
        << "0x100" << "1" << "0x10" << "0x12"
        << QStringList{"Tips: Addr must be between 0x00 and 0xFF, please try again later!"};
}

void TstPowerTest::refusedRuleRows()
{
    QFETCH(QString, addr);
    QFETCH(QString, step);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QStringList, messages);
    PowerTestDialog* dialog = openFromMenu();
    const PowerTestDialog::RuleCells second = dialog->ruleRows().value(0xFE10);
    second.addr->setText(addr);
    second.step->setText(step);
    second.min->setText(min);
    second.max->setText(max);
    // Each refusal ends the run before the first frame goes out.
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), messages);
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    // The refused row was not saved.
    S_TestTable stored;
    QVERIFY(TestTableStore::find(kCid, 0xFE13, stored));
    // This entry of the second row keeps the 1 it held before the cells were edited.
    QCOMPARE(stored.data, 1);
}

void TstPowerTest::analyzerNotConnected()
{
    N9020A* analyzer = N9020A::instance();
    // The same entry disconnects.
    analyzer->manualConnect(fixture.analyzerSim->host(), fixture.analyzerSim->port(), 1000);
    // The disconnect is not immediate, so the check polls.
    QTRY_VERIFY(!analyzer->isConnected());
    PowerTestDialog* dialog = openFromMenu();
    runAndWait(dialog);
    // Refused before any frame, though the empty table already has its header.
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: N9020A is not connect, please try again later!"});
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    QCOMPARE(headerOf(dialog->resultModel()), kHeader);
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
}

void TstPowerTest::analyzerStopsAnsweringMidRun()
{
    PowerTestDialog* dialog = openFromMenu();
    // Taken as a raw pointer for the lambda; the fixture owns the simulator for the whole case.
    ScpiSimulator* sim = fixture.analyzerSim.get();
    // Silent once the first row is in.
    connect(dialog->resultModel(), &QStandardItemModel::rowsInserted, sim,
            [sim] { sim->setMode(ScpiSimulator::Silent); });
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter),
             QStringList{"Tips: Read N9020A frequency is failed, please try again later!"});
    // Only the first point's row: the second point's frames went out, and then its frequency query
    // got no answer.
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(0, 0x10)});
    QCOMPARE(framesSince(*fixture.board, framesBefore), pointFrames(0, 0x10) + pointFrames(1, 0x10));
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QVERIFY(dialog->tabWidget()->isEnabled());
    // The rows measured so far are exported.
    QCOMPARE(dialog->resultRows(), (QList<QStringList>{kHeader, pointRow(0, 0x10)}));
}

void TstPowerTest::boardRefusesWorkMode()
{
    // Reply code 1 to the mode id 0x000C refuses the very first frame, IDLE.
    fixture.board->setReplyCode(0x000C, 1);
    PowerTestDialog* dialog = openFromMenu();
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: Set Mode(IDLE) Data is failed"});
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList{"2|c:04"});
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
}

void TstPowerTest::boardRefusesAFrameOfThePoint_data()
{
    QTest::addColumn<bool>("refuseRegisters"); // else Tx Carrier
    QTest::addColumn<bool>("idleWait");        // 300 ms after IDLE, checked
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("framesSent");
    // framesSent counts the frames of the first point that reach the board: two when the register
    // frame is refused and three when Tx Carrier is.
    QTest::newRow("register values") << true << false << "Tips: Set Config Data is failed" << 2;
    QTest::newRow("register values after the IDLE wait")
        << true << true << "Tips: Set Config Data is failed" << 2;
    QTest::newRow("Tx Carrier") << false << false << "Tips: Set Tx Carrier Mode is failed" << 3;
}

// The frames of a point go out in turn: none after one the board refuses, and the run ends with
// that frame's warning.
void TstPowerTest::boardRefusesAFrameOfThePoint()
{
    QFETCH(bool, refuseRegisters);
    QFETCH(bool, idleWait);
    QFETCH(QString, warning);
    QFETCH(int, framesSent);
    // With the 300 ms wait checked, the refused register frame must still end the run after two
    // frames.
    if (idleWait)
        TestTableStore::save(testRow(PowerConfigDialog::IdleDelay, 1, 300));
    if (refuseRegisters) {
        // Refuses the frame that carries register 0x1B, which is the point's second frame.
        fixture.board->setReplyCode(0x101B, 1);
    } else {
        // Queued answers go to successive 0x000C frames in order, so IDLE passes and Tx Carrier is
        // refused.
        fixture.board->queueAnswer(0x000C, 0); // IDLE
        fixture.board->queueAnswer(0x000C, 1); // Tx Carrier
    }
    PowerTestDialog* dialog = openFromMenu();
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), QStringList{warning});
    QCOMPARE(framesSince(*fixture.board, framesBefore), pointFrames(0, 0x10).mid(0, framesSent));
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    // Drops any answer left in the queue so it cannot meet the next test's mode frames.
    fixture.board->clearQueuedAnswers();
}

// A point's readings go out in turn, the marker pair in one hand-over to the analyzer and the
// current in one to the ammeter: the ammeter is asked only after the analyzer got the power query
// (the query that goes out once the frequency was answered).
void TstPowerTest::readingsGoOutInTurn()
{
    PowerTestDialog* dialog = openFromMenu();
    int markerReads = 0;
    int currentReads = 0;
    // Scopes both connections to this test: the lambdas hold references to locals, and destroying
    // context when the function ends disconnects them.
    QObject context;
    connect(N9020A::instance(), &N9020A::writeReadNumbers, &context, [&] { ++markerReads; });
    connect(Ammeter::instance(), &Ammeter::writtenReadEach, &context, [&] { ++currentReads; });
    fixture.analyzerSim->clearLog();
    fixture.ammeterSim->clearLog();
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(dialog->resultModel()->rowCount(), 6);
    // One hand-over of each kind per point.
    QCOMPARE(markerReads, 6);
    QCOMPARE(currentReads, 6);

    QVector<SimExchange> powerQueries;
    for (const SimExchange& e : fixture.analyzerSim->exchanges())
        if (e.command == QLatin1String(":CALC:MARK1:Y?"))
            powerQueries.append(e);
    const QVector<SimExchange> meter = fixture.ammeterSim->exchanges();
    QCOMPARE(powerQueries.size(), 6);
    // Two ammeter commands per point, and the first of each pair is the range query.
    QCOMPARE(meter.size(), 12);
    for (int p = 0; p < 6; ++p) {
        QCOMPARE(meter[2 * p].command, QStringLiteral("FUNCtion:RANGe:VALue?"));
        QVERIFY(powerQueries[p].isAnswered());
        // Its answer's stamp follows the write that the analyzer's thread may read first.
        QVERIFY2(meter[2 * p].arrived >= powerQueries[p].arrived, qPrintable(QString::number(p)));
    }
}

void TstPowerTest::failedStepAsksNothingAfterIt_data()
{
    QTest::addColumn<QString>("frequency"); // the analyzer's answers
    QTest::addColumn<QString>("power");
    QTest::addColumn<bool>("refuseTxCarrier");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("queries"); // what the analyzer was asked
    const QString x = QStringLiteral(":CALC:MARK1:X?");
    const QString y = QStringLiteral(":CALC:MARK1:Y?");
    // With Tx Carrier refused, the readings never start, so the analyzer gets no query.
    QTest::newRow("Tx Carrier refused")
        << "433920000"
        << "-12.5" << true << "Tips: Set Tx Carrier Mode is failed" << QStringList();
    // A frequency that is no number stops the point after the X query, and the Y query is never
    // sent.
    QTest::newRow("frequency not a number")
        << "abc"
        << "-12.5" << false << "Tips: Read N9020A frequency is failed, please try again later!"
        << QStringList{x};
    QTest::newRow("power not a number")
        << "433920000"
        << "9.91E37" << false << "Tips: Read N9020A power is failed, please try again later!"
        << QStringList{x, y};
}

// A point's readings: none goes out after a step that failed (a refused frame, an answer that is
// no number), and the run ends with that step's warning.
void TstPowerTest::failedStepAsksNothingAfterIt()
{
    QFETCH(QString, frequency);
    QFETCH(QString, power);
    QFETCH(bool, refuseTxCarrier);
    QFETCH(QString, warning);
    QFETCH(QStringList, queries);
    ScpiSimulator* analyzer = fixture.analyzerSim.get();
    // Its destructor restores the standing answers and empties the board's queue. It runs even
    // when a QCOMPARE returns early, so later tests see the defaults.
    struct Restore
    {
        PowerBenchFixture& fixture;
        ~Restore()
        {
            fixture.analyzerSim->setAnswer(":CALC:MARK1:X?", "433920000");
            fixture.analyzerSim->setAnswer(":CALC:MARK1:Y?", "-12.5");
            fixture.board->clearQueuedAnswers();
        }
    } restore{fixture};
    // Set before the dialog opens; the log is cleared after opening, so only the run's commands
    // count.
    analyzer->setAnswer(":CALC:MARK1:X?", frequency.toUtf8());
    analyzer->setAnswer(":CALC:MARK1:Y?", power.toUtf8());
    if (refuseTxCarrier) {
        fixture.board->queueAnswer(0x000C, 0); // IDLE
        fixture.board->queueAnswer(0x000C, 1); // Tx Carrier
    }
    PowerTestDialog* dialog = openFromMenu();
    analyzer->clearLog();
    fixture.ammeterSim->clearLog();
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), QStringList{warning});
    QStringList asked;
    // Writes are left out, and only queries, which end in '?', are compared.
    for (const QString& command : analyzer->commands())
        if (command.endsWith(QLatin1Char('?')))
            asked.append(command);
    QCOMPARE(asked, queries);
    // The ammeter is asked after the analyzer, so a step that fails before it leaves the ammeter
    // untouched.
    QCOMPARE(fixture.ammeterSim->commands(), QStringList());
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    // The run left every instrument free: a reading of its own goes through.
    float microamperes = 0;
    QVERIFY(BenchReadings::current(microamperes, StopToken()));
    // 12300 µA is the 12.3 mA that pointRow shows.
    QCOMPARE(microamperes, 12300.0f);
}

void TstPowerTest::failedChipConfigurationEndsTheRun()
{
    seedSettings(2);
    fixture.board->setReplyCode(0x0009, 1); // the board refuses the chip's Set
    PowerTestDialog* dialog = openFromMenu();
    // Answers and records the modal boxes shown while it exists; boxes routed to the prompter stay
    // with the prompter.
    ModalAnswerer answerer;
    runAndWait(dialog);
    // The page host's own warning, none of the run's.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
    QCOMPARE(boxTexts(*prompter), QStringList());
    const QStringList frames = framesSince(*fixture.board, framesBefore);
    // IDLE and then the refused Set: no register frame follows.
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.first(), QStringLiteral("2|c:04"));
    QVERIFY(frames.last().contains(QLatin1String(" 9:02")));
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
}

void TstPowerTest::stopMidPointFinishesThePoint_data()
{
    // When true, a checked 300 ms wait is stored in entry 0xFEF6 before measuring.
    QTest::addColumn<bool>("inWait");
    QTest::newRow("while the readings are asked") << false;
    QTest::newRow("in the wait before measuring") << true;
}

void TstPowerTest::stopMidPointFinishesThePoint()
{
    QFETCH(bool, inWait);
    if (inWait)
        TestTableStore::save(testRow(0xFEF6, 1, 300));
    PowerTestDialog* dialog = openFromMenu();
    // Stop once the first point's Tx Carrier has been answered: in the wait that follows it, or
    // (without the wait) while the first reading is asked.
    bool analyzerAsked = false;
    bool boardAsked = false;
    // The ring from the Stop click on: never more than the share of the points recorded.
    int ringAtStop = -1;
    int ringMaxAfterStop = -1;
    // Fires after the board's third request, the first point's Tx Carrier, has been answered;
    // clicking Start at that moment acts as Stop.
    OnBoardRequest stop(3, OnBoardRequest::Afterwards, [&] {
        // Sampled at the stop: in the wait the analyzer is idle, and without the wait the first
        // reading is under way.
        analyzerAsked = N9020A::instance()->isBusy();
        boardAsked = SerialManager::instance()->isBusy();
        dialog->startButton()->click();
        ringAtStop = dialog->startButton()->progress();
        // Connected only after the Stop click, so ringMaxAfterStop sees the progress values from
        // then on.
        connect(dialog->startButton(), &ProgressButton::progressChanged, dialog,
                [&](int value) { ringMaxAfterStop = qMax(ringMaxAfterStop, value); });
    });
    runAndWait(dialog);
    QVERIFY(stop.done);
    QCOMPARE(ringAtStop, 0); // no point recorded yet
    QCOMPARE(dialog->totalText(), QStringLiteral("6"));
    // One of six points is 100 * 1 / 6 = 16 in integer arithmetic, so the ring may show at most
    // the single point that finishes.
    QVERIFY2(ringMaxAfterStop <= 100 * 1 / 6, qPrintable(QString::number(ringMaxAfterStop)));
    QVERIFY(!boardAsked);
    QCOMPARE(analyzerAsked, !inWait);
    QCOMPARE(boxTexts(*prompter), QStringList());
    // Stop lets the current point finish with its three frames and its row, and the other five
    // points never start.
    QCOMPARE(framesSince(*fixture.board, framesBefore), pointFrames(0, 0x10));
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(0, 0x10)});
    // After an early stop the ring goes back to 0.
    QCOMPARE(dialog->startButton()->progress(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(dialog->completedText(), QStringLiteral("1"));
}

void TstPowerTest::pageHostClosedMidRun()
{
    QPointer<PowerTestDialog> dialog = openFromMenu();
    const int before = framesBefore;
    // Captured by value in the lambda; the guarded copy turns null when the window is deleted, and
    // the checks after the click read it.
    QPointer<MainWindow> w = window;
    // The main window goes (and its page host with it) while the first reading is asked.
    bool analyzerAsked = false;
    // After the third request, while the analyzer is busy with the first reading, the main window
    // is deleted from inside the run.
    OnBoardRequest closeHost(3, OnBoardRequest::Afterwards, [&analyzerAsked, w] {
        analyzerAsked = N9020A::instance()->isBusy();
        delete w.data();
    });
    dialog->startButton()->click();
    QVERIFY(closeHost.done);
    QVERIFY(analyzerAsked);
    QVERIFY(!w);
    // The run ended within its point, without a row or a message, and the window closed itself.
    QCOMPARE(framesSince(*fixture.board, before), pointFrames(0, 0x10));
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(boxTexts(*prompter), QStringList());
    // The dialog deletes itself later from the event loop.
    QTRY_VERIFY(dialog.isNull());
}

// Escape while the board still answers IDLE: its answer is taken, the point's other frames never go out.
void TstPowerTest::closedWhileThePointsFramesGoOut()
{
    QPointer<PowerTestDialog> dialog = openFromMenu();
    // A 200 ms answer delay keeps request 1 pending long enough for the Escape to land while it
    // waits.
    fixture.board->setAnswerDelay(200);
    // WhileWaiting fires before the board has answered request 1, which is IDLE.
    OnBoardRequest escape(1, OnBoardRequest::WhileWaiting,
                          [&] { QTest::keyClick(dialog.data(), Qt::Key_Escape); });
    dialog->startButton()->click();
    // Reset as soon as the click returns, so frames sent afterwards are answered at once.
    fixture.board->setAnswerDelay(0);
    QVERIFY(escape.done);
    // requestPending confirms that the key press landed before the answer did.
    QVERIFY(escape.requestPending);
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList{"2|c:04"});
    QCOMPARE(boxTexts(*prompter), QStringList());
    QTRY_VERIFY(dialog.isNull());
}

// Escape while the board answers Tx Carrier, the point's last frame: neither instrument is asked.
void TstPowerTest::closedWhileTheLastFrameIsAnswered()
{
    QPointer<PowerTestDialog> dialog = openFromMenu();
    fixture.analyzerSim->clearLog();
    fixture.ammeterSim->clearLog();
    fixture.board->setAnswerDelay(200);
    // Request 3 is Tx Carrier, the point's last frame.
    OnBoardRequest escape(3, OnBoardRequest::WhileWaiting,
                          [&] { QTest::keyClick(dialog.data(), Qt::Key_Escape); });
    dialog->startButton()->click();
    fixture.board->setAnswerDelay(0);
    QVERIFY(escape.done);
    QVERIFY(escape.requestPending);
    QCOMPARE(framesSince(*fixture.board, framesBefore), pointFrames(0, 0x10));
    QCOMPARE(boxTexts(*prompter), QStringList());
    QTRY_VERIFY(dialog.isNull());
    // Past the time the readings would have taken.
    QTest::qWait(100);
    QCOMPARE(fixture.analyzerSim->commands(), QStringList());
    QCOMPARE(fixture.ammeterSim->commands(), QStringList());
}

void TstPowerTest::pageHostClosedWhileSettingsOpen()
{
    QPointer<PowerTestDialog> dialog = openFromMenu();
    QPointer<MainWindow> w = window;
    bool settingsOpen = false;
    // This zero-delay timer fires inside the modal loop that the Config click below starts, so the
    // active modal widget is the settings window.
    QTimer::singleShot(0, this, [w, &settingsOpen] {
        settingsOpen = qobject_cast<PowerConfigDialog*>(QApplication::activeModalWidget()) != nullptr;
        // Deleting the window from inside that loop takes the page host away while the settings
        // window is still open.
        delete w.data();
    });
    QPushButton* config = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Config"))
            config = b;
    QVERIFY(config);
    // Returns only after the settings window's modal loop has ended.
    config->click();
    // The settings window was answered Rejected, nothing was rebuilt, and the window went afterwards.
    QVERIFY(settingsOpen);
    QVERIFY(!w);
    QVERIFY(dialog);
    QCOMPARE(dialog->ruleRows().size(), 2);
    QTRY_VERIFY(dialog.isNull());
}

void TstPowerTest::customRowsFromWorkbook()
{
    const QString book = fixture.folder.filePath(QStringLiteral("custom.xlsx"));
    QByteArray output;
    // The oracle writes the powercustom workbook with openpyxl; its output is printed if it fails.
    QVERIFY2(XlsxOracle::run({QStringLiteral("make"), book, QStringLiteral("powercustom")}, &output),
             output.constData());
    PowerTestDialog* dialog = openFromMenu();
    prompter->fileAnswers = QStringList{book};
    // Uses the scripted file answer instead of a real file dialog.
    dialog->onClickedLoadCustomBtn();
    QCOMPARE(prompter->fileAsks.size(), 1);
    QCOMPARE(prompter->fileAsks.first().caption, QStringLiteral("please choose Power Custom Test data file"));
    QCOMPARE(prompter->fileAsks.first().filter, QStringLiteral(".xlsx(*.xlsx)"));
    QCOMPARE(headerOf(dialog->customModel()), (QStringList{"Reg10", "Reg11", "3"}));
    // Cells are shown as read, so lower case, missing spaces and values without 0x stay as
    // written.
    QCOMPARE(rowsOf(dialog->customModel()), (QList<QStringList>{{"Reg10 = 0x01", "Reg11 = 0x80", ""},
                                                                {"reg1a=0x5", "Reg1B = 5", "Reg1C = 0x07"},
                                                                {"Reg1A = 5", "", ""},
                                                                {"Reg1FF = 0x123", "", ""}}));
    QCOMPARE(dialog->customModel()->rowCount(), 4);

    dialog->tabWidget()->setCurrentIndex(PowerTestDialog::CustomTab);
    runAndWait(dialog);
    QCOMPARE(boxTexts(*prompter), QStringList());
    // Three points for four rows. Names match regardless of case and spaces, 0x values go out as
    // hex, and Reg1FF = 0x123 goes out as id 10ff with value 23. The cells without 0x (Reg1B = 5,
    // Reg1A = 5) send nothing, which leaves the third row no point.
    QCOMPARE(framesSince(*fixture.board, framesBefore),
             (QStringList{"2|c:04", "2|1010:01 1011:80", "2|c:0a", "2|c:04", "2|101a:05 101c:07", "2|c:0a",
                          "2|c:04", "2|10ff:23", "2|c:0a"}));
    const QStringList measured{"433.92", "-12.5", "12.3"};
    // Custom results put the loaded columns first, then the three readings.
    QCOMPARE(headerOf(dialog->resultModel()),
             (QStringList{"Reg10", "Reg11", "3", "Freq(MHz)", "Power(dBm)", "I(mA)"}));
    QCOMPARE(rowsOf(dialog->resultModel()),
             (QList<QStringList>{QStringList{"Reg10 = 0x01", "Reg11 = 0x80", ""} + measured,
                                 QStringList{"Reg1A = 0x05", "", "Reg1C = 0x07"} + measured,
                                 QStringList{"RegFF = 0x23", "", ""} + measured}));
    // Total and completed count the four loaded rows, though only three rows were measured.
    QCOMPARE(dialog->totalText(), QStringLiteral("4"));
    QCOMPARE(dialog->completedText(), QStringLiteral("4"));

    // The export keeps the columns: an empty register cell stays an empty cell.
    QString error;
    const QJsonObject cells =
        exportAndRead(dialog, fixture.folder.filePath(QStringLiteral("custom-result.xlsx")), &error);
    QVERIFY2(!cells.isEmpty(), qPrintable(error));
    // Each cell is keyed by its reference, and "v" holds its value.
    auto text = [&cells](const char* ref) {
        return cells.value(QLatin1String(ref)).toObject().value(QStringLiteral("v")).toVariant().toString();
    };
    QCOMPARE(text("A1"), QStringLiteral("Reg10"));
    QCOMPARE(text("C1"), QStringLiteral("3"));
    QCOMPARE(text("F1"), QStringLiteral("I(mA)"));
    QCOMPARE(text("A3"), QStringLiteral("Reg1A = 0x05"));
    QCOMPARE(text("B3"), QString());
    QCOMPARE(text("C3"), QStringLiteral("Reg1C = 0x07"));
    QCOMPARE(text("D3"), QStringLiteral("433.92"));
    QCOMPARE(text("A4"), QStringLiteral("RegFF = 0x23"));
    QCOMPARE(text("F4"), QStringLiteral("12.3"));
    // A row 5 would be a fourth result row, but the export has three.
    QVERIFY(!cells.contains(QStringLiteral("A5")));

    // Loading again appends; Clear empties the list and its labels.
    prompter->fileAnswers = QStringList{book};
    dialog->onClickedLoadCustomBtn();
    // Loading the same book again appends: 4 + 4 = 8 rows.
    QCOMPARE(dialog->customModel()->rowCount(), 8);
    dialog->onClickedClearCustomBtn();
    QCOMPARE(dialog->customModel()->rowCount(), 0);
    // Clear drops the header labels too, so columnCount is 0.
    QCOMPARE(dialog->customModel()->columnCount(), 0);
    runAndWait(dialog);
    // With the custom list empty, the run is refused with this box.
    QCOMPARE(boxTexts(*prompter).last(), QStringLiteral("Tips: Please load custom test data and try again later!"));

    // A chosen file that does not exist.
    prompter->fileAnswers = QStringList{fixture.folder.filePath(QStringLiteral("missing.xlsx"))};
    dialog->onClickedLoadCustomBtn();
    QCOMPARE(boxTexts(*prompter).last(),
             QStringLiteral("Tips: The power custom test data file is not exists, Please try again later"));
}

void TstPowerTest::customWorkbookSaysWhatItCouldNotLoad_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    // The two formula cells with no stored value are dropped, leaving 2 rows, and the message
    // names them.
    QTest::newRow("formulas without a stored value")
        << "powercustomformula" << 2
        << "formula cells without a stored value in sheet \"Rows\" were left out: B2, B3";
    // A sheet whose extent spans the whole grid loads nothing.
    QTest::newRow("sheet too large") << "powercustomhuge" << 0
                                     << "the sheet \"Rows\" is too large to load (A1:XFD1048576)";
}

void TstPowerTest::customWorkbookSaysWhatItCouldNotLoad()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(QString, message);
    const QString book = fixture.folder.filePath(kind + QStringLiteral(".xlsx"));
    QByteArray output;
    QVERIFY2(XlsxOracle::run({QStringLiteral("make"), book, kind}, &output), output.constData());
    PowerTestDialog* dialog = openFromMenu();
    prompter->fileAnswers = QStringList{book};
    dialog->onClickedLoadCustomBtn();
    QCOMPARE(dialog->customModel()->rowCount(), rows);
    QCOMPARE(boxTexts(*prompter),
             QStringList{QStringLiteral("Tips: The power custom test data file was not loaded whole: ") +
                         message});
    // The dialog is left enabled after a partial load.
    QVERIFY(dialog->isEnabled());
}

void TstPowerTest::remainingTime()
{
    // Three points at 2000 ms each average 2000 ms; 7 points left give 2000 × 7 = 14000 ms, shown
    // as 00:00:14.
    QCOMPARE(PowerTestDialog::remainingMs({2000, 2000, 2000}, 7), qint64(14000));
    QCOMPARE(PowerTestDialog::durationText(14000), QStringLiteral("00:00:14"));
    // Hours do not wrap at 24: 30 h plus 61 s reads 30:01:01.
    QCOMPARE(PowerTestDialog::durationText(3600000LL * 30 + 61000), QStringLiteral("30:01:01"));
    // 100 and 300 average 200 ms, and 3 points left give 600 ms.
    QCOMPARE(PowerTestDialog::remainingMs({100, 300}, 3), qint64(600));
    // A count beyond 32 bits neither wraps nor overflows.
    QCOMPARE(PowerTestDialog::remainingMs({1000}, quint64(1) << 40), qint64(1000) << 40);
    // A count so large that the product would overflow saturates at the largest qint64.
    QCOMPARE(PowerTestDialog::remainingMs({1000}, std::numeric_limits<quint64>::max()),
             std::numeric_limits<qint64>::max());
}

// Builds the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TstPowerTest)
#include "tst_powertest.moc"
