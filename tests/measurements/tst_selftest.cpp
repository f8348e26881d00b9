// The self test opened from the Test menu of a main window on a plain chip page, against the
// board simulator on a pseudo-terminal, the analyzer simulator on loopback and the ammeter
// simulator: every combination of the rule rows applied to the page, the frames, the result table,
// the workbook as openpyxl reads it, the runs that end early and the close that waits for the run.
#include "ammeter.h"
#include "ammetersimulator.h"
#include "benchwindowtest.h"
#include "boardfixture.h"
#include "configmanager.h"
#include "edititem.h"
#include "n9020a.h"
#include "pagehost.h"
#include "progressbutton.h"
#include "scpisimulator.h"
#include "selfconfigdialog.h"
#include "selftestdialog.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "zavixresources.h"

#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace benchtest;

namespace {

// Chip id under which every settings row below is stored and looked up.
constexpr int kCid = 103;
constexpr int kLevel = 0x0101; // decimal, unit dB, 0..10
constexpr int kSpeed = 0x0102; // options Slow, Fast
constexpr int kSync = 0x0105;  // hexadecimal, 0..FF

// Two rule rows: Level 0..1 and Sync 0x10..0x11, each by 1; IDLE, no delays, Tx Carrier;
// frequency in MHz, power in dBm, current in mA.
void seedSettings()
{
    // The 0xFF01.. and 0xFF11.. entries describe the two rule rows, naming kLevel and kSync. The
    // 0xFFF0..0xFFF8 entries set the run's mode, waits and units. Tests that need one rule row
    // overwrite the 0xFFF0 entry.
    const QVector<S_TestTable> rows{
        row(kCid, 0xFFF0, 49, 1),       row(kCid, 0xFFF1, 1, 0),        row(kCid, 0xFFF2, 0, 100),
        row(kCid, 0xFFF3, 0, 100),      row(kCid, 0xFFF5, 0, 100),      row(kCid, 0xFFF4, 49, 0),
        row(kCid, 0xFFF6, 1, 2, "MHz"), row(kCid, 0xFFF7, 1, 0, "dBm"), row(kCid, 0xFFF8, 1, 1, "mA"),
        row(kCid, 0xFF01, 1, kLevel),   row(kCid, 0xFF02, 1, 0),        row(kCid, 0xFF03, 1, 1),
        row(kCid, 0xFF04, 1, 0),        row(kCid, 0xFF05, 1, 1),        row(kCid, 0xFF11, 1, kSync),
        row(kCid, 0xFF12, 1, 0x10),     row(kCid, 0xFF13, 1, 1),        row(kCid, 0xFF14, 1, 0x10),
        row(kCid, 0xFF15, 1, 0x11)};
    for (const S_TestTable& r : rows)
        TestTableStore::save(r);
}

// One column per rule row, then frequency, power and current, with the units seeded in
// 0xFFF6..0xFFF8.
const QStringList kHeader{"Eid[0x0101]", "Eid[0x0105]", "Freq(MHz)", "Power(dBm)", "I(mA)"};
const QStringList kMeasured{"433.9", "-12.5", "12.3"};

// Each rule cell reads "eid = value[page text]": Level in decimal, for example "0x0101 = 1[1]",
// and Sync in two-digit hex, for example "0x0105 = 0x11[0x11]".
QStringList pointRow(int level, int sync)
{
    return QStringList{QStringLiteral("0x0101 = %1[%1]").arg(level),
                       QString::asprintf("0x0105 = 0x%02X[0x%02X]", sync, sync)} +
           kMeasured;
}

} // namespace

class TstSelfTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuOpensOneWindow();
    void everyCombinationTableAndExport();
    void measuringModeAndQuantities();
    void oneRowSweeps_data();
    void oneRowSweeps();
    void rowsNamingNoItem_data();
    void rowsNamingNoItem();
    void analyzerMissingWarnsOnce();
    void refusedRow();
    void boardRefusesIdle();
    void boardSilentKeepsRows();
    void stopEndsAtTheNextCheck();
    void closeWaitsForTheRun();
    void pageHostClosedMidRun();
    void configRebuildsTheRuleRows();
    void timedWaitHonoured_data();
    void timedWaitHonoured();

private:
    SelfTestDialog* openFromMenu();

    BoardFixture fixture;
    std::unique_ptr<AmmeterSimulator> ammeterSim;
    std::unique_ptr<ScpiSimulator> analyzerSim;
    std::unique_ptr<ScriptedPrompter> prompter;
    QPointer<MainWindow> window;
    // Board frame count when the window opened, so each test counts only the frames its own run
    // sent.
    int framesBefore = 0;
    // One "level/sync/speed" text for each time the page finishes a Set, read from the page's edit
    // items at that moment.
    QStringList handshakes;
};

void TstSelfTest::initTestCase()
{
    initZavixResources();
    QVERIFY(fixture.start(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/benchpage.sql")}));
    prepareBenchFolder(fixture);

    startAmmeter(fixture, ammeterSim);
    startAnalyzer(analyzerSim);
    // Stops before setting answers when a simulator failed to start, so a null analyzerSim is
    // never used.
    if (QTest::currentTestFailed())
        return;
    analyzerSim->setAnswer(":CALC:MARK1:X?", "433900000");
    analyzerSim->setAnswer(":CALC:MARK1:Y?", "-12.5");
}

void TstSelfTest::cleanupTestCase()
{
    // Shuts down the instrument singletons before the simulators they talk to are destroyed.
    SerialManager::instance()->shutdown(3000);
    N9020A::instance()->shutdown(3000);
    Ammeter::instance()->shutdown(3000);
    ammeterSim.reset();
    analyzerSim.reset();
    fixture.board.reset();
}

void TstSelfTest::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    // Wipes and reseeds the settings table, so cells typed or stored by an earlier test cannot
    // leak into the next one.
    QVERIFY(fixture.folder.runSql(QStringLiteral("DELETE FROM \"testTable\"")));
    seedSettings();
    fixture.board->clearReplyCodes();
    // -1 keeps the board answering every frame; boardSilentKeepsRows sets a frame index instead.
    fixture.board->setSilentFrom(-1);
    connectAnalyzer(*analyzerSim);
    openMainWindow(fixture, window, QStringLiteral("ZX103"), framesBefore);
    if (QTest::currentTestFailed())
        return;
    handshakes.clear();
    PageHost* host = window->pageHost();
    // Records the page's values after each Set; the stop and close tests count these entries to
    // act in the middle of a run.
    connect(host, &PageHost::setBtnClickedFinished, this, [this, host] {
        const QMap<int, EditItem*> items = host->editItems();
        handshakes.append(items.value(kLevel)->text() + QLatin1Char('/') + items.value(kSync)->text() +
                          QLatin1Char('/') + items.value(kSpeed)->text());
    });
}

void TstSelfTest::cleanup()
{
    closeMainWindow(window);
    prompter.reset();
}

SelfTestDialog* TstSelfTest::openFromMenu()
{
    // Returns null when the menu has no "Self Test" entry; otherwise it returns the dialog the
    // window holds.
    if (!triggerAutoTest(window, QStringLiteral("Self Test")))
        return nullptr;
    return window->openSelfTestDialog();
}

void TstSelfTest::menuOpensOneWindow()
{
    QCOMPARE(autoTestEntries(window), (QStringList{"Self Test", "Power Test", "Voltmeter Test",
                                                   "Sensitivity Test", "FM Deviation Test"}));
    QPointer<SelfTestDialog> first = openFromMenu();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Self Test"));
    QCOMPARE(first->sizeHint(), QSize(768, 400));
    QCOMPARE(first->tabWidget()->count(), 1);
    QCOMPARE(first->tabWidget()->tabText(0), QStringLiteral("Custom Test"));
    // Rule rows are keyed by the base of their settings entries, 0xFF00 and 0xFF10.
    QCOMPARE(first->ruleRows().keys(), (QList<int>{0xFF00, 0xFF10}));
    QCOMPARE(first->ruleRows().value(0xFF10).eid->text(), QStringLiteral("0x0105"));
    QCOMPARE(first->ruleRows().value(0xFF10).max->text(), QStringLiteral("0x11"));
    QVERIFY(!first->ruleRows().value(0xFF10).rules->isVisible());
    // A second menu trigger raises the open dialog instead of making another.
    QVERIFY(openFromMenu() == first.data());
    first->close();
    // The window lets go of the dialog as soon as it closes, while the object itself is deleted
    // later, hence the QTRY.
    QVERIFY(!window->openSelfTestDialog());
    QTRY_VERIFY(first.isNull());
    QVERIFY(openFromMenu());
}

void TstSelfTest::everyCombinationTableAndExport()
{
    SelfTestDialog* dialog = openFromMenu();
    QVERIFY(dialog);
    QList<int> progress;
    connect(window->pageHost(), &PageHost::setBtnClickedFinished, dialog,
            [dialog, &progress] { progress.append(dialog->startButton()->progress()); });
    dialog->startButton()->click();
    // The click returns only after the whole run, so nothing is still running here.
    QVERIFY(!dialog->isRunning());
    QCOMPARE(boxTexts(*prompter), QStringList());

    const QStringList frames = framesSince(*fixture.board, framesBefore);
    // 4 points times 3 frames: IDLE (c:04), the page's Set frame, and Tx Carrier (c:0a).
    QCOMPARE(frames.size(), 12);
    const QString setFrame = frames.at(1);
    QVERIFY2(setFrame.startsWith(QLatin1String("2|7:67 3:01 9:02 5:")), qPrintable(setFrame));
    QStringList expectedFrames;
    QList<QStringList> expectedRows;
    QStringList expectedPage;
    // Level changes fastest, as in the rule stepping order.
    const int order[][2] = {{0, 0x10}, {1, 0x10}, {0, 0x11}, {1, 0x11}};
    for (const auto& p : order) {
        expectedFrames += QStringList{"2|c:04", setFrame, "2|c:0a"};
        expectedRows.append(pointRow(p[0], p[1]));
        expectedPage.append(QString::asprintf("%d/0x%02X/Slow", p[0], p[1]));
    }
    QCOMPARE(frames, expectedFrames);
    QCOMPARE(handshakes, expectedPage);
    // Progress is read at each point's handshake, before that point counts as done, so it reads 0,
    // 25, 50 and 75, and then 100 after the run.
    QCOMPARE(progress, (QList<int>{0, 25, 50, 75}));
    QCOMPARE(headerOf(dialog->resultModel()), kHeader);
    QCOMPARE(rowsOf(dialog->resultModel()), expectedRows);
    QCOMPARE(dialog->startButton()->progress(), 100);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    // After the run the data cells show the last point's values.
    QCOMPARE(dialog->ruleRows().value(0xFF00).data->text(), QStringLiteral("1"));
    QCOMPARE(dialog->ruleRows().value(0xFF10).data->text(), QStringLiteral("0x11"));
    QStringList commands = analyzerSim->commands();
    // Each point reads the frequency marker and the power marker once.
    QCOMPARE(commands.count(QStringLiteral(":CALC:MARK1:X?")), 4);
    QCOMPARE(commands.count(QStringLiteral(":CALC:MARK1:Y?")), 4);
    // Stored in the rows' bases, the Rules cell with them.
    S_TestTable stored;
    QVERIFY(TestTableStore::find(kCid, 0xFF14, stored));
    QCOMPARE(stored.dataString, QStringLiteral("0x10"));
    QCOMPARE(stored.data, 0x10);
    // The Rules cell's entry exists only because the run stored it.
    QVERIFY(TestTableStore::find(kCid, 0xFF17, stored));

    QString error;
    const QJsonObject cells =
        exportAndRead(dialog, fixture.folder.filePath(QStringLiteral("self.xlsx")), &error);
    QVERIFY2(!cells.isEmpty(), qPrintable(error));
    QList<QStringList> table{kHeader};
    table += expectedRows;
    // Five columns: two rule rows and three quantities.
    QCOMPARE(sheetRows(cells, 5), table);
}

// Rx as the measuring mode, current in uA and no power: one row, one point.
void TstSelfTest::measuringModeAndQuantities()
{
    // One rule row, Rx mode, power off and current in uA. The frames are IDLE, Set and c:0d, and
    // the 12.3 mA reading becomes 12300.
    TestTableStore::save(row(kCid, 0xFFF0, 49, 0));
    TestTableStore::save(row(kCid, 0xFFF4, 49, 1, "Rx"));
    TestTableStore::save(row(kCid, 0xFFF7, 0, 0, "dBm"));
    TestTableStore::save(row(kCid, 0xFFF8, 1, 0, "uA"));
    TestTableStore::save(row(kCid, 0xFF05, 1, 0));
    SelfTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    const QStringList frames = framesSince(*fixture.board, framesBefore);
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.at(0), QStringLiteral("2|c:04"));
    QCOMPARE(frames.at(2), QStringLiteral("2|c:0d"));
    QCOMPARE(headerOf(dialog->resultModel()), (QStringList{"Eid[0x0101]", "Freq(MHz)", "I(uA)"}));
    QCOMPARE(rowsOf(dialog->resultModel()), (QList<QStringList>{{"0x0101 = 0[0]", "433.9", "12300"}}));
}

