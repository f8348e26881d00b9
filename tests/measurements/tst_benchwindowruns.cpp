// The bench and communication windows of one main window against each other and against being
// closed mid-run, with the board simulator, the analyzer and ammeter simulators and a fake supply.
// Closing: Escape in each bench test window during a run, Escape in the communication window during
// a step and between steps, a chip switch and a main-window close while the page host's Set waits
// for a slow board, and the communication window closed with a silent board; nothing is freed under
// its own call, the communication window leaves the chip idle, and afterwards the program still runs
// a test. Stop keeps Start and Config disabled until the run has returned. One run at a time: another
// window's Start is refused with the name of the running test.
#include "benchtestdialog.h"
#include "benchwindowtest.h"
#include "boardfixture.h"
#include "communicationdialog.h"
#include "configmanager.h"
#include "edititem.h"
#include "fakevisainstrument.h"
#include "findpushbutton.h"
#include "listwidget.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "powerbenchfixture.h"
#include "progressbutton.h"
#include "selftestdialog.h"
#include "taviprotocol.h"
#include "voltmeter.h"
#include "zavixresources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

using namespace benchtest;

namespace {

constexpr int kCid = 103;
constexpr int kLevel = 0x0101;
constexpr int kSync = 0x0105;
const QString kSupply = QStringLiteral("USB0::0x1234::0x5678::SN000009::INSTR");
const QString kIdle = QStringLiteral("2|c:04");

// Settings of every bench test of the chip: a few points each, IDLE first, no timed waits.
void seedSettings()
{
    const auto r = [](int eid, int enable, int data, const QString& text = QString()) {
        return row(kCid, eid, enable, data, text);
    };
    const QVector<S_TestTable> rows{
        // self: Level 0..1, Sync 0x10..0x11
        r(0xFFF0, 49, 1), r(0xFFF1, 1, 0), r(0xFFF2, 0, 100), r(0xFFF3, 0, 100), r(0xFFF5, 0, 100),
        r(0xFFF4, 49, 0), r(0xFFF6, 1, 2, "MHz"), r(0xFFF7, 1, 0, "dBm"), r(0xFFF8, 1, 1, "mA"),
        r(0xFF01, 1, kLevel), r(0xFF02, 1, 0), r(0xFF03, 1, 1), r(0xFF04, 1, 0), r(0xFF05, 1, 1),
        r(0xFF11, 1, kSync), r(0xFF12, 1, 0x10), r(0xFF13, 1, 1), r(0xFF14, 1, 0x10), r(0xFF15, 1, 0x11),
        // FM deviation: Level 0..10 by 5
        r(0xFBE0, 1, 0), r(0xFBF0, 1, 0), r(0xFBF1, 0, 100), r(0xFBF2, 0, 100), r(0xFBF3, 1, 0),
        r(0xFBF4, 0, 100), r(0xFBF5, 0, 100), r(0xFBF6, 1, 2, "MHz"), r(0xFBF7, 1, 0), r(0xFBF8, 0, 100),
        r(0xFBF9, 0, 100), r(0xFBFA, 1, 2, "MHz"), r(0xFBFB, 1, 1, "KHz"), r(0xFB00, 1, kLevel),
        r(0xFB01, 1, 0), r(0xFB02, 1, 1), r(0xFB03, 1, 5), r(0xFB04, 1, 0), r(0xFB05, 1, 10),
        // supply voltage: 2.0 to 2.2 by 0.1 on CH2, no beeps
        r(0xFD00, 1, 330, "3.3"), r(0xFD01, 1, 10, "0.1"), r(0xFD02, 1, 200, "2.0"), r(0xFD03, 1, 220, "2.2"),
        r(0xFDF0, 1, 0, "IDLE"), r(0xFDF1, 0, 1000, "ms"), r(0xFDF2, 49, 1, "CH2"), r(0xFDF3, 0, 2),
        r(0xFDF4, 0, 500, "ms"), r(0xFDF5, 0, 0), r(0xFDF6, 0, 100, "ms"), r(0xFDF7, 49, 0),
        r(0xFDF8, 0, 100, "ms"), r(0xFDF9, 1, 2, "MHz"), r(0xFDFA, 1, 0, "dBm"), r(0xFDFB, 1, 1, "mA")};
    for (const S_TestTable& one : rows)
        TestTableStore::save(one);
    // power: one register 0..3, the page's Set at every point
    PowerBenchFixture::Settings power;
    power.rules = {{0x10, 0, 3}};
    power.configMode = 2;
    PowerBenchFixture::storeSettings(kCid, power);
}

QByteArray benchConfig()
{
    return configXml(
        QStringLiteral("<test>true</test><autoTest>true</autoTest><communication>true</communication>"),
        QString(), QStringLiteral("<user>admin</user><pwd>161803</pwd>"));
}

QStringList logLines(const QTextBrowser* log)
{
    QStringList lines;
    for (const QString& line : log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.append(line.mid(line.indexOf(QLatin1Char(']')) + 1));
    return lines;
}

} // namespace

class TstBenchWindowRuns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void closing_data();
    void closing();
    void stopLocksStartAndConfig_data();
    void stopLocksStartAndConfig();
    void oneRunAtATime_data();
    void oneRunAtATime();

private:
    BenchTestDialog* openBenchWindow(const QString& entry);
    void escapeBenchRun(const QString& entry);
    void escapeCommunication(bool whileWaiting);
    void closeCommunicationSilent();
    void goWhileSetWaits(bool chipSwitch);
    void mainWindowClosedWithSettingsOpen(const QString& entry);
    // A new main window if the old one went, and a self test that runs its points.
    void programKeepsWorking();
    QStringList frames() const { return framesSince(*fixture.board, framesBefore); }

