// The FM deviation test opened from the Test menu of a main window on a plain chip page, against
// the board simulator on a pseudo-terminal and the analyzer simulator whose peak follows the data
// byte the board was last told to transmit: the frames, the page items at every handshake, the
// result table, the workbook as openpyxl reads it, and the runs that end early.
#include "benchwindowtest.h"
#include "boardfixture.h"
#include "configmanager.h"
#include "deviationconfigdialog.h"
#include "deviationtestdialog.h"
#include "edititem.h"
#include "n9020a.h"
#include "pagehost.h"
#include "progressbutton.h"
#include "scpisimulator.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "zavixresources.h"

#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace benchtest;

namespace {

// The chip id that every seeded and saved rule row carries; init opens the page named with the
// same number.
constexpr int kCid = 103;
constexpr int kLevel = 0x0101; // decimal, unit dB, 0..10
constexpr int kSpeed = 0x0102; // options Slow, Fast
constexpr int kSync = 0x0105;  // hexadecimal, 0..FF

// Three rule rows: Level steps 0..10 by 5, Sync steps 0x10..0x11, Speed fixed at 1; IDLE before
// every phase, no delays; the peaks in MHz and the deviation in KHz.
void seedSettings()
{
    // Each rule row spans six consecutive eids from its base, in the order eid, value, rules,
    // step, min, max; rules 1 is Step and 0 is fixed. For example, Level at 0xFB00 holds kLevel,
    // value 0, Step, step 5, min 0, max 10, which gives the points 0, 5 and 10.
    const QVector<S_TestTable> rows{
        row(kCid, 0xFBE0, 1, 2),        row(kCid, 0xFBF0, 1, 0),        row(kCid, 0xFBF1, 0, 100),
        row(kCid, 0xFBF2, 0, 100),      row(kCid, 0xFBF3, 1, 0),        row(kCid, 0xFBF4, 0, 100),
        row(kCid, 0xFBF5, 0, 100),      row(kCid, 0xFBF6, 1, 2, "MHz"), row(kCid, 0xFBF7, 1, 0),
        row(kCid, 0xFBF8, 0, 100),      row(kCid, 0xFBF9, 0, 100),      row(kCid, 0xFBFA, 1, 2, "MHz"),
        row(kCid, 0xFBFB, 1, 1, "KHz"), row(kCid, 0xFB00, 1, kLevel),   row(kCid, 0xFB01, 1, 0),
        row(kCid, 0xFB02, 1, 1),        row(kCid, 0xFB03, 1, 5),        row(kCid, 0xFB04, 1, 0),
        row(kCid, 0xFB05, 1, 10),       row(kCid, 0xFB10, 1, kSync),    row(kCid, 0xFB11, 1, 0x10),
        row(kCid, 0xFB12, 1, 1),        row(kCid, 0xFB13, 1, 1),        row(kCid, 0xFB14, 1, 0x10),
        row(kCid, 0xFB15, 1, 0x11),     row(kCid, 0xFB20, 1, kSpeed),   row(kCid, 0xFB21, 1, 1),
        row(kCid, 0xFB22, 1, 0),        row(kCid, 0xFB23, 1, 1),        row(kCid, 0xFB24, 1, 0),
        row(kCid, 0xFB25, 1, 1)};
    // init empties the table before this runs, so each test starts from exactly these rows plus
    // whatever it saves itself.
    for (const S_TestTable& r : rows)
        TestTableStore::save(r);
}

// There is one Eid column per rule row in row order (Level, Sync, Speed), then the two peaks in
// the unit of 0xFBF6 and 0xFBFA (2, MHz) and the deviation in the unit of 0xFBFB (1, KHz).
const QStringList kHeader{"Eid[0x0101]", "Eid[0x0105]", "Eid[0x0102]",
                          "-Peak(MHz)",  "+Peak(MHz)",  "Deviation(KHz)"};

// The analyzer reads 433.90 MHz while the board transmits data 0x00 and 433.94 MHz for 0xFF.
QStringList pointRow(int level, int sync)
{
    // The deviation is half the span between the peaks: 433.94 - 433.90 = 0.04 MHz, halved to 0.02
    // MHz, which shows as 20 in KHz. The trailing spaces are part of the cell texts the model
    // gives for hex and option items. Speed always shows Fast because its fixed value is 1.
    return {QStringLiteral("%1 dB").arg(level),
            QString::asprintf("0x%02X ", sync),
            "Fast ",
            "433.9",
            "433.94",
            "20"};
}

} // namespace