void TstSelfTest::oneRowSweeps_data()
{
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("page");
    // A Max that is no whole number of Steps above Min is never reached: its last value is not
    // measured.
    QTest::newRow("0..10 by 3") << kLevel << "0"
                                << "10"
                                << "3" << QStringList{"0x0101 = 0[0]", "0x0101 = 3[3]", "0x0101 = 6[6]"}
                                << QStringList{"0", "3", "6"};
    QTest::newRow("fractions") << kLevel << "0.5"
                               << "1.5"
                               << "0.5"
                               << QStringList{"0x0101 = 0.5[0.5]", "0x0101 = 1[1]", "0x0101 = 1.5[1.5]"}
                               << QStringList{"0.5", "1", "1.5"};
    // The third option does not exist: the point is not measured and the run ends.
    QTest::newRow("options") << kSpeed << "0"
                             << "2"
                             << "1" << QStringList{"0x0102 = 0[Slow]", "0x0102 = 1[Fast]"}
                             << QStringList{"Slow", "Fast"};
}

void TstSelfTest::oneRowSweeps()
{
    QFETCH(int, eid);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, step);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, page);
    TestTableStore::save(row(kCid, 0xFFF0, 49, 0));
    SelfTestDialog* dialog = openFromMenu();
    QCOMPARE(dialog->ruleRows().size(), 1);
    const SelfTestDialog::RuleRow rule = dialog->ruleRows().value(0xFF00);
    rule.eid->setText(QString::asprintf("0x%04X", uint(eid)));
    rule.min->setText(min);
    rule.max->setText(max);
    rule.step->setText(step);
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QList<QStringList> expected;
    for (const QString& cell : cells)
        expected.append(QStringList{cell} + kMeasured);
    QCOMPARE(rowsOf(dialog->resultModel()), expected);
    QStringList applied;
    for (const QString& h : handshakes)
        applied.append(h.section(QLatin1Char('/'), eid == kSpeed ? 2 : 0, eid == kSpeed ? 2 : 0));
    QCOMPARE(applied, page);
    QCOMPARE(dialog->startButton()->progress(), 100);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));

    // The cells come back as typed.
    dialog->close();
    QTRY_VERIFY(!window->openSelfTestDialog());
    dialog = openFromMenu();
    QTRY_VERIFY(dialog);
    QCOMPARE(dialog->ruleRows().value(0xFF00).min->text(), min);
    QCOMPARE(dialog->ruleRows().value(0xFF00).step->text(), step);
}