    BoardFixture fixture;
    std::unique_ptr<AmmeterSimulator> ammeterSim;
    std::unique_ptr<ScpiSimulator> analyzerSim;
    std::shared_ptr<FakeVisaInstrument> supply;
    std::unique_ptr<ScriptedPrompter> prompter;
    QPointer<MainWindow> window;
    int framesBefore = 0;
};

void TstBenchWindowRuns::initTestCase()
{
    initZavixResources();
    QVERIFY(fixture.start(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/benchpage.sql")}));
    prepareBenchFolder(fixture);
    QVERIFY(fixture.folder.writeConfig(benchConfig()));
    *ConfigManager::instance() = ConfigManager();
    startBench(fixture, ammeterSim, analyzerSim, supply, kSupply);
}

void TstBenchWindowRuns::cleanupTestCase()
{
    stopBench(fixture, ammeterSim, analyzerSim, supply);
}

void TstBenchWindowRuns::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    QVERIFY(fixture.folder.runSql(QStringLiteral("DELETE FROM \"testTable\"")));
    seedSettings();
    fixture.board->setAnswerDelay(0);
    fixture.board->setSilentFrom(-1);
    fixture.board->clearReplyCodes();
    connectAnalyzer(*analyzerSim);
    if (!Voltmeter::instance()->isConnected())
        QVERIFY(Voltmeter::instance()->manualConnect(kSupply, kFixtureConnectMs));
    openMainWindow(fixture, window, QStringLiteral("ZX103"), framesBefore);
}

void TstBenchWindowRuns::cleanup()
{
    closeMainWindow(window);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<ListWidget*>(top))
            delete top;
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    prompter.reset();
}

BenchTestDialog* TstBenchWindowRuns::openBenchWindow(const QString& entry)
{
    if (!triggerAutoTest(window, entry))
        return nullptr;
    BenchTestDialog* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* bench = qobject_cast<BenchTestDialog*>(top))
            if (bench->isVisible() && bench->windowTitle() == entry)
                found = bench;
    return found;
}

void TstBenchWindowRuns::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Escape in the power test during a run") << "escape bench"
                                                           << "Power Test";
    QTest::newRow("Escape in the FM deviation test during a run") << "escape bench"
                                                                  << "FM Deviation Test";
    QTest::newRow("Escape in the self test during a run") << "escape bench"
                                                          << "Self Test";
    QTest::newRow("Escape in the supply-voltage test during a run") << "escape bench"
                                                                    << "Voltmeter Test";
    QTest::newRow("Escape in the communication test while a step waits") << "escape step"
                                                                         << "";
    QTest::newRow("Escape in the communication test between steps") << "escape between"
                                                                    << "";
    QTest::newRow("communication test closed, board silent") << "silent"
                                                             << "";
    QTest::newRow("chip switch while the page's Set waits") << "switch"
                                                            << "";
    QTest::newRow("main window closed while the page's Set waits") << "main close"
                                                                   << "";
    QTest::newRow("main window closed while the FM deviation settings are open") << "settings"
                                                                                 << "FM Deviation Test";
    QTest::newRow("main window closed while the self test settings are open") << "settings"
                                                                              << "Self Test";
}