// QtTest runs initTestCase once, then init, one slot and cleanup for each test, and
// cleanupTestCase at the end. The board and analyzer simulators live for the whole run, while the
// main window and the seeded rule rows are rebuilt for each test.
class TstDeviationTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuOpensOneWindow();
    void runFramesTableAndExport();
    void fixedRowsMeasureOnePoint();
    void stepRowRanges_data();
    void stepRowRanges();
    void timedWaitHonoured_data();
    void timedWaitHonoured();
    void unitsScaleTheColumns_data();
    void unitsScaleTheColumns();
    void refusedBeforeTheFirstPoint_data();
    void refusedBeforeTheFirstPoint();
    void hexAndFractionalCellsSurviveReopening();
    void boardRefusesIdle();
    void refusedFrameIsTheLast_data();
    void refusedFrameIsTheLast();
    void boardSilentAtModulationKeepsRows();
    void analyzerSilentMidRunKeepsRows();
    void stopFinishesThePoint();
    void pageHostClosedMidRun();
    void configRebuildsTheRuleRows();

private:
    // Returns the dialog the menu entry opened or raised, or null if the entry could not be
    // triggered.
    DeviationTestDialog* openFromMenu();
    QStringList pointFrames() const;

    // Owns the board simulator and the bench folder whose database holds the rule rows.
    BoardFixture fixture;
    std::unique_ptr<ScpiSimulator> analyzerSim;
    // Collects the texts of the message boxes a run raises, so each test can compare them with
    // boxTexts.
    std::unique_ptr<ScriptedPrompter> prompter;
    // A guarded pointer, so cleanup and pageHostClosedMidRun can see when the window has already
    // been deleted.
    QPointer<MainWindow> window;
    // The board's frame count when the window opened, so framesSince returns only the frames of
    // the current test.
    int framesBefore = 0;
    // Filled only by runFramesTableAndExport from its second frame, before pointFrames uses it; it
    // stays empty in every other test.
    QString setFrame;
    // The page items' texts each time the page host answered a handshake.
    QStringList handshakes;
};