void TstSelfTest::rowsNamingNoItem_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rows");
    // 0x0000 names no page item. With one known row the run goes on over Sync alone, giving 2
    // points.
    QTest::newRow("one known") << "0x0000"
                               << "0x0105" << QStringList() << 2;
    // With no known row, one message joins both texts and nothing is measured.
    QTest::newRow("none known") << "0x0000"
                                << "0x0107" << QStringList{"Tips: Can not find Eid[0x00000x0107]"} << 0;
}

void TstSelfTest::rowsNamingNoItem()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);
    SelfTestDialog* dialog = openFromMenu();
    dialog->ruleRows().value(0xFF00).eid->setText(first);
    dialog->ruleRows().value(0xFF10).eid->setText(second);
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), messages);
    QCOMPARE(dialog->resultModel()->rowCount(), rows);
    if (rows > 0)
        QCOMPARE(headerOf(dialog->resultModel()).first(), QStringLiteral("Eid[0x0105]"));
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    // A row naming no item is not stored.
    S_TestTable stored;
    // The row naming 0x0000 was not stored: the entry still holds kLevel.
    QVERIFY(TestTableStore::find(kCid, 0xFF01, stored));
    QCOMPARE(stored.data, kLevel);
}

void TstSelfTest::analyzerMissingWarnsOnce()
{
    N9020A* analyzer = N9020A::instance();
    // Connecting again to the entry already in use disconnects the analyzer.
    analyzer->manualConnect(analyzerSim->host(), analyzerSim->port(), 1000); // the same entry disconnects
    QTRY_VERIFY(!analyzer->isConnected());
    SelfTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: N9020A is not connect, please try again later!"});
    // The run stops before any frame, yet the header is still built.
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    QCOMPARE(headerOf(dialog->resultModel()), kHeader);
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
}