void TstBenchWindowRuns::closing()
{
    QFETCH(QString, how);
    QFETCH(QString, entry);
    if (how == QLatin1String("escape bench"))
        escapeBenchRun(entry);
    else if (how == QLatin1String("escape step") || how == QLatin1String("escape between"))
        escapeCommunication(how == QLatin1String("escape step"));
    else if (how == QLatin1String("silent"))
        closeCommunicationSilent();
    else if (how == QLatin1String("settings"))
        mainWindowClosedWithSettingsOpen(entry);
    else
        goWhileSetWaits(how == QLatin1String("switch"));
    if (QTest::currentTestFailed())
        return;
    programKeepsWorking();
}

// Escape once the run has taken its second board answer, from the event loop it waits in next: the
// window hides at once but stays alive under its run, the run ends, and only then the window goes.
void TstBenchWindowRuns::escapeBenchRun(const QString& entry)
{
    QPointer<BenchTestDialog> dialog = openBenchWindow(entry);
    QVERIFY(dialog);
    bool hiddenAtOnce = false;
    bool aliveUnderTheRun = false;
    bool startLocked = false;
    OnBoardRequest escape(2, OnBoardRequest::Afterwards, [&] {
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        hiddenAtOnce = !dialog->isVisible();
        // Whatever the close asked to be freed goes now, inside the run's own loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveUnderTheRun = !dialog.isNull();
        startLocked = dialog && !dialog->startButton()->isEnabled();
    });
    dialog->startButton()->click();
    QVERIFY(escape.done);
    QVERIFY(hiddenAtOnce);
    QVERIFY(aliveUnderTheRun);
    QVERIFY(startLocked);
    QCOMPARE(boxTexts(*prompter), QStringList());
    QTRY_VERIFY(dialog.isNull());
    // The run has ended: the board hears nothing more from it.
    const int after = fixture.board->frameCount();
    QTest::qWait(300);
    QCOMPARE(fixture.board->frameCount(), after);
}

// A Tx loop every 150 ms: Escape while the second transmission waits for its answer, or between two
// transmissions. The window is hidden at once, the board hears IDLE last, and the window goes
// after that.
void TstBenchWindowRuns::escapeCommunication(bool whileWaiting)
{
    window->onCommunicationTestAction();
    QPointer<CommunicationDialog> dialog = window->openCommunicationDialog();
    QVERIFY(dialog);
    dialog->item(1)->setChecked(false);
    dialog->item(0)->setText(QStringLiteral("150"));
    bool hiddenAtOnce = false;
    bool aliveAfterEscape = false;
    bool shownAtLastRequest = true;
    connect(SerialManager::instance(), &SerialManager::requestTaken, dialog.data(),
            [&] { shownAtLastRequest = dialog->isVisible(); });
    const auto pressEscape = [&] {
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        hiddenAtOnce = dialog && !dialog->isVisible();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterEscape = !dialog.isNull();
    };
    std::unique_ptr<OnBoardRequest> escape;
    if (whileWaiting)
        escape = std::make_unique<OnBoardRequest>(2, OnBoardRequest::WhileWaiting, pressEscape);
    dialog->transmitStartButton()->click();
    if (whileWaiting) {
        QTRY_VERIFY(escape->done);
        QVERIFY(escape->requestPending);
        // The transmission still waits for its answer: the window must outlive it.
        QVERIFY(aliveAfterEscape);
    } else {
        QTRY_VERIFY(frames().size() >= 2);
        QVERIFY(!SerialManager::instance()->isBusy());
        pressEscape();
    }
    QVERIFY(hiddenAtOnce);
    QTRY_VERIFY(dialog.isNull());
    const QStringList sent = frames();
    QVERIFY(sent.size() >= 3);
    QCOMPARE(sent.last(), kIdle);
    QCOMPARE(sent.count(kIdle), 1);
    QVERIFY(!shownAtLastRequest);
    QVERIFY(!window->openCommunicationDialog());
    QCOMPARE(boxTexts(*prompter), QStringList());
}