void TstDeviationTest::initTestCase()
{
    // The resources and the fixture with both SQL files are set up once for all tests; a failed
    // start stops the whole case.
    initZavixResources();
    QVERIFY(fixture.start(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/benchpage.sql")}));
    prepareBenchFolder(fixture);

    // If the analyzer simulator cannot start, the answer source below is not installed and the
    // failure already marks this function.
    startAnalyzer(analyzerSim);
    if (QTest::currentTestFailed())
        return;
    BoardSimulator* board = fixture.board.get();
    // The marker query is answered from the board's current data item, so each peak read follows
    // the last modulation byte: 0xFF gives 433940000 Hz and anything else gives 433900000 Hz. The
    // raw board pointer stays valid until cleanupTestCase resets the board.
    analyzerSim->setAnswerSource(":CALC:MARK1:X?", [board] {
        return board->itemData(TaviProtocol::Oid::Data) == QByteArray(1, char(0xFF))
                   ? QByteArray("433940000")
                   : QByteArray("433900000");
    });
}

void TstDeviationTest::cleanupTestCase()
{
    // Both links are shut down, each with a 3000 ms limit, before the simulators they talk to are
    // destroyed.
    SerialManager::instance()->shutdown(3000);
    N9020A::instance()->shutdown(3000);
    analyzerSim.reset();
    fixture.board.reset();
}

// Each test starts with a fresh prompter and a reseeded rule table, so rows saved by an earlier
// test (such as the 0x2A max) do not carry over.
void TstDeviationTest::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    QVERIFY(fixture.folder.runSql(QStringLiteral("DELETE FROM \"testTable\"")));
    seedSettings();
    // These undo the board behaviour set by single tests: reply codes, queued answers, silence (-1
    // means never silent) and answer delay.
    fixture.board->clearReplyCodes();
    fixture.board->clearQueuedAnswers();
    fixture.board->setSilentFrom(-1);
    fixture.board->setAnswerDelay(0);
    // Reconnects the analyzer, which the analyzer-missing case disconnects.
    connectAnalyzer(*analyzerSim);
    openMainWindow(fixture, window, QStringLiteral("ZX103"), framesBefore);
    if (QTest::currentTestFailed())
        return;
    handshakes.clear();
    PageHost* host = window->pageHost();
    // Records the page items as "level/sync/speed" each time the page host finishes a Set, for
    // example "5/0x10/Fast", which gives one entry per measured point. Handlers connected later in
    // a test run after this one, so they already see the new entry in handshakes.
    connect(host, &PageHost::setBtnClickedFinished, this, [this, host] {
        const QMap<int, EditItem*> items = host->editItems();
        handshakes.append(items.value(kLevel)->text() + QLatin1Char('/') + items.value(kSync)->text() +
                          QLatin1Char('/') + items.value(kSpeed)->text());
    });
}

void TstDeviationTest::cleanup()
{
    // The window may already have been deleted by pageHostClosedMidRun; the QPointer is null then.
    closeMainWindow(window);
    prompter.reset();
}

DeviationTestDialog* TstDeviationTest::openFromMenu()
{
    if (!triggerAutoTest(window, QStringLiteral("FM Deviation Test")))
        return nullptr;
    // This accessor only returns the open dialog; after a close it gives null until the menu opens
    // a new one.
    return window->openDeviationTestDialog();
}

// IDLE, the page's configuration, IDLE, modulation with 0x00, IDLE, modulation with 0xFF.
QStringList TstDeviationTest::pointFrames() const
{
    // Every point sends these six frames, so a full run of six points sends 36.
    return {"2|c:04", setFrame, "2|c:04", "2|c:0b d:00", "2|c:04", "2|c:0b d:ff"};
}

void TstDeviationTest::menuOpensOneWindow()
{
    // The deviation test is the last of five automatic tests in the menu.
    QCOMPARE(autoTestEntries(window), (QStringList{"Self Test", "Power Test", "Voltmeter Test", "Sensitivity Test", "FM Deviation Test"}));
    QPointer<DeviationTestDialog> first = openFromMenu();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("FM Deviation Test"));
    QCOMPARE(first->tabWidget()->count(), 1);
    QCOMPARE(first->tabWidget()->tabText(0), QStringLiteral("Peak Test"));
    // Rule rows are keyed by the base eid of their six cells.
    QCOMPARE(first->ruleRows().keys(), (QList<int>{0xFB00, 0xFB10, 0xFB20}));
    const DeviationTestDialog::RuleRow sync = first->ruleRows().value(0xFB10);
    QCOMPARE(sync.eid->text(), QStringLiteral("0x0105"));
    QCOMPARE(sync.min->text(), QStringLiteral("0x10"));
    QCOMPARE(sync.rules->text(), QStringLiteral("Step"));
    // A fixed row's range cells are off.
    QVERIFY(!first->ruleRows().value(0xFB20).step->isEnabled());
    QVERIFY(sync.step->isEnabled());
    // Triggering the menu again raises the same dialog instead of opening a second one.
    QVERIFY(openFromMenu() == first.data());
    first->close();
    // After close the accessor gives null at once, even though the dialog object is only deleted
    // later, as the QTRY wait shows.
    QVERIFY(!window->openDeviationTestDialog());
    QTRY_VERIFY(first.isNull());
    QVERIFY(openFromMenu());
}