void TstSelfTest::refusedRow()
{
    SelfTestDialog* dialog = openFromMenu();
    dialog->ruleRows().value(0xFF10).step->setText(QStringLiteral("0"));
    dialog->startButton()->click();
    // The refused step is caught before any frame is sent.
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: Step must be greater than 0, please try again later!"});
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
}

void TstSelfTest::boardRefusesIdle()
{
    // The board answers the work mode frame with code 1, so only the IDLE frame goes out.
    fixture.board->setReplyCode(TaviProtocol::Oid::WorkMode, 1);
    SelfTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: Set Mode(IDLE) Data is failed"});
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList{"2|c:04"});
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
}

void TstSelfTest::boardSilentKeepsRows()
{
    // Silent from the second point's measuring mode on.
    fixture.board->setSilentFrom(framesBefore + 3 + 2);
    SelfTestDialog* dialog = openFromMenu();
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList{"Tips: Set Tx Carrier Mode is failed"});
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(0, 0x10)});
    // The measured row stays, and the header comes first in the rows for export.
    QCOMPARE(dialog->resultRows(), (QList<QStringList>{kHeader, pointRow(0, 0x10)}));
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    fixture.board->setSilentFrom(-1);
}

void TstSelfTest::stopEndsAtTheNextCheck()
{
    SelfTestDialog* dialog = openFromMenu();
    connect(window->pageHost(), &PageHost::setBtnClickedFinished, dialog, [this, dialog] {
        // Stops during the second point's handshake.
        if (handshakes.size() == 2)
            dialog->startButton()->click();
    });
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    // The second point ends right after its handshake: no measuring mode, no row.
    QCOMPARE(framesSince(*fixture.board, framesBefore).size(), 5);
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(0, 0x10)});
    // A stopped run leaves progress at 0, not 100.
    QCOMPARE(dialog->startButton()->progress(), 0);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
}