// The board stops answering; closing the window hides it at once, the owed IDLE fails in the
// background with a log line and no message.
void TstBenchWindowRuns::closeCommunicationSilent()
{
    window->onCommunicationTestAction();
    QPointer<CommunicationDialog> dialog = window->openCommunicationDialog();
    QVERIFY(dialog);
    dialog->item(1)->setChecked(false);
    dialog->item(0)->setText(QStringLiteral("100"));
    dialog->transmitStartButton()->click();
    QTRY_VERIFY(frames().size() >= 2);
    fixture.board->setSilentFrom(fixture.board->frameCount());
    QTRY_VERIFY(!SerialManager::instance()->isBusy());
    bool hiddenSoon = false;
    QTimer::singleShot(50, [&] { hiddenSoon = dialog && !dialog->isVisible(); });
    QElapsedTimer clock;
    clock.start();
    dialog->close();
    QTRY_VERIFY(hiddenSoon);
    QVERIFY(dialog);
    // The three tries of the idle request ran after the window had gone from the screen.
    QVERIFY(clock.elapsed() >= 3000);
    QCOMPARE(logLines(dialog->transmitLog()).last(), QStringLiteral("Send->IDLE [Failed]"));
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(boxTexts(*prompter), QStringList());
    QVERIFY(!window->openCommunicationDialog());
    fixture.board->setSilentFrom(-1);
}

// The page's own Set waits for a board that answers after 600 ms; meanwhile the chip is switched or
// the main window is closed with OK. The page host stays until its Set has returned, then goes.
void TstBenchWindowRuns::goWhileSetWaits(bool chipSwitch)
{
    QPointer<PageHost> host = window->pageHost();
    QVERIFY(host);
    bool closedSeen = false;
    connect(host.data(), &PageHost::closed, this, [&] { closedSeen = true; });
    fixture.board->setAnswerDelay(600);
    ModalAnswerer exitBox({QStringLiteral("OK")});
    bool aliveUnderSet = false;
    OnBoardRequest go(1, OnBoardRequest::WhileWaiting, [&] {
        if (chipSwitch)
            window->onSelectChipsSystemAction();
        else
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveUnderSet = !host.isNull();
    });
    host->onClickedSetBtn();
    QVERIFY(go.done);
    QVERIFY(go.requestPending);
    QVERIFY(closedSeen);
    QVERIFY(aliveUnderSet);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->pageHost());
    QTRY_VERIFY(host.isNull());
    fixture.board->setAnswerDelay(0);
    if (!chipSwitch)
        QCOMPARE(exitBox.pending(), 0);
}

// The settings window waits modally in the Config slot when the main window is closed with OK: the
// settings window is rejected, and the test window goes once the slot has returned.
void TstBenchWindowRuns::mainWindowClosedWithSettingsOpen(const QString& entry)
{
    QPointer<BenchTestDialog> dialog = openBenchWindow(entry);
    QVERIFY(dialog);
    QPushButton* config = findPushButton(dialog.data(), QStringLiteral("Config"));
    QVERIFY(config);
    ModalAnswerer exitBox({QStringLiteral("OK")});
    bool aliveInTheSlot = false;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits("TestConfigDialog"))
            return;
        closer.stop();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveInTheSlot = !dialog.isNull();
    });
    closer.start();
    config->click();
    QVERIFY(!closer.isActive());
    QVERIFY(aliveInTheSlot);
    QCOMPARE(exitBox.pending(), 0);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!window->isVisible());
}

void TstBenchWindowRuns::programKeepsWorking()
{
    if (!window || !window->isVisible() || !window->pageHost()) {
        closeMainWindow(window);
        openMainWindow(fixture, window, QStringLiteral("ZX103"), framesBefore);
        if (QTest::currentTestFailed())
            return;
    }
    QPointer<BenchTestDialog> dialog = openBenchWindow(QStringLiteral("Self Test"));
    QVERIFY(dialog);
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(dialog->resultModel()->rowCount(), 4);
}

void TstBenchWindowRuns::stopLocksStartAndConfig_data()
{
    QTest::addColumn<QString>("entry");
    for (const char* entry : {"Power Test", "FM Deviation Test", "Self Test", "Voltmeter Test"})
        QTest::newRow(entry) << QString::fromLatin1(entry);
}