void TstDeviationTest::runFramesTableAndExport()
{
    DeviationTestDialog* dialog = openFromMenu();
    QVERIFY(dialog);
    // The click returns only after the whole run has ended, so everything below checks the
    // finished state.
    dialog->startButton()->click();
    QVERIFY(!dialog->isRunning());
    QCOMPARE(boxTexts(*prompter), QStringList());

    const QStringList frames = framesSince(*fixture.board, framesBefore);
    // Six points times six frames each.
    QCOMPARE(frames.size(), 36);
    // The page's configuration frame is taken from the run itself, and only its prefix is checked.
    setFrame = frames.at(1);
    QVERIFY2(setFrame.startsWith(QLatin1String("2|7:67 3:01 9:02 5:")), qPrintable(setFrame));
    QStringList expectedFrames;
    QList<QStringList> expectedRows;
    QStringList expectedPage;
    // Level, the first rule row, steps fastest and Sync steps slower; Speed stays at Fast for
    // every point.
    const int order[][2] = {{0, 0x10}, {5, 0x10}, {10, 0x10}, {0, 0x11}, {5, 0x11}, {10, 0x11}};
    for (const auto& p : order) {
        expectedFrames += pointFrames();
        expectedRows.append(pointRow(p[0], p[1]));
        expectedPage.append(QString::asprintf("%d/0x%02X/Fast", p[0], p[1]));
    }
    QCOMPARE(frames, expectedFrames);
    // One handshake per point, each showing the page items set to that point's values.
    QCOMPARE(handshakes, expectedPage);
    QCOMPARE(headerOf(dialog->resultModel()), kHeader);
    QCOMPARE(rowsOf(dialog->resultModel()), expectedRows);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(dialog->startButton()->progress(), 100);
    QVERIFY(dialog->tabWidget()->isEnabled());
    // After the run the value cells hold the last point measured: Level 10 and Sync 0x11.
    QCOMPARE(dialog->ruleRows().value(0xFB00).value->text(), QStringLiteral("10"));
    QCOMPARE(dialog->ruleRows().value(0xFB10).value->text(), QStringLiteral("0x11"));

    QString error;
    // Writes the workbook into the bench folder and reads it back; on failure the cells are empty
    // and error says why.
    const QJsonObject cells =
        exportAndRead(dialog, fixture.folder.filePath(QStringLiteral("fm.xlsx")), &error);
    QVERIFY2(!cells.isEmpty(), qPrintable(error));
    QList<QStringList> table{kHeader};
    table += expectedRows;
    // The sheet is read seven columns wide, and every row has one empty cell after its six table
    // columns.
    QCOMPARE(sheetRows(cells, 7), [&] {
        QList<QStringList> wide;
        for (const QStringList& r : table)
            wide.append(r + QStringList{QString()});
        return wide;
    }());
}

void TstDeviationTest::fixedRowsMeasureOnePoint()
{
    // Both Step rows are made fixed and Level's value is set to 7, so only the single point 7 dB /
    // 0x10 runs and six frames go out.
    TestTableStore::save(row(kCid, 0xFB02, 1, 0));
    TestTableStore::save(row(kCid, 0xFB12, 1, 0));
    TestTableStore::save(row(kCid, 0xFB01, 1, 7));
    DeviationTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(7, 0x10)});
    QCOMPARE(dialog->startButton()->progress(), 100);
    QCOMPARE(framesSince(*fixture.board, framesBefore).size(), 6);
}

void TstDeviationTest::unitsScaleTheColumns_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    // Unit index 0, 1 and 2 selects Hz, KHz and MHz. The cells keep six significant digits, so
    // 433900000 Hz shows as 4.339e+08, while in KHz it shows as 433900.
    QTest::newRow("Hz") << 0 << "Hz" << QStringList{"4.339e+08", "4.3394e+08", "20000"};
    QTest::newRow("KHz") << 1 << "KHz" << QStringList{"433900", "433940", "20"};
    QTest::newRow("MHz") << 2 << "MHz" << QStringList{"433.9", "433.94", "0.02"};
}