void TstSelfTest::closeWaitsForTheRun()
{
    QPointer<SelfTestDialog> dialog = openFromMenu();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    bool hiddenAtOnce = false;
    int finishedUnderTheRun = -1;
    // Closing during the run hides the dialog at once, but finished() is held back until the run
    // has returned.
    connect(window->pageHost(), &PageHost::setBtnClickedFinished, dialog, [&] {
        if (handshakes.size() != 2)
            return;
        dialog->close();
        hiddenAtOnce = !dialog->isVisible() && !dialog->isRunning();
        finishedUnderTheRun = finished.count();
    });
    dialog->startButton()->click();
    QVERIFY(hiddenAtOnce);
    // The window closes for real once the run has returned.
    QCOMPARE(finishedUnderTheRun, 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow(0, 0x10)});
    QCOMPARE(framesSince(*fixture.board, framesBefore).size(), 5);
    QVERIFY(!window->openSelfTestDialog());
    QTRY_VERIFY(dialog.isNull());
}

void TstSelfTest::pageHostClosedMidRun()
{
    QPointer<SelfTestDialog> dialog = openFromMenu();
    QPointer<MainWindow> w = window;
    connect(window->pageHost(), &PageHost::setBtnClickedFinished, this, [this, w] {
        // Deletes the main window from the event loop during the second handshake; the run must
        // end without messages, and the dialog goes with the window.
        if (handshakes.size() == 2)
            QTimer::singleShot(0, w, [w] { delete w.data(); });
    });
    dialog->startButton()->click();
    QVERIFY(!w);
    QCOMPARE(boxTexts(*prompter), QStringList());
    // At most the first point's 3 frames and the second point's 3.
    QVERIFY(fixture.board->frameCount() <= framesBefore + 3 + 3);
    QCOMPARE(handshakes.size(), 2);
    QTRY_VERIFY(dialog.isNull());
}

void TstSelfTest::configRebuildsTheRuleRows()
{
    SelfTestDialog* dialog = openFromMenu();
    QCOMPARE(dialog->ruleRows().size(), 2);
    for (const QString& button : {QStringLiteral("Cancel"), QStringLiteral("Ok")}) {
        QTimer answer;
        // Cancel leaves the two rule rows; Ok with 0xFFF0 set to "1" rebuilds them as one row.
        answerSettingsForm<SelfConfigDialog>(answer, 0xFFF0, QStringLiteral("1"), button);
        dialog->onClickedConfigBtn();
        QCOMPARE(dialog->ruleRows().size(), button == QLatin1String("Cancel") ? 2 : 1);
    }
    QCOMPARE(dialog->tabWidget()->tabText(0), QStringLiteral("Custom Test"));
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(headerOf(dialog->resultModel()),
             (QStringList{"Eid[0x0101]", "Freq(MHz)", "Power(dBm)", "I(mA)"}));
    // The one remaining row, Level 0..1, gives 2 points.
    QCOMPARE(dialog->resultModel()->rowCount(), 2);
}

void TstSelfTest::timedWaitHonoured_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("checked: waits its time") << true;
    QTest::newRow("unchecked: skipped") << false;
}

// The wait after IDLE (before the page's Set): waits its time when checked, is skipped when not.
void TstSelfTest::timedWaitHonoured()
{
    QFETCH(bool, checked);
    // Sets the 0xFFF2 wait and checks it is honoured when checked and skipped when not.
    expectTimedWait<SelfTestDialog>([this] { return openFromMenu(); }, *prompter, kCid, 0xFFF2, checked, 1,
                                    2);
}

QTEST_MAIN(TstSelfTest)
#include "tst_selftest.moc"