// Stop while the run still finishes its point: Start (reading "Start") and Config stay disabled
// until the run has returned, then both work again.
void TstBenchWindowRuns::stopLocksStartAndConfig()
{
    QFETCH(QString, entry);
    QPointer<BenchTestDialog> dialog = openBenchWindow(entry);
    QVERIFY(dialog);
    QPushButton* config = findPushButton(dialog.data(), QStringLiteral("Config"));
    QVERIFY(config);
    QString textAfterStop;
    bool startEnabledAfterStop = true;
    bool configEnabledAfterStop = true;
    OnBoardRequest stop(2, OnBoardRequest::Afterwards, [&] {
        dialog->startButton()->click();
        textAfterStop = dialog->startButton()->text();
        startEnabledAfterStop = dialog->startButton()->isEnabled();
        configEnabledAfterStop = config->isEnabled();
    });
    dialog->startButton()->click();
    QVERIFY(stop.done);
    QCOMPARE(textAfterStop, QStringLiteral("Start"));
    QVERIFY(!startEnabledAfterStop);
    QVERIFY(!configEnabledAfterStop);
    QVERIFY(!dialog->isRunning());
    QVERIFY(dialog->startButton()->isEnabled());
    QVERIFY(config->isEnabled());
    QCOMPARE(boxTexts(*prompter), QStringList());
}

void TstBenchWindowRuns::oneRunAtATime_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("power running, self test started") << "Power Test"
                                                      << "Self Test";
    QTest::newRow("self test running, communication started") << "Self Test"
                                                              << "Communication Test";
    QTest::newRow("communication running, FM deviation started") << "Communication Test"
                                                                 << "FM Deviation Test";
}

// While the first window's run goes on, the second window's Start is refused with a message naming
// the first test, nothing of the second runs and its window stays exactly as it was; once the first
// run has ended, the second starts.
void TstBenchWindowRuns::oneRunAtATime()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString communication = QStringLiteral("Communication Test");
    QPointer<CommunicationDialog> comm;
    if (first == communication || second == communication) {
        window->onCommunicationTestAction();
        comm = window->openCommunicationDialog();
        QVERIFY(comm);
        comm->item(0x1002)->setChecked(false);
        comm->item(0x1001)->setText(QStringLiteral("100"));
        comm->item(1)->setChecked(false);
        comm->item(0)->setText(QStringLiteral("100"));
    }
    QPointer<BenchTestDialog> firstBench = first == communication ? nullptr : openBenchWindow(first);
    QPointer<BenchTestDialog> secondBench = second == communication ? nullptr : openBenchWindow(second);
    const QString refusal = QStringLiteral("Tips: %1 is running, please stop it first!").arg(first);
    bool secondRan = true;
    // The second bench window's button, ring and table.
    const auto looks = [&] {
        return QStringList{secondBench->startButton()->text(),
                           QString::number(secondBench->startButton()->progress()),
                           QString::number(secondBench->resultModel()->rowCount()),
                           QString::number(secondBench->resultModel()->columnCount()),
                           QString::number(secondBench->tabWidget()->isEnabled())};
    };
    QStringList looksBefore;
    QStringList looksAfter;
    if (firstBench) {
        OnBoardRequest startSecond(2, OnBoardRequest::Afterwards, [&] {
            if (secondBench) {
                looksBefore = looks();
                secondBench->startButton()->click();
                looksAfter = looks();
                secondRan = secondBench->resultModel()->rowCount() > 0 || secondBench->isRunning();
            } else {
                comm->transmitStartButton()->click();
                secondRan = comm->isTransmitting();
            }
        });
        firstBench->startButton()->click();
        QVERIFY(startSecond.done);
        QCOMPARE(firstBench->resultModel()->rowCount(), 4);
    } else {
        comm->tabWidget()->setCurrentIndex(1); // Receiver: a run disables the other tabs
        comm->receiveStartButton()->click();
        QTRY_VERIFY(frames().size() >= 2);
        looksBefore = looks();
        secondBench->startButton()->click();
        looksAfter = looks();
        secondRan = secondBench->resultModel()->rowCount() > 0;
        QVERIFY(comm->isReceiving());
        comm->receiveStartButton()->click();

        QTRY_COMPARE(comm->receiveStartButton()->text(), QStringLiteral("Start"));
    }
    QVERIFY(!secondRan);
    QCOMPARE(looksAfter, looksBefore);
    QCOMPARE(boxTexts(*prompter), QStringList{refusal});

    // The board is free again.
    if (secondBench) {
        secondBench->startButton()->click();
        QVERIFY(secondBench->resultModel()->rowCount() > 0);
    } else {
        comm->transmitStartButton()->click();
        QVERIFY(comm->isTransmitting());
        comm->transmitStartButton()->click();
        QTRY_COMPARE(comm->transmitStartButton()->text(), QStringLiteral("Start"));
    }
    QCOMPARE(boxTexts(*prompter), QStringList{refusal});
}

QTEST_MAIN(TstBenchWindowRuns)
#include "tst_benchwindowruns.moc"