// One point of fixed rows; the third row names an item of the chip that is not on the page.
void TstDeviationTest::unitsScaleTheColumns()
{
    QFETCH(int, unit);
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    // These three eids carry the units of the -Peak, +Peak and Deviation columns.
    for (int eid : {0xFBF6, 0xFBFA, 0xFBFB})
        TestTableStore::save(row(kCid, eid, 1, unit, text));
    TestTableStore::save(row(kCid, 0xFB02, 1, 0));
    TestTableStore::save(row(kCid, 0xFB12, 1, 0));
    TestTableStore::save(row(kCid, 0xFB20, 1, 0x0106));
    DeviationTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(headerOf(dialog->resultModel()),
             (QStringList{"Eid[0x0101]", "Eid[0x0105]", "Eid[0x0106]", "-Peak(" + text + ")",
                          "+Peak(" + text + ")", "Deviation(" + text + ")"}));
    // The item that is not on the page leaves its cell empty, but its eid still names the column.
    QCOMPARE(rowsOf(dialog->resultModel()), (QList<QStringList>{QStringList{"0 dB", "0x10 ", ""} + numbers}));
}

void TstDeviationTest::refusedBeforeTheFirstPoint_data()
{
    QTest::addColumn<int>("cellEid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("analyzerOff");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("header");
    const QStringList peaks{"-Peak(MHz)", "+Peak(MHz)", "Deviation(KHz)"};
    // Each header lists the Eid columns of the rule rows before the refused one, which shows the
    // rows are read in order and the run stops at the first bad cell. A missing analyzer is found
    // only after all three rows are read, so that case keeps the full header.
    QTest::newRow("Eid of no item") << 0xFB10 << "0x0000" << false << "Eid is error,please try again later!"
                                    << QStringList{"Eid[0x0101]"} + peaks;
    QTest::newRow("format without a base")
        << 0xFB20 << "0x0107" << false << "Eid is error,please try again later!"
        << QStringList{"Eid[0x0101]", "Eid[0x0105]"} + peaks;
    QTest::newRow("Step 0") << 0xFB03 << "0" << false
                            << "Step must be greater than 0, please try again later!" << peaks;
    QTest::newRow("Step -1, Max above Min")
        << 0xFB03 << "-1" << false << "Step must be greater than 0, please try again later!" << peaks;
    QTest::newRow("analyzer missing")
        << 0xFB01 << "0" << true << "N9020A is not connect, please try again later!" << kHeader;
}

void TstDeviationTest::refusedBeforeTheFirstPoint()
{
    QFETCH(int, cellEid);
    QFETCH(QString, text);
    QFETCH(bool, analyzerOff);
    QFETCH(QString, message);
    QFETCH(QStringList, header);
    // The analyzer is disconnected before the dialog opens, and the test waits until the link
    // reports it.
    if (analyzerOff) {
        N9020A* analyzer = N9020A::instance();
        analyzer->manualConnect(analyzerSim->host(), analyzerSim->port(), 1000); // the same entry disconnects
        QTRY_VERIFY(!analyzer->isConnected());
    }
    DeviationTestDialog* dialog = openFromMenu();
    // The high bits of cellEid pick the rule row and the low nibble picks the cell. For example,
    // 0xFB03 gives row 0xFB00 and index 3, which is its step cell.
    const DeviationTestDialog::RuleRow cells = dialog->ruleRows().value(cellEid & ~0xF);
    EditItem* cell =
        QList<EditItem*>{cells.eid, cells.value, cells.rules, cells.step, cells.min, cells.max}.at(cellEid &
                                                                                                   0xF);
    cell->setText(text);
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: " + message});
    // A refusal comes before any frame reaches the board.
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    QCOMPARE(headerOf(dialog->resultModel()), header);
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QVERIFY(dialog->tabWidget()->isEnabled());
}

void TstDeviationTest::hexAndFractionalCellsSurviveReopening()
{
    QPointer<DeviationTestDialog> dialog = openFromMenu();
    DeviationTestDialog::RuleRow level = dialog->ruleRows().value(0xFB00);
    DeviationTestDialog::RuleRow sync = dialog->ruleRows().value(0xFB10);
    // The fractional step and the hex range are entered as text, so they are saved exactly as
    // typed.
    level.step->setText(QStringLiteral("2.5"));
    sync.min->setText(QStringLiteral("0x1F"));
    sync.max->setText(QStringLiteral("0x2A"));
    dialog->ruleRows().value(0xFB20).eid->setText(QStringLiteral("0x0000")); // ends the run after saving
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: Eid is error,please try again later!"});
    dialog->close();
    QTRY_VERIFY(dialog.isNull());

    dialog = openFromMenu();
    level = dialog->ruleRows().value(0xFB00);
    sync = dialog->ruleRows().value(0xFB10);
    QCOMPARE(level.step->text(), QStringLiteral("2.5"));
    QCOMPARE(sync.min->text(), QStringLiteral("0x1F"));
    QCOMPARE(sync.max->text(), QStringLiteral("0x2A"));
    // No point ran, so Sync's value cell keeps its seeded 0x10.
    QCOMPARE(sync.value->text(), QStringLiteral("0x10"));
    S_TestTable stored;
    QVERIFY(TestTableStore::find(kCid, 0xFB15, stored));
    // The hex text is stored both as its number (0x2A) and as the typed string.
    QCOMPARE(stored.data, 0x2A);
    QCOMPARE(stored.dataString, QStringLiteral("0x2A"));
}

void TstDeviationTest::boardRefusesIdle()
{
    // Reply code 1 makes the board refuse every work-mode frame, so the starting IDLE fails and
    // nothing follows it.
    fixture.board->setReplyCode(TaviProtocol::Oid::WorkMode, 1);
    DeviationTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter),
             QStringList{"Tips: Work Mode into IDLE(Start) is faile,please try again later!"});
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList{"2|c:04"});
    QCOMPARE(headerOf(dialog->resultModel()), kHeader);
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
}

void TstDeviationTest::refusedFrameIsTheLast_data()
{
    // Which work-mode frame of the first point the board refuses, counted from 0 (IDLE(Start)).
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("IDLE(-Peak)") << 1 << "Work Mode into IDLE(-Peak) is faile,please try again later!";
    QTest::newRow("Tx Modulation(0x00)") << 2 << "Tx Modulation(0x00) is faile,please try again later!";
    QTest::newRow("IDLE(+Peak)") << 3 << "Work Mode into IDLE(+Peak) is faile,please try again later!";
    QTest::newRow("Tx Modulation(0xFF)") << 4 << "Tx Modulation(0xFF) is faile,please try again later!";
}

// Without delays the IDLE and the modulation of a peak follow each other at once: a refused frame
// warns with its own text, and nothing goes out after it.
void TstDeviationTest::refusedFrameIsTheLast()
{
    QFETCH(int, refused);
    QFETCH(QString, message);
    DeviationTestDialog* dialog = openFromMenu();
    QVERIFY(dialog);
    // The board accepts the first `refused` work-mode frames and rejects the next one. The
    // configuration frame is not a work-mode frame, so it is not counted.
    for (int i = 0; i < refused; ++i)
        fixture.board->queueAnswer(TaviProtocol::Oid::WorkMode, 0);
    fixture.board->queueAnswer(TaviProtocol::Oid::WorkMode, 1);
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: " + message});
    QStringList frames = framesSince(*fixture.board, framesBefore);
    QVERIFY(frames.size() > 1);
    // Index 1 is the configuration frame. It exists here because refused is at least 1, so the
    // starting IDLE was accepted.
    QVERIFY2(frames.takeAt(1).startsWith(QLatin1String("2|7:67 ")), "the page's configuration");
    const QStringList modeFrames{"2|c:04", "2|c:04", "2|c:0b d:00", "2|c:04", "2|c:0b d:ff"};
    // The frames sent are exactly the work-mode frames up to and including the refused one; for
    // example, refused 2 gives IDLE, IDLE and modulation 0x00.
    QCOMPARE(frames, modeFrames.mid(0, refused + 1));
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QVERIFY(!dialog->isRunning());
}

void TstDeviationTest::boardSilentAtModulationKeepsRows()
{
    // Silent from the second point's first modulation on.
    fixture.board->setSilentFrom(framesBefore + 6 + 3);
    DeviationTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: Tx Modulation(0x00) is faile,please try again later!"});
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(0, 0x10)});
    // resultRows holds the header plus the rows recorded before the failure.
    QCOMPARE(dialog->resultRows(), (QList<QStringList>{kHeader, pointRow(0, 0x10)}));
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    // Silence is lifted here as well as in init, so the board answers again during cleanup.
    fixture.board->setSilentFrom(-1);
}

// A peak the analyzer does not answer is no measured 0: the run ends with the rows it has.
void TstDeviationTest::analyzerSilentMidRunKeepsRows()
{
    DeviationTestDialog* dialog = openFromMenu();
    ScpiSimulator* sim = analyzerSim.get();
    // The dialog is the connection's context, so this handler goes away with the dialog. At the
    // second handshake the analyzer stops answering before the second point's first peak is read.
    connect(window->pageHost(), &PageHost::setBtnClickedFinished, dialog, [this, sim] {
        if (handshakes.size() == 2)
            sim->setMode(ScpiSimulator::Silent);
    });
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter),
             QStringList{"Tips: Read N9020A frequency is failed, please try again later!"});
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(0, 0x10)});
    // The second point gets through IDLE, configuration, IDLE and modulation 0x00, four frames,
    // before the failed read ends the run.
    QCOMPARE(framesSince(*fixture.board, framesBefore).size(), 6 + 4);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
}

void TstDeviationTest::stopFinishesThePoint()
{
    DeviationTestDialog* dialog = openFromMenu();
    // Stop at the second point's handshake: that point is still completed and recorded.
    connect(window->pageHost(), &PageHost::setBtnClickedFinished, dialog, [this, dialog] {
        // A click during a run acts as Stop; the point already started still sends its six frames
        // and gets its row.
        if (handshakes.size() == 2)
            dialog->startButton()->click();
    });
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(framesSince(*fixture.board, framesBefore).size(), 12);
    QCOMPARE(rowsOf(dialog->resultModel()), (QList<QStringList>{pointRow(0, 0x10), pointRow(5, 0x10)}));
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QVERIFY(!dialog->isRunning());
}

void TstDeviationTest::pageHostClosedMidRun()
{
    QPointer<DeviationTestDialog> dialog = openFromMenu();
    QPointer<MainWindow> w = window;
    // At the second handshake the main window goes away, in the run's next wait for the board. That
    // wait is for the -Peak IDLE, handed over with its modulation: the board answers it late, so the
    // close reaches the run before the link could send the modulation.
    connect(window->pageHost(), &PageHost::setBtnClickedFinished, this, [this, w] {
        // The 200 ms answer delay keeps the run waiting on the board, and the deletion is queued
        // so it happens inside that wait. The singleShot with w as context is dropped if the
        // window is already gone.
        if (handshakes.size() == 2) {
            fixture.board->setAnswerDelay(200);
            QTimer::singleShot(0, w, [w] { delete w.data(); });
        }
    });
    dialog->startButton()->click();
    QVERIFY(!w);
    QCOMPARE(boxTexts(*prompter), QStringList());
    // The run ended within its second point, without touching the page's items again.
    QVERIFY(fixture.board->frameCount() <= framesBefore + 6 + 3);
    QCOMPARE(handshakes.size(), 2);
    // The dialog goes away with its main window.
    QTRY_VERIFY(dialog.isNull());
}

void TstDeviationTest::configRebuildsTheRuleRows()
{
    DeviationTestDialog* dialog = openFromMenu();
    QCOMPARE(dialog->ruleRows().size(), 3);
    // Cancel changes nothing; Save with one row leaves one row, and the next run uses it only.
    for (const QString& button : {QStringLiteral("Cancel"), QStringLiteral("Save")}) {
        // A new timer for each button answers the modal config form, which configBtnSlot opens: it
        // enters 1 in 0xFBE0 and presses the button.
        QTimer answer;
        answerSettingsForm<DeviationConfigDialog>(answer, 0xFBE0, QStringLiteral("1"), button);
        dialog->configBtnSlot();
        QCOMPARE(dialog->ruleRows().size(), button == QLatin1String("Cancel") ? 3 : 1);
    }
    // Rebuilding the rule rows keeps the single tab.
    QCOMPARE(dialog->tabWidget()->tabText(0), QStringLiteral("Peak Test"));
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(headerOf(dialog->resultModel()),
             (QStringList{"Eid[0x0101]", "-Peak(MHz)", "+Peak(MHz)", "Deviation(KHz)"}));
    // Only the Level row is left, so the header has one Eid column and the points are 0, 5 and 10
    // dB.
    QCOMPARE(rowsOf(dialog->resultModel()), (QList<QStringList>{{"0 dB", "433.9", "433.94", "20"},
                                                                {"5 dB", "433.9", "433.94", "20"},
                                                                {"10 dB", "433.9", "433.94", "20"}}));
}

void TstDeviationTest::timedWaitHonoured_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("checked: waits its time") << true;
    QTest::newRow("unchecked: skipped") << false;
}

// The wait after the starting IDLE (before the page's Set): waits its time when checked, is skipped when not.
void TstDeviationTest::timedWaitHonoured()
{
    QFETCH(bool, checked);
    // Entry 0xFBF1 is seeded unchecked with 100, and the helper sets it to the checked flag of
    // this data row.
    expectTimedWait<DeviationTestDialog>([this] { return openFromMenu(); }, *prompter, kCid, 0xFBF1, checked,
                                         1, 2);
}

void TstDeviationTest::stepRowRanges_data()
{
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("step");
    // The Level values measured; empty with a refusal.
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    const QString notPositive = QStringLiteral("Tips: Step must be greater than 0, please try again later!");
    // Min above Max with step 1 or -1, and Min equal to Max with any step, run one point at Min.
    // Min 7, Max 3 and step -5 is refused instead, as are a zero or negative step when Max is
    // above Min.
    QTest::newRow("Min above Max: one point at Min") << "7" << "3" << "1" << QStringList{"7 dB"} << none;
    QTest::newRow("Min above Max, a step short of Max") << "7" << "3" << "-1" << QStringList{"7 dB"} << none;
    QTest::newRow("Min = Max, Step 0: one point") << "4" << "4" << "0" << QStringList{"4 dB"} << none;
    QTest::newRow("Min = Max, Step -2: one point") << "4" << "4" << "-2" << QStringList{"4 dB"} << none;
    QTest::newRow("Min = Max, Step 1: one point") << "4" << "4" << "1" << QStringList{"4 dB"} << none;
    QTest::newRow("Min below Max by whole steps") << "2" << "6" << "2" << QStringList{"2 dB", "4 dB", "6 dB"}
                                                  << none;
    QTest::newRow("Step 0, Max above Min: never ends") << "0" << "3" << "0" << none << QStringList{notPositive};
    QTest::newRow("Step -1, Max above Min: never ends") << "0" << "3" << "-1" << none
                                                        << QStringList{notPositive};
    QTest::newRow("Min above Max, a step past Max: never ends") << "7" << "3" << "-5" << none
                                                                << QStringList{notPositive};
    // A step this small is refused with its own message rather than the not-positive one.
    QTest::newRow("Step too small to move the value")
        << "1" << "2" << "0.00000001" << none
        << QStringList{"Tips: Step is too small, please try again later!"};
}

// One Step row (Level) beside two fixed ones: the points it gives, or its refusal before any frame.
void TstDeviationTest::stepRowRanges()
{
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, step);
    QFETCH(QStringList, levels);
    QFETCH(QStringList, messages);
    DeviationTestDialog* dialog = openFromMenu();
    QVERIFY(dialog);
    const DeviationTestDialog::RuleRow level = dialog->ruleRows().value(0xFB00);
    // Making Sync fixed leaves Level as the only Step row beside two fixed ones.
    dialog->ruleRows().value(0xFB10).rules->setCurrentIndex(0);
    level.min->setText(min);
    level.max->setText(max);
    level.step->setText(step);
    // The step cell keeps negative, zero and very small steps exactly as typed.
    QCOMPARE(level.step->text(), step);
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), messages);
    QStringList measured;
    for (const QStringList& cells : rowsOf(dialog->resultModel()))
        measured.append(cells.first());
    QCOMPARE(measured, levels);
    // A refused range sends no frame at all.
    if (levels.isEmpty())
        QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    QVERIFY(!dialog->isRunning());
}

// The test class is declared in this .cpp, so the moc output included after this macro must be
// compiled with it.
QTEST_MAIN(TstDeviationTest)
#include "tst_deviationtest.moc"
