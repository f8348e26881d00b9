// The communication test opened from the Test menu (or its shortcut) of a main window on a fixture
// chip, against the board simulator on a pseudo-terminal: the frames the board receives for each
// work-mode button and each run, the log lines, the repeated and automatic sending and its stop,
// the polled received data, the RSSI samples on the chart, and the runs that fail, are stopped
// while the board is still answering, or are closed (once, however many closes come).
#undef QT_NO_FOREACH // the plot library's header uses the keyword

#include "benchwindowtest.h"
#include "boardfixture.h"
#include "busyscope.h"
#include "communicationdialog.h"
#include "configmanager.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "linechart.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "regextextedit.h"
#include "scriptedprompter.h"
#include "serialmanager.h"
#include "zavixresources.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>
#include <qcustomplot.h>

#include <functional>
#include <memory>

using benchtest::boxTexts;

namespace {

constexpr int kOidOperation = 0x0009;
constexpr int kOidWorkMode = 0x000C;
constexpr int kOidData = 0x000D;
constexpr int kOidRssiSamples = 0x0010;

// The Transmitter tab's preset in hex. Switched to Text it reads as a newline followed by the ten
// digits, because its first byte 0A becomes the newline, as transmitFormatRadios checks.
const QString kPreset = QStringLiteral("0A30313233343536373839");
// The frame one manual transmission of the preset sends. Items appear as the oid in hex, a colon
// and the value's bytes in hex, the form the isSetFrame comment's " 9:02" shows. Here that is work
// mode 0x0C, item 0x11 at 00 (01 in the automatic row), and the preset under item d.
const QString kDataFrame = QStringLiteral("2|c:0c 11:00 d:0a30313233343536373839");
const QString kPresetLog = QStringLiteral("Send->0A 30 31 32 33 34 35 36 37 38 39");
// kIdle is the work mode the board gets back at Stop. kReceive is the Receiver's Rx mode. kPoll
// and kSamplesPoll are the frames, beginning "1|" against the "2|" of the others, that the runs
// repeat to fetch items d and 10.
const QString kIdle = QStringLiteral("2|c:04");
const QString kReceive = QStringLiteral("2|c:0d");
const QString kPoll = QStringLiteral("1|d:");
const QString kSamplesPoll = QStringLiteral("1|10:");

// Builds the bench config with the Test menu and communication flags written as "true" or "false",
// plus the admin login. init writes it with both flags on. Tests that need other flags write it
// again and reset the ConfigManager, so the next window or dialog built reads the new file.
QByteArray menuConfig(bool test, bool communication)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return configXml(QStringLiteral("<test>%1</test><communication>%2</communication>")
                         .arg(flag(test), flag(communication)),
                     QString(), QStringLiteral("<user>admin</user><pwd>161803</pwd>"));
}

// The log's lines without their time stamps, which must all have the form [hh:mm:ss.zzz].
QStringList logLines(const QTextBrowser* log)
{
    // Anchored at the start of a line, so a stamp inside the text does not count. A line without a
    // stamp is kept with a leading "?", so it can never equal an expected line and a failed
    // comparison shows it.
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\]"));
    QStringList lines;
    // An empty log gives an empty list. Splitting its empty text would give one empty line
    // instead, and every "nothing logged" comparison would fail.
    if (log->document()->isEmpty())
        return lines;
    for (QString line : log->toPlainText().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = stamp.match(line);
        lines.append(match.hasMatch() ? line.mid(match.capturedLength()) : QStringLiteral("?") + line);
    }
    return lines;
}

// Builds an expected run of identical frames or log lines. A count of zero or less gives an empty
// list, which is what a run with no polls expects.
QStringList repeated(const QString& text, int times)
{
    QStringList texts;
    for (int i = 0; i < times; ++i)
        texts.append(text);
    return texts;
}

// Captions in tab order. Disabled tabs are included, because count() covers every tab and not just
// the enabled ones.
QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

// A chip Set carries the operation item (oid 9, value 2) after its chip items.
bool isSetFrame(const QString& frame)
{
    // The operation item is looked for anywhere after the prefix, so the check holds however many
    // chip items come before it.
    return frame.startsWith(QLatin1String("2|")) && frame.contains(QLatin1String(" 9:02"));
}

} // namespace

// Each test gets its own main window, built in init, against the one board simulator started in
// initTestCase. boxTexts(*prompter) gives the texts of the window's message boxes.
// pageBoxes->seen() lists the modal boxes raised by the page itself. Both are rebuilt for every
// test so that no box from one test is counted in another.
class TstCommunicationTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuOpensOneWindow();
    void shortcutOpensWithoutMenuFlags();
    void tabsByChipKind_data();
    void tabsByChipKind();
    void statusButtonsSendTheirModes_data();
    void statusButtonsSendTheirModes();
    void statusButtonFailures_data();
    void statusButtonFailures();
    void logClearMenu();
    void transmitFormatRadios();
    void transmitRepeatsUntilStop_data();
    void transmitRepeatsUntilStop();
    void transmitAutomaticOrCarrierUntilStop_data();
    void transmitAutomaticOrCarrierUntilStop();
    void receivePollsAndLogs_data();
    void receivePollsAndLogs();
    void rssiSamplesOnTheChart();
    void rssiLargeAnswersStayLight();
    void rssiEmptyAnswersPollAtTheInterval();
    void receiveLogKeepsBoundedLines();
    void refusedRunSettings_data();
    void refusedRunSettings();
    void runFailures_data();
    void runFailures();
    void runEndsInALaterStep();
    void idleRefusedAtStop_data();
    void idleRefusedAtStop();
    void boardSilent();
    void stopWhileAStepWaits();
    void closeDuringRunningLoop_data();
    void closeDuringRunningLoop();
    void closeTwiceWhileTheBoardIsSlow_data();
    void closeTwiceWhileTheBoardIsSlow();
    void quitWaitsForTheOwedIdle();

private:
    CommunicationDialog* openFromMenu();
    // Only frames received since this test's init finished connecting are returned, so the frames
    // of the connection itself never enter a comparison.
    QStringList frames() const { return framesSince(*fixture.board, framesBefore); }
    // Frames keep arriving no more once the run has ended.
    void expectNoMoreFrames();

    BoardFixture fixture;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<ModalAnswerer> pageBoxes;
    QPointer<MainWindow> window;
    // The board's frame count taken at the end of init. frames() skips this many.
    int framesBefore = 0;
};

// Runs once for all tests: the simulator starts on its pseudo-terminal, and the folder gets a
// server.ini with empty hosts plus the admin account, and these stay for the whole run.
void TstCommunicationTest::initTestCase()
{
    initZavixResources();
    QVERIFY(fixture.start());
    QVERIFY(fixture.folder.writeFile(QStringLiteral("server.ini"), "[server]\nlanHost=\npublicPingHost=\n"));
    QVERIFY(fixture.folder.writeAdmin(QStringLiteral("admin"), QStringLiteral("161803")));
}

void TstCommunicationTest::cleanupTestCase()
{
    fixture.stop();
}

void TstCommunicationTest::init()
{
    // Every test starts from both menu flags on, fresh box answerers, and a board with no fault,
    // no answer delay, no reply codes, no queued answers and empty data and sample items. Nothing
    // one test scripts can reach the next.
    QVERIFY(fixture.folder.writeConfig(menuConfig(true, true)));
    *ConfigManager::instance() = ConfigManager();
    // Checks that the reset ConfigManager really read the file just written.
    QVERIFY(ConfigManager::instance()->config().communication);
    prompter = std::make_unique<ScriptedPrompter>();
    pageBoxes = std::make_unique<ModalAnswerer>();
    BoardSimulator* board = fixture.board.get();
    board->setFault(BoardSimulator::Fault::None);
    board->setAnswerDelay(0);
    board->clearReplyCodes();
    board->clearQueuedAnswers();
    board->setItemData(kOidData, QByteArray());
    board->setItemData(kOidRssiSamples, QByteArray());
    window = new MainWindow(QStringLiteral("ZX101"));
    window->show();
    // The board is connected only after the window exists and is shown.
    QVERIFY(fixture.connectBoard());
    // Counted after connecting, so frames() starts at the first frame the test itself causes.
    framesBefore = fixture.board->frameCount();
}

void TstCommunicationTest::cleanup()
{
    // A test that already deleted the window leaves the QPointer null, and deleting null does
    // nothing.
    delete window.data();
    // A window closed with its page host finishes one event-loop turn later.
    QTest::qWait(20);
    // Flushes deferred deletions, so a dialog freed with deleteLater is gone before the answerers
    // below are reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The answerers go last, after every window of the test is gone.
    pageBoxes.reset();
    prompter.reset();
}

// Finds Test > Communication by caption, triggers it and returns the window's dialog. When the
// menu or the entry is absent it returns null, so the caller's QVERIFY fails instead of the
// trigger crashing. If the caption appeared twice, the last match would be the one used.
CommunicationDialog* TstCommunicationTest::openFromMenu()
{
    QAction* entry = nullptr;
    for (QAction* top : window->menuBar()->actions())
        if (top->text() == QLatin1String("Test"))
            for (QAction* a : top->menu()->actions())
                if (a->text() == QLatin1String("Communication"))
                    entry = a;
    if (!entry)
        return nullptr;
    entry->trigger();
    return window->openCommunicationDialog();
}

// Takes the count, waits 60 ms and compares. A timer or poll still running after the run ended
// would show up as an extra frame.
void TstCommunicationTest::expectNoMoreFrames()
{
    const int count = fixture.board->frameCount();
    QTest::qWait(60);
    QCOMPARE(fixture.board->frameCount(), count);
}

void TstCommunicationTest::menuOpensOneWindow()
{
    // Opens through the menu and checks the defaults of a fresh dialog before the single-instance
    // and close behaviour.
    QPointer<CommunicationDialog> first = openFromMenu();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Communication Test"));
    QCOMPARE(first->sizeHint(), QSize(800, 576));
    QCOMPARE(tabTexts(first->tabWidget()), (QStringList{"Transmitter", "Receiver", "RSSI Scan", "Status"}));
    QCOMPARE(first->transmitData()->toPlainText(), kPreset);
    // Defaults: transmit interval 1000, receive interval 300, group interval 100 and group number
    // 1. Each run's Start Once Set box (1, 0x1002, 0x2002) and the Status tab's (0x3000) start
    // checked.
    QCOMPARE(first->item(0)->text(), QStringLiteral("1000"));
    QCOMPARE(first->item(0x1001)->text(), QStringLiteral("300"));
    QCOMPARE(first->item(0x2000)->text(), QStringLiteral("100"));
    QCOMPARE(first->item(0x2001)->text(), QStringLiteral("1"));
    for (int eid : {1, 0x1002, 0x2002, 0x3000}) {
        QVERIFY(first->item(eid)->isChecked());
        QCOMPARE(first->item(eid)->itemText(0), QStringLiteral("Start Once Set"));
    }
    // A second trigger gives back the dialog already open, not a new one.
    QCOMPARE(openFromMenu(), first.data());
    first->close();
    // Hidden at once; freed from the event loop.
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    QTRY_VERIFY(first.isNull());
    // Once the dialog is freed, the window reports none, and the menu builds a fresh one.
    QVERIFY(!window->openCommunicationDialog());
    QVERIFY(openFromMenu());
    // Opening, closing and reopening send the board nothing.
    QVERIFY(fixture.board->frameCount() == framesBefore);
}

void TstCommunicationTest::shortcutOpensWithoutMenuFlags()
{
    // Replaces init's window with one built from a config with both flags off.
    delete window.data();
    QVERIFY(fixture.folder.writeConfig(menuConfig(false, false)));
    *ConfigManager::instance() = ConfigManager();
    window = new MainWindow(QStringLiteral("ZX101"));
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // With the Test flag off the menu bar has no Test menu at all.
    for (QAction* top : window->menuBar()->actions())
        QVERIFY(top->text() != QLatin1String("Test"));

    // Ctrl+Shift+T opens the dialog even without the menu.
    QTest::keyClick(window, Qt::Key_T, Qt::ShiftModifier | Qt::ControlModifier);
    QPointer<CommunicationDialog> dialog = window->openCommunicationDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // Without the menu flag there is no Status tab.
    QCOMPARE(tabTexts(dialog->tabWidget()), (QStringList{"Transmitter", "Receiver", "RSSI Scan"}));
    // The dialog is now the active window. The main window is activated again so the second key
    // press reaches it, and that press gives back the same dialog.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_T, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(window->openCommunicationDialog(), dialog.data());
}

// Kind 1 gets all three run tabs, kind 2 only Transmitter, kind 3 Receiver and RSSI Scan, and
// kinds 4 and 0 none. Status comes and goes with the communication flag alone.
void TstCommunicationTest::tabsByChipKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("communication");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("transceiver") << 1 << true
                                 << QStringList{"Transmitter", "Receiver", "RSSI Scan", "Status"};
    QTest::newRow("transmitter") << 2 << true << QStringList{"Transmitter", "Status"};
    QTest::newRow("transmitter, flag off") << 2 << false << QStringList{"Transmitter"};
    QTest::newRow("receiver") << 3 << true << QStringList{"Receiver", "RSSI Scan", "Status"};
    QTest::newRow("other kind") << 4 << true << QStringList{"Status"};
    QTest::newRow("other kind, flag off") << 0 << false << QStringList();
}

void TstCommunicationTest::tabsByChipKind()
{
    QFETCH(int, kind);
    QFETCH(bool, communication);
    QFETCH(QStringList, tabs);
    QVERIFY(fixture.folder.writeConfig(menuConfig(true, communication)));
    *ConfigManager::instance() = ConfigManager();
    // The dialog is built straight from a chip row, with no main window and no board, so only its
    // layout is tested. Item 0x3000, the Status tab's Start Once Set box, exists only when the
    // flag is on.
    S_ChipsTable chip;
    chip.cid = 101;
    chip.kind = kind;
    CommunicationDialog dialog(chip);
    QCOMPARE(tabTexts(dialog.tabWidget()), tabs);
    QCOMPARE(dialog.item(0x3000) != nullptr, communication);
}

// Each row pairs a button with the work-mode value it sends after "c:", for example Rx sends 08
// and WOR 09. The last two rows repeat Rx and WOR with the Status tab's Start Once Set checked.
void TstCommunicationTest::statusButtonsSendTheirModes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("frame");
    QTest::newRow("ShutDown") << "ShutDown" << false << "2|c:01";
    QTest::newRow("RST") << "RST" << false << "2|c:02";
    QTest::newRow("Sleep") << "Sleep" << false << "2|c:03";
    QTest::newRow("IDLE") << "IDLE" << false << "2|c:04";
    QTest::newRow("PLL(TX)") << "PLL(TX)" << false << "2|c:05";
    QTest::newRow("PLL(RX)") << "PLL(RX)" << false << "2|c:06";
    QTest::newRow("Tx Carrier") << "Tx Carrier" << false << "2|c:0a";
    QTest::newRow("Tx Modulation") << "Tx Modulation" << false << "2|c:0b";
    QTest::newRow("Rx") << "Rx" << false << "2|c:08";
    QTest::newRow("WOR") << "WOR" << false << "2|c:09";
    QTest::newRow("Rx after Set") << "Rx" << true << "2|c:08";
    QTest::newRow("WOR after Set") << "WOR" << true << "2|c:09";
}

void TstCommunicationTest::statusButtonsSendTheirModes()
{
    QFETCH(QString, button);
    QFETCH(bool, set);
    QFETCH(QString, frame);
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(0x3000)->setChecked(set);
    // Widget 3 is the Status tab, fourth in the tab order menuOpensOneWindow checks.
    QPushButton* pressed = findPushButton(dialog->tabWidget()->widget(3), button);
    QVERIFY(pressed);
    // The button is pressed twice, so the second press must send its frames and log its line again
    // rather than be ignored.
    pressed->click();
    pressed->click();
    QVERIFY(dialog->isEnabled());
    QCOMPARE(boxTexts(*prompter), QStringList());
    const QStringList sent = frames();
    // Every press applies the page configuration first while "Start Once Set" is checked.
    if (set) {
        // With Set checked each press gives two frames, the Set and then the mode, so two presses
        // give four frames in the order Set, mode, Set, mode.
        QCOMPARE(sent.size(), 4);
        QVERIFY(isSetFrame(sent.at(0)));
        QVERIFY(isSetFrame(sent.at(2)));
        QCOMPARE(sent.at(1), frame);
        QCOMPARE(sent.at(3), frame);
    } else {
        QCOMPARE(sent, (QStringList{frame, frame}));
    }
    const QString line = QStringLiteral(" into -> ") + button;
    QCOMPARE(logLines(dialog->statusLog()), (QStringList{line, line}));
}

void TstCommunicationTest::statusButtonFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("boxes");
    // Each row lists the frames the board should get for RST, the status log lines and the
    // window's boxes. A Set frame is compared through isSetFrame and then replaced by the word
    // "set" in the list.
    QTest::newRow("board refuses the mode")
        << "refuse" << QStringList{"2|c:02"} << QStringList{" into -> RST [Failed]"} << QStringList();
    QTest::newRow("board not connected")
        << "disconnect" << QStringList() << QStringList{" into -> RST [Failed]"} << QStringList();
    QTest::newRow("page configuration fails") << "set" << QStringList{"set"} << QStringList()
                                              << QStringList{"Tips: ZAVIX Confg Set Data is failed"};
}

void TstCommunicationTest::statusButtonFailures()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, log);
    QFETCH(QStringList, boxes);
    CommunicationDialog* dialog = openFromMenu();
    // Reply code 1 on the work-mode oid makes the board refuse RST. Start Once Set is unchecked so
    // that the mode is the only frame sent.
    if (failure == QLatin1String("refuse")) {
        dialog->item(0x3000)->setChecked(false);
        fixture.board->setReplyCode(kOidWorkMode, 1);
    } else if (failure == QLatin1String("disconnect")) {
        dialog->item(0x3000)->setChecked(false);
        // After the disconnect nothing reaches the board, yet the press is still logged as failed.
        SerialManager::instance()->disconnectPort();
        QTRY_VERIFY(!SerialManager::instance()->isConnected());
    } else {
        // The board refuses the operation item, so the Set fails. Start Once Set stays checked as
        // init left it.
        fixture.board->setReplyCode(kOidOperation, 1);
    }
    findPushButton(dialog->tabWidget()->widget(3), QStringLiteral("RST"))->click();
    // After each failure the dialog stays enabled and usable.
    QVERIFY(dialog->isEnabled());
    QCOMPARE(logLines(dialog->statusLog()), log);
    QCOMPARE(boxTexts(*prompter), boxes);
    QStringList got = frames();
    if (failure == QLatin1String("set")) {
        // The page shows its own warning besides the window's; no work mode goes out.
        QCOMPARE(got.size(), 1);
        QVERIFY(isSetFrame(got.first()));
        got = QStringList{"set"};
        QCOMPARE(pageBoxes->seen().size(), 1);
        QCOMPARE(pageBoxes->seen().first().title, QStringLiteral("Tips"));
    }
    QCOMPARE(got, sent);
}

void TstCommunicationTest::logClearMenu()
{
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(0x3000)->setChecked(false);
    dialog->tabWidget()->setCurrentIndex(3);
    findPushButton(dialog->tabWidget()->widget(3), QStringLiteral("Sleep"))->click();
    QCOMPARE(logLines(dialog->statusLog()).size(), 1);
    QStringList entries;
    // The context menu runs its own event loop inside the emit below, so only a timer can read and
    // trigger its entries. If no popup is up after 50 ms, nothing is recorded and the comparison
    // of entries fails.
    QTimer::singleShot(50, this, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            entries.append(action->text());
        menu->actions().first()->trigger();
        menu->close();
    });
    // Returns only when the menu has closed, so the checks after it see the cleared log.
    emit dialog->statusLog()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(entries, QStringList{"Clear"});
    QCOMPARE(logLines(dialog->statusLog()), QStringList());
}

void TstCommunicationTest::transmitFormatRadios()
{
    CommunicationDialog* dialog = openFromMenu();
    RegexTextEdit* data = dialog->transmitData();
    // In Hex the editor accepts hex digits only. Text clears the pattern.
    QCOMPARE(data->pattern(), QStringLiteral("^[0-9A-Fa-f]*$"));
    dialog->transmitHexRadio()->click(); // the selected radio: nothing changes
    QCOMPARE(data->toPlainText(), kPreset);
    dialog->transmitTextRadio()->click();
    // The preset's first byte, 0A, becomes the leading newline.
    QCOMPARE(data->toPlainText(), QStringLiteral("\n0123456789"));
    QCOMPARE(data->pattern(), QString());
    dialog->transmitTextRadio()->click();
    QCOMPARE(data->toPlainText(), QStringLiteral("\n0123456789"));
    dialog->transmitHexRadio()->click();
    QCOMPARE(data->toPlainText(), kPreset);
    QCOMPARE(data->pattern(), QStringLiteral("^[0-9A-Fa-f]*$"));

    QCOMPARE(CommunicationDialog::hexFromText(QString::fromUtf8("A\xC3\xA9\xE2\x82\xAC")),
             QStringLiteral("41E900"));
    // Pairs from the end, a leading odd digit alone, other characters skipped; text up to a zero.
    QCOMPARE(CommunicationDialog::textFromHex(QStringLiteral("14 1-42")), QStringLiteral("\x01"
                                                                                         "AB"));
    // As above, "14 1-42" keeps the digits 14142. Read from the end these are 42, 14 and a lone 1,
    // giving bytes 01 41 42. Here the bytes 41 00 42 stop at the zero, leaving "A".
    QCOMPARE(CommunicationDialog::textFromHex(QStringLiteral("4100 42")), QStringLiteral("A"));
    // Bytes C3 A9 are read as UTF-8 and give one character.
    QCOMPARE(CommunicationDialog::textFromHex(QStringLiteral("C3A9")), QString::fromUtf8("\xC3\xA9"));
}

void TstCommunicationTest::transmitRepeatsUntilStop_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("interval");
    // The interval column is the text put into item 0, the transmit interval in ms.
    QTest::newRow("preset") << false << "Hex" << kPreset << kDataFrame << kPresetLog << "5";
    // An interval that is no number counts as 0 ms.
    QTest::newRow("interval not a number") << false << "Hex" << kPreset << kDataFrame << kPresetLog << "x";
    QTest::newRow("preset after Set") << true << "Hex" << kPreset << kDataFrame << kPresetLog << "5";
    // Blanks and the newline are skipped, so the digits 004142 become the three bytes 00 41 42.
    // The zero byte is sent, and it is logged among the spaced bytes.
    QTest::newRow("hex with a zero byte and blanks") << false << "Hex"
                                                     << "00 41\n4 2"
                                                     << "2|c:0c 11:00 d:004142"
                                                     << "Send->00 41 42"
                                                     << "5";
    // Logged as plain text, not as markup.
    QTest::newRow("text") << false << "Text"
                          << "Hi <b>"
                          << "2|c:0c 11:00 d:4869203c623e"
                          << "Send->Hi <b>"
                          << "5";
}

void TstCommunicationTest::transmitRepeatsUntilStop()
{
    QFETCH(bool, set);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, frame);
    QFETCH(QString, line);
    QFETCH(QString, interval);
    CommunicationDialog* dialog = openFromMenu();
    // Item 1 is the Transmitter's Start Once Set box.
    dialog->item(1)->setChecked(set);
    dialog->item(0)->setText(interval);
    if (format == QLatin1String("Text"))
        dialog->transmitTextRadio()->click();
    dialog->transmitData()->setPlainText(text);

    QPushButton* start = dialog->transmitStartButton();
    start->click();
    // While running, the Receiver and Status tabs, the data editor, the carrier box and the
    // interval are disabled, and the button reads Stop.
    QVERIFY(dialog->isTransmitting());
    QCOMPARE(start->text(), QStringLiteral("Stop"));
    QVERIFY(!dialog->tabWidget()->isTabEnabled(1));
    QVERIFY(!dialog->tabWidget()->isTabEnabled(3));
    QVERIFY(!dialog->transmitData()->isEnabled());
    QVERIFY(!dialog->carrierBox()->isEnabled());
    QVERIFY(!dialog->item(0)->isEnabled());
    // At least three data frames must arrive before Stop, so the repeating is really shown.
    QTRY_VERIFY(frames().count(frame) >= 3);
    start->click();
    QVERIFY(!dialog->isTransmitting());
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(start->isEnabled());
    QVERIFY(dialog->tabWidget()->isTabEnabled(1));
    QVERIFY(dialog->tabWidget()->isTabEnabled(3));
    QVERIFY(dialog->transmitData()->isEnabled());
    QVERIFY(dialog->item(0)->isEnabled());
    QCOMPARE(boxTexts(*prompter), QStringList());

    QStringList sent = frames();
    if (set) {
        // With Set checked there is one Set before the first transmission only, not one before
        // each repeat.
        QVERIFY(isSetFrame(sent.takeFirst()));
    }
    // Every frame but the trailing idle is a transmission, and each is logged once as "Send->"
    // with the data.
    const int repeats = sent.size() - 1;
    QVERIFY(repeats >= 3);
    QStringList expected;
    QStringList expectedLog;
    for (int i = 0; i < repeats; ++i) {
        expected.append(frame);
        expectedLog.append(line);
    }
    expected.append(kIdle);
    expectedLog.append(QStringLiteral("Send->IDLE"));
    QCOMPARE(sent, expected);
    QCOMPARE(logLines(dialog->transmitLog()), expectedLog);
    expectNoMoreFrames();
}

void TstCommunicationTest::transmitAutomaticOrCarrierUntilStop_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("line");
    // The automatic frame carries item 11 at 01 and item e at 03e8, which is the default interval
    // 1000 in hex, so the chip is given the interval itself.
    QTest::newRow("automatic") << "auto"
                               << "2|c:0c 11:01 e:03e8 d:0a30313233343536373839" << kPresetLog;
    QTest::newRow("carrier") << "carrier"
                             << "2|c:0a"
                             << "Send->TX Carrier";
}

void TstCommunicationTest::transmitAutomaticOrCarrierUntilStop()
{
    QFETCH(QString, mode);
    QFETCH(QString, frame);
    QFETCH(QString, line);
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(1)->setChecked(false);
    if (mode == QLatin1String("auto")) {
        dialog->autoTransmitBox()->setChecked(true);
    } else {
        // A negative interval is refused at Start in a repeating run (see refusedRunSettings). In
        // carrier mode Start goes ahead anyway.
        dialog->item(0)->setText(QStringLiteral("-1")); // unused in carrier mode
        dialog->carrierBox()->click();
        // The carrier box disables the data editor, the automatic box and the interval before
        // Start.
        QVERIFY(!dialog->transmitData()->isEnabled());
        QVERIFY(!dialog->autoTransmitBox()->isEnabled());
        QVERIFY(!dialog->item(0)->isEnabled());
    }
    QPushButton* start = dialog->transmitStartButton();
    start->click();
    QVERIFY(dialog->isTransmitting());
    // The chip goes on by itself: no further request until Stop.
    expectNoMoreFrames();
    QCOMPARE(frames(), QStringList{frame});
    start->click();
    // Stop sends exactly one more request, the idle.
    QCOMPARE(frames(), (QStringList{frame, kIdle}));
    QCOMPARE(logLines(dialog->transmitLog()), (QStringList{line, "Send->IDLE"}));
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(dialog->carrierBox()->isEnabled());
    // The data controls stay off while the carrier box is checked.
    QCOMPARE(dialog->transmitData()->isEnabled(), mode == QLatin1String("auto"));
    QCOMPARE(dialog->item(0)->isEnabled(), mode == QLatin1String("auto"));
    expectNoMoreFrames();
}

void TstCommunicationTest::receivePollsAndLogs_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("hex") << true
                         << QStringList{"Recv->Rx", "Recv->68 65 6C 6C 6F", "Recv->", "Recv->3C 00 41"};
    QTest::newRow("text") << false << QStringList{"Recv->Rx", "Recv->hello", "Recv->", "Recv-><"};
}

void TstCommunicationTest::receivePollsAndLogs()
{
    QFETCH(bool, hex);
    QFETCH(QStringList, lines);
    BoardSimulator* board = fixture.board.get();
    // These four queued answers reply to the first four polls in order: "hello", an empty answer,
    // reply code 1 with data, and three bytes with a zero in the middle.
    board->queueAnswer(kOidData, 0, QByteArray("hello"));
    board->queueAnswer(kOidData, 0, QByteArray());
    board->queueAnswer(kOidData, 1, QByteArray("lost")); // a failed poll: nothing logged, polling goes on
    board->queueAnswer(kOidData, 0, QByteArray("<\0A", 3));
    CommunicationDialog* dialog = openFromMenu();
    // A receive interval of 2 ms keeps the polls coming fast.
    dialog->item(0x1002)->setChecked(false);
    dialog->item(0x1001)->setText(QStringLiteral("2"));
    (hex ? dialog->receiveHexRadio() : dialog->receiveTextRadio())->click();
    dialog->tabWidget()->setCurrentIndex(1);

    QPushButton* start = dialog->receiveStartButton();
    start->click();
    QVERIFY(dialog->isReceiving());
    QVERIFY(!dialog->tabWidget()->isTabEnabled(0));
    QVERIFY(!dialog->receiveHexRadio()->isEnabled());
    QVERIFY(!dialog->item(0x1001)->isEnabled());
    // Six lines means the Rx line, the three answers that get logged, and at least two later empty
    // polls.
    QTRY_VERIFY(logLines(dialog->receiveLog()).size() >= 6);
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(dialog->tabWidget()->isTabEnabled(0));
    QVERIFY(dialog->receiveHexRadio()->isEnabled());

    const QStringList logged = logLines(dialog->receiveLog());
    // In Text the zero byte ends the text, so the last answer shows only "<". In Hex all three
    // bytes show.
    QCOMPARE(logged.mid(0, 4), lines);
    QCOMPARE(logged.last(), QStringLiteral("Recv->IDLE"));
    // After the scripted answers the board has nothing received.
    for (int i = 4; i < logged.size() - 1; ++i)
        QCOMPARE(logged.at(i), QStringLiteral("Recv->"));
    // Expected: the Rx mode, then one poll for each logged poll line (all but "Recv->Rx" and
    // "Recv->IDLE") plus the failed one, then the idle. For example, 8 logged lines give 6 + 1 = 7
    // polls.
    QStringList expected{kReceive};
    for (int i = 0; i < logged.size() - 2 + 1; ++i) // the polls logged and the failed one
        expected.append(kPoll);
    expected.append(kIdle);
    QCOMPARE(frames(), expected);
    QCOMPARE(boxTexts(*prompter), QStringList());
    expectNoMoreFrames();
}

void TstCommunicationTest::rssiSamplesOnTheChart()
{
    // Two queued answers, three samples and then one, so the chart gets four points.
    fixture.board->queueAnswer(kOidRssiSamples, 0, QByteArray("\x00\xff\xa0", 3));
    fixture.board->queueAnswer(kOidRssiSamples, 0, QByteArray("\xc8", 1));
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(0x2002)->setChecked(false);
    // Group number 4 makes each sample's time step 100 ms / 4 = 25 ms.
    dialog->item(0x2001)->setText(QStringLiteral("4"));
    dialog->tabWidget()->setCurrentIndex(2);
    // This pointer is fetched again after the run, so the checks never rely on the graph object
    // from before Start.
    QCPGraph* graph = dialog->rssiChartWidget()->plotWidget()->graph(0);

    QPushButton* start = dialog->rssiStartButton();
    start->click();
    QVERIFY(dialog->isScanning());
    QVERIFY(!dialog->item(0x2001)->isEnabled());
    QTRY_VERIFY(frames().count(kSamplesPoll) >= 3);
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(dialog->item(0x2001)->isEnabled());
    QCOMPARE(boxTexts(*prompter), QStringList());

    const QStringList sent = frames();
    // The scan request: mode 0e, group number f:04, and the group interval e:64 (100).
    QCOMPARE(sent.first(), QStringLiteral("2|c:0e f:04 e:64"));
    QCOMPARE(sent.last(), kIdle);
    QCOMPARE(sent.mid(1, sent.size() - 2), repeated(kSamplesPoll, sent.size() - 2));

    // Each sample advances the time by 100 ms / 4 and reads -0.5 dBm per step.
    graph = dialog->rssiChartWidget()->plotWidget()->graph(0);
    QCOMPARE(graph->dataCount(), 4);
    // Each byte b reads -b/2 dBm: 0x00 gives 0, 0xff (255) gives -127.5, 0xa0 (160) gives -80 and
    // 0xc8 (200) gives -100.
    const double values[] = {0.0, -127.5, -80.0, -100.0};
    // The expected keys are summed in float, 0.025 s at a time, giving 0.025, 0.05, 0.075 and 0.1
    // for the four samples.
    float time = 0.0f;
    for (int i = 0; i < 4; ++i) {
        time += 100.0f / 4.0f / 1000.0f;
        QCOMPARE(graph->data()->at(i)->key, double(time));
        QCOMPARE(graph->data()->at(i)->value, values[i]);
    }
    // The y range spans from the lowest sample, -127.5, to the highest, 0.
    QCOMPARE(dialog->rssiChartWidget()->plotWidget()->yAxis->range().lower, -127.5);
    QCOMPARE(dialog->rssiChartWidget()->plotWidget()->yAxis->range().upper, 0.0);

    // A new scan starts on an empty chart.
    fixture.board->queueAnswer(kOidRssiSamples, 0, QByteArray("\x10", 1));
    start->click();
    QTRY_VERIFY(dialog->rssiChartWidget()->plotWidget()->graph(0)->dataCount() == 1);
    start->click();
    graph = dialog->rssiChartWidget()->plotWidget()->graph(0);
    QCOMPARE(graph->data()->at(0)->key, double(0.025f));
    QCOMPARE(graph->data()->at(0)->value, -8.0);
}

// Answers of 12,000 samples each: one replot per answer (and one for the cleared chart at Start),
// and the chart keeps its 20,000 newest points.
void TstCommunicationTest::rssiLargeAnswersStayLight()
{
    // Each answer holds 12,000 bytes of 0x50 (80, so -40 dBm) ending in one 0x20 (32, so -16 dBm).
    // setItemData makes every poll get the same answer.
    QByteArray samples(12000, char(0x50));
    samples[samples.size() - 1] = char(0x20);
    fixture.board->setItemData(kOidRssiSamples, samples);
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(0x2002)->setChecked(false);
    dialog->item(0x2001)->setText(QStringLiteral("1000"));
    dialog->tabWidget()->setCurrentIndex(2);
    QCustomPlot* plot = dialog->rssiChartWidget()->plotWidget();
    // The shown chart's own first layout and paint come before the run.
    QTest::qWait(50);
    int replots = 0;
    // Counting starts only after the chart's own first paint, so only the replots of the run are
    // counted.
    connect(plot, &QCustomPlot::afterReplot, this, [&replots] { ++replots; });

    QPushButton* start = dialog->rssiStartButton();
    start->click();
    // Waits for at least two answers and for the serial manager to be idle, so the last answer has
    // been handled before Stop. The limit is 60 s.
    QTRY_VERIFY_WITH_TIMEOUT(frames().count(kSamplesPoll) >= 2 && !SerialManager::instance()->isBusy(),
                             60000);
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QCOMPARE(boxTexts(*prompter), QStringList());
    const int answers = frames().count(kSamplesPoll);
    QVERIFY2(replots <= answers + 1,
             qPrintable(QStringLiteral("%1 replots, %2 answers").arg(replots).arg(answers)));
    QCPGraph* graph = plot->graph(0);
    // Two answers alone give 24,000 samples; only the newest 20,000 stay on the chart.
    QCOMPARE(graph->dataCount(), 20000);
    // The newest sample is the last one kept.
    QCOMPARE((graph->data()->constEnd() - 1)->value, -16.0);
    QCOMPARE((graph->data()->constEnd() - 2)->value, -40.0);
}

// Empty answers: the polls still come one group interval (100 ms) apart, not as fast as the board
// answers.
void TstCommunicationTest::rssiEmptyAnswersPollAtTheInterval()
{
    // Init left the sample item empty, and the group interval keeps its default of 100 ms.
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(0x2002)->setChecked(false);
    dialog->tabWidget()->setCurrentIndex(2);
    QElapsedTimer clock;
    QVector<qint64> polls;
    // Stamps the time each request is taken, for measuring the gaps between polls.
    connect(SerialManager::instance(), &SerialManager::requestTaken, dialog,
            [&] { polls.append(clock.elapsed()); });
    clock.start();
    dialog->rssiStartButton()->click();
    // Scans for 750 ms before Stop.
    QTest::qWait(750);
    dialog->rssiStartButton()->click();
    QTRY_COMPARE(dialog->rssiStartButton()->text(), QStringLiteral("Start"));
    QCOMPARE(boxTexts(*prompter), QStringList());
    const QStringList sent = frames();
    QCOMPARE(sent.last(), kIdle);
    const int samplePolls = sent.count(kSamplesPoll);
    // At 100 ms apart, 750 ms allows about seven sample polls, and the bounds 2 to 9 leave slack.
    // polls[0] is the scan request and polls[1] up to polls[samplePolls] are the sample polls, so
    // the loop checks each gap between consecutive sample polls against 90 ms.
    QVERIFY2(samplePolls >= 2 && samplePolls <= 9, qPrintable(QString::number(samplePolls)));
    // polls: the scan request, the sample polls, the idle request.
    for (int i = 2; i < 1 + samplePolls; ++i)
        QVERIFY2(polls.at(i) - polls.at(i - 1) >= 90,
                 qPrintable(QString::number(polls.at(i) - polls.at(i - 1))));
}

// A Receiver log that already holds 10,000 lines keeps 10,000 as the run adds more, the newest last,
// as the Transmitter log does.
void TstCommunicationTest::receiveLogKeepsBoundedLines()
{
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(0x1002)->setChecked(false);
    // An interval of 0 makes the run add lines as fast as the board answers.
    dialog->item(0x1001)->setText(QStringLiteral("0"));
    dialog->tabWidget()->setCurrentIndex(1);
    QTextBrowser* log = dialog->receiveLog();
    // Each line carries a stamp, so logLines strips it like a line the run itself logs.
    for (int i = 0; i < 10000; ++i)
        log->append(QStringLiteral("[00:00:00.000]Recv->%1").arg(i));
    QCOMPARE(log->document()->blockCount(), 10000);
    dialog->receiveStartButton()->click();
    QTRY_VERIFY(frames().count(kPoll) >= 3);
    dialog->receiveStartButton()->click();
    QTRY_COMPARE(dialog->receiveStartButton()->text(), QStringLiteral("Start"));
    // The count is still 10,000 after the run added lines: the oldest ones were dropped.
    QCOMPARE(log->document()->blockCount(), 10000);
    const QStringList lines = logLines(log);
    QCOMPARE(lines.last(), QStringLiteral("Recv->IDLE"));
    QVERIFY(!lines.contains(QStringLiteral("Recv->0")));
    QVERIFY(lines.contains(QStringLiteral("Recv->9999")));
}

void TstCommunicationTest::refusedRunSettings_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative transmit interval")
        << 0 << 0 << "-1"
        << "Tips: Interval Time must not be negative, please try again later!";
    QTest::newRow("negative receive interval")
        << 1 << 0x1001 << "-5"
        << "Tips: Interval Time must not be negative, please try again later!";
    QTest::newRow("negative group interval")
        << 2 << 0x2000 << "-100"
        << "Tips: Group Interval Time must not be negative, please try again later!";
    QTest::newRow("group number 0") << 2 << 0x2001 << "0"
                                    << "Tips: Group Number must be greater than 0, please try again later!";
    QTest::newRow("negative group number")
        << 2 << 0x2001 << "-4"
        << "Tips: Group Number must be greater than 0, please try again later!";
}

void TstCommunicationTest::refusedRunSettings()
{
    QFETCH(int, tab);
    QFETCH(int, eid);
    QFETCH(QString, value);
    QFETCH(QString, message);
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(eid)->setText(value);
    // Tab 0 maps to the Transmitter's button, tab 1 to the Receiver's, and any other tab to the
    // RSSI Scan's.
    QPushButton* start = tab == 0 ? dialog->transmitStartButton()
                                  : (tab == 1 ? dialog->receiveStartButton() : dialog->rssiStartButton());
    start->click();
    QCOMPARE(boxTexts(*prompter), QStringList{message});
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(dialog->item(eid)->isEnabled());
    // A refused setting sends nothing at all; the check comes before any frame.
    QCOMPARE(frames(), QStringList());
}

void TstCommunicationTest::runFailures_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("carrier");
    QTest::addColumn<int>("oid");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("boxes");
    // Columns: the tab, all Start Once Set boxes, the carrier box, the oid the board refuses with
    // reply code 1, and the expected frames, log lines and window boxes. A Set frame shows as
    // "set".
    QTest::newRow("transmit data refused") << 0 << false << false << kOidData << QStringList{kDataFrame}
                                           << QStringList{"Send->[Failed]"} << QStringList();
    QTest::newRow("carrier refused") << 0 << false << true << kOidWorkMode << QStringList{"2|c:0a"}
                                     << QStringList{"Send->TX Carrier [Failed]"} << QStringList();
    // On the Transmitter a failed Set is still followed by the idle request, which is logged. On
    // the Receiver and RSSI Scan rows nothing follows the Set.
    QTest::newRow("transmit Set fails")
        << 0 << true << false << kOidOperation << QStringList{"set", kIdle} << QStringList{"Send->IDLE"}
        << QStringList{"Tips: ZAVIX Confg Set Data is failed"};
    QTest::newRow("receive mode refused") << 1 << false << false << kOidWorkMode << QStringList{kReceive}
                                          << QStringList{"Recv->Rx [Failed]"} << QStringList();
    QTest::newRow("receive Set fails")
        << 1 << true << false << kOidOperation << QStringList{"set"} << QStringList()
        << QStringList{"Tips: ZAVIX Confg Set Data is failed"};
    // f:01 and e:64 are the default group number 1 and group interval 100.
    QTest::newRow("scan mode refused")
        << 2 << false << false << kOidWorkMode << QStringList{"2|c:0e f:01 e:64"} << QStringList()
        << QStringList{"Tips: Chips into Rx is failed"};
    QTest::newRow("samples refused") << 2 << false << false << kOidRssiSamples
                                     << QStringList{"2|c:0e f:01 e:64", kSamplesPoll} << QStringList()
                                     << QStringList{"Tips: Read rssi data is failed"};
    QTest::newRow("scan Set fails") << 2 << true << false << kOidOperation << QStringList{"set"}
                                    << QStringList() << QStringList{"Tips: ZAVIX Confg Set Data is failed"};
}

// Each of these ends in the run's first step: the tab is back to "Start" when the click returns.
void TstCommunicationTest::runFailures()
{
    QFETCH(int, tab);
    QFETCH(bool, set);
    QFETCH(bool, carrier);
    QFETCH(int, oid);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, log);
    QFETCH(QStringList, boxes);
    CommunicationDialog* dialog = openFromMenu();
    // The row's value goes into the Start Once Set boxes of all three run tabs.
    for (int eid : {1, 0x1002, 0x2002})
        dialog->item(eid)->setChecked(set);
    if (carrier)
        dialog->carrierBox()->click();
    // From here on the board refuses the row's oid with reply code 1.
    fixture.board->setReplyCode(oid, 1);
    dialog->tabWidget()->setCurrentIndex(tab);
    QPushButton* start = tab == 0 ? dialog->transmitStartButton()
                                  : (tab == 1 ? dialog->receiveStartButton() : dialog->rssiStartButton());
    start->click();
    // Checked right after the click returns: nothing is running, and every tab is enabled again.
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(start->isEnabled());
    QVERIFY(!dialog->isTransmitting() && !dialog->isReceiving() && !dialog->isScanning());
    for (int i = 0; i < dialog->tabWidget()->count(); ++i)
        QVERIFY(dialog->tabWidget()->isTabEnabled(i));
    QCOMPARE(boxTexts(*prompter), boxes);
    QStringList got = frames();
    if (set) {
        QVERIFY(isSetFrame(got.first()));
        // The Set frame, once checked, is replaced by the word "set" so that the whole list can be
        // compared.
        got.first() = QStringLiteral("set");
        QCOMPARE(pageBoxes->seen().size(), 1);
    }
    QCOMPARE(got, sent);
    if (tab == 0)
        QCOMPARE(logLines(dialog->transmitLog()), log);
    else if (tab == 1)
        QCOMPARE(logLines(dialog->receiveLog()), log);
    expectNoMoreFrames();
}

// A later step that fails ends the run and gives the tab back.
void TstCommunicationTest::runEndsInALaterStep()
{
    // The first data transmission is accepted; the second is refused with code 1.
    fixture.board->queueAnswer(kOidData, 0);
    fixture.board->queueAnswer(kOidData, 1);
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(1)->setChecked(false);
    // An interval of 1 ms brings the refused second transmission on quickly.
    dialog->item(0)->setText(QStringLiteral("1"));
    QPushButton* start = dialog->transmitStartButton();
    start->click();
    QVERIFY(dialog->isTransmitting());
    QTRY_VERIFY(!dialog->isTransmitting());
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(dialog->tabWidget()->isTabEnabled(1));
    QVERIFY(dialog->transmitData()->isEnabled());
    // Exactly two frames: after the refusal no idle request follows.
    QCOMPARE(frames(), (QStringList{kDataFrame, kDataFrame}));
    QCOMPARE(logLines(dialog->transmitLog()), (QStringList{kPresetLog, "Send->[Failed]"}));
    expectNoMoreFrames();
}

void TstCommunicationTest::idleRefusedAtStop_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("transmitter") << 0 << QStringList{kPresetLog, "Send->IDLE [Failed]"};
    QTest::newRow("receiver") << 1 << QStringList{"Recv->Rx", "Recv->", "Recv->IDLE [Failed]"};
    QTest::newRow("RSSI scan, not logged") << 2 << QStringList();
}

// The board takes the run's own mode and refuses the idle mode at Stop.
void TstCommunicationTest::idleRefusedAtStop()
{
    QFETCH(int, tab);
    QFETCH(QStringList, log);
    // The run's own mode is accepted; the next work-mode request, the idle at Stop, is refused.
    fixture.board->queueAnswer(kOidWorkMode, 0);
    fixture.board->queueAnswer(kOidWorkMode, 1);
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(1)->setChecked(false);
    dialog->item(0x1002)->setChecked(false);
    dialog->item(0x2002)->setChecked(false);
    // With automatic transmission, tab 0 sends one request only. The 60,000 ms intervals let the
    // Receiver and RSSI Scan send exactly one poll before Stop.
    dialog->autoTransmitBox()->setChecked(true);
    dialog->item(0x1001)->setText(QStringLiteral("60000"));
    dialog->item(0x2000)->setText(QStringLiteral("60000"));
    dialog->tabWidget()->setCurrentIndex(tab);
    QPushButton* start = tab == 0 ? dialog->transmitStartButton()
                                  : (tab == 1 ? dialog->receiveStartButton() : dialog->rssiStartButton());
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Stop"));
    start->click();
    QCOMPARE(start->text(), QStringLiteral("Start"));
    // Two frames on tab 0 (the automatic transmission and the idle). Three on the others (the
    // mode, one poll and the idle).
    QCOMPARE(frames().size(), tab == 0 ? 2 : 3);
    QCOMPARE(frames().last(), kIdle);
    if (tab == 0)
        QCOMPARE(logLines(dialog->transmitLog()), log);
    else if (tab == 1)
        QCOMPARE(logLines(dialog->receiveLog()), log);
    QCOMPARE(boxTexts(*prompter), QStringList());
}

// An unanswered request gives up after its tries and ends the run; nothing waits for ever.
void TstCommunicationTest::boardSilent()
{
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(1)->setChecked(false);
    // With this fault the board answers nothing.
    fixture.board->setFault(BoardSimulator::Fault::Silence);
    QPushButton* start = dialog->transmitStartButton();
    start->click();
    // The click returns only after every try has given up, so the button already reads Start.
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QCOMPARE(logLines(dialog->transmitLog()), QStringList{"Send->[Failed]"});
    // The same frame three times: the tries made before giving up.
    QCOMPARE(frames(), (QStringList{kDataFrame, kDataFrame, kDataFrame}));
    // The fault is also cleared here, besides in the next test's init.
    fixture.board->setFault(BoardSimulator::Fault::None);
}

// A Stop clicked while a poll waits for the board is carried out when the poll has returned: one
// idle request, none refused as a second exchange, and no step after it.
void TstCommunicationTest::stopWhileAStepWaits()
{
    CommunicationDialog* dialog = openFromMenu();
    dialog->item(0x1002)->setChecked(false);
    // An interval of 0 means the next poll follows each answer with no wait.
    dialog->item(0x1001)->setText(QStringLiteral("0"));
    dialog->tabWidget()->setCurrentIndex(1);
    QPushButton* start = dialog->receiveStartButton();
    QString textWhileWaiting;
    bool enabledWhileWaiting = true;
    // The first poll (after the Rx mode) has gone out and is not yet answered.
    benchtest::OnBoardRequest stop(2, benchtest::OnBoardRequest::WhileWaiting, [&] {
        start->click();
        textWhileWaiting = start->text();
        enabledWhileWaiting = start->isEnabled();
    });
    start->click();
    QTRY_VERIFY(stop.done);
    // requestPending shows that Stop was clicked while the poll was still unanswered.
    QVERIFY(stop.requestPending);
    // While the poll waits, the button reads "Stoping ..." exactly, and it is disabled.
    QCOMPARE(textWhileWaiting, QStringLiteral("Stoping ..."));
    QVERIFY(!enabledWhileWaiting);
    QTRY_COMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(start->isEnabled());
    // Each poll, the one the Stop waited for included, was answered and logged; then one idle.
    const QStringList sent = frames();
    // Every frame but the Rx mode and the trailing idle is a poll.
    const int polls = sent.size() - 2;
    QVERIFY(polls >= 1);
    QCOMPARE(sent, QStringList{kReceive} + repeated(kPoll, polls) + QStringList{kIdle});
    QCOMPARE(logLines(dialog->receiveLog()),
             QStringList{"Recv->Rx"} + repeated(QStringLiteral("Recv->"), polls) + QStringList{"Recv->IDLE"});
    expectNoMoreFrames();
}

void TstCommunicationTest::closeDuringRunningLoop_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close between steps") << "close";
    QTest::newRow("close while a step waits") << "close waiting";
    QTest::newRow("page host goes while a step waits") << "host waiting";
}

// The loop stops, the board goes back to idle, and the window announces its close after the idle
// request was answered and goes only once no exchange of it is waiting.
void TstCommunicationTest::closeDuringRunningLoop()
{
    QFETCH(QString, how);
    QPointer<CommunicationDialog> dialog = openFromMenu();
    // answersAtFinished records the board's answer count at the moment finished is emitted.
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    int answersAtFinished = -1;
    connect(dialog.data(), &QDialog::finished, this,
            [&] { answersAtFinished = fixture.board->answerCount(); });
    dialog->item(1)->setChecked(false);
    // A transmit interval of 2 ms makes the repeats come quickly.
    dialog->item(0)->setText(QStringLiteral("2"));
    QPushButton* start = dialog->transmitStartButton();
    std::unique_ptr<benchtest::OnBoardRequest> closer;
    bool aliveAfterClose = false;
    bool flagClearedAtOnce = false;
    if (how == QLatin1String("close")) {
        start->click();
        // At least two data frames have gone out before the close.
        QTRY_VERIFY(frames().size() >= 2);
        dialog->close();
        // The transmitting flag must already be false when close() returns.
        flagClearedAtOnce = !dialog->isTransmitting();
        // Hidden at once, its idle request already sent, not yet freed.
        aliveAfterClose = dialog && !dialog->isVisible();
    } else {
        // The window is captured by value, so the callback deletes the one the test opened. The
        // QPointer turns null after the delete.
        QPointer<MainWindow> w = window;
        const bool host = how == QLatin1String("host waiting");
        // While the second transmission waits for the board.
        closer = std::make_unique<benchtest::OnBoardRequest>(
            2, benchtest::OnBoardRequest::WhileWaiting, [&, host, w] {
                if (host)
                    delete w.data();
                else
                    dialog->close();
                flagClearedAtOnce = !dialog->isTransmitting();
                // Deferred deletions are flushed inside the callback: the dialog must survive
                // while its exchange is still waiting.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                aliveAfterClose = !dialog.isNull();
            });
        start->click();
        QTRY_VERIFY(closer->done);
        QVERIFY(closer->requestPending);
    }
    QVERIFY(flagClearedAtOnce);
    QVERIFY(aliveAfterClose);
    QTRY_VERIFY(dialog.isNull());
    // In the host row the window is gone, so the check is skipped.
    if (window)
        QVERIFY(!window->openCommunicationDialog());
    const QStringList sent = frames();
    QVERIFY(sent.size() >= 3);
    QCOMPARE(sent.last(), kIdle);
    QCOMPARE(sent.count(kIdle), 1);
    // Every frame before the one idle is a data transmission, so no step runs after the close.
    QCOMPARE(sent.mid(0, sent.size() - 1), repeated(kDataFrame, sent.size() - 1));
    QCOMPARE(finished.count(), 1);
    // The answer count is the same when finished fires and at the end: finished came after the
    // last answer, the idle's.
    QCOMPARE(answersAtFinished, fixture.board->answerCount());
    QCOMPARE(boxTexts(*prompter), QStringList());
    expectNoMoreFrames();
}

void TstCommunicationTest::closeTwiceWhileTheBoardIsSlow_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("Escape, then the page host goes") << "escape"
                                                     << "host";
    QTest::newRow("the page host goes, then Escape") << "host"
                                                     << "escape";
    QTest::newRow("Escape twice") << "escape"
                                  << "escape";
}

// Two closes while a transmission waits for a slow board: the window hides at the first, before
// the answer, and the second changes nothing. The window announces its close once, with nothing
// of it on the stack, after the transmission and the idle request it owes were answered, and the
// main window frees it once.
void TstCommunicationTest::closeTwiceWhileTheBoardIsSlow()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QPointer<CommunicationDialog> dialog = openFromMenu();
    QVERIFY(dialog);
    CommunicationDialog* raw = dialog.data();
    dialog->item(1)->setChecked(false);
    dialog->item(0)->setText(QStringLiteral("2"));
    // A 300 ms answer delay keeps the second transmission waiting while both closes happen.
    fixture.board->setAnswerDelay(300);
    QSignalSpy finished(raw, &QDialog::finished);
    QSignalSpy destroyed(raw, &QObject::destroyed);
    int answersAtFinished = -1;
    bool busyAtFinished = true;
    // busyAtFinished records whether BusyScope still counts the dialog busy when finished fires.
    connect(raw, &QDialog::finished, this, [&, raw] {
        answersAtFinished = fixture.board->answerCount();
        busyAtFinished = BusyScope::isBusy(raw);
    });
    // Escape rejects the dialog. "host" deletes the main window instead.
    const auto closeOnce = [&](const QString& how) {
        if (how == QLatin1String("escape"))
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            delete window.data(); // its page host goes with it
    };

    bool hidden = false;
    int answersAtClose = -1;
    bool aliveMeanwhile = false;
    bool closingMeanwhile = false;
    int finishedMeanwhile = -1;
    benchtest::OnBoardRequest closer(2, benchtest::OnBoardRequest::WhileWaiting, [&] {
        closeOnce(first);
        hidden = dialog && !dialog->isVisible();
        answersAtClose = fixture.board->answerCount();
        closeOnce(second);
        hidden = hidden && dialog && !dialog->isVisible();
        // Deferred deletions are flushed here. Even so, the dialog must still exist and be marked
        // closing, with finished not yet emitted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveMeanwhile = !dialog.isNull();
        closingMeanwhile = dialog && BusyScope::isClosing(dialog);
        finishedMeanwhile = finished.count();
    });
    dialog->transmitStartButton()->click();
    QTRY_VERIFY(closer.done);
    QVERIFY(closer.requestPending);
    QVERIFY(hidden);
    QVERIFY(aliveMeanwhile);
    QVERIFY(closingMeanwhile);
    QCOMPARE(finishedMeanwhile, 0);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(finished.count(), 1);
    // finished fires once, with Rejected, whichever close came first.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!busyAtFinished);
    // Two answers arrive after the close: the waiting transmission's and the idle's.
    QCOMPARE(answersAtFinished, answersAtClose + 2);
    QCOMPARE(destroyed.count(), 1);
    // Two data frames and one idle: no third transmission starts after the close.
    QCOMPARE(frames(), (QStringList{kDataFrame, kDataFrame, kIdle}));
    QCOMPARE(boxTexts(*prompter), QStringList());
    expectNoMoreFrames();
}

// The program's last window closes (the exit question answered OK) while a transmission waits for a
// slow board: the program ends only after the transmission and the idle request the communication
// window owes were answered, so the board is not left transmitting.
void TstCommunicationTest::quitWaitsForTheOwedIdle()
{
    QPointer<CommunicationDialog> dialog = openFromMenu();
    QVERIFY(dialog);
    dialog->item(1)->setChecked(false);
    dialog->item(0)->setText(QStringLiteral("2"));
    fixture.board->setAnswerDelay(300);
    const int answersBefore = fixture.board->answerCount();
    QStringList logAtFinish;
    // The transmit log is copied at finished, while the dialog still exists.
    connect(dialog.data(), &QDialog::finished, this, [&] { logAtFinish = logLines(dialog->transmitLog()); });
    bool closed = false;
    benchtest::OnBoardRequest closer(2, benchtest::OnBoardRequest::WhileWaiting,
                                     [&] { closed = window->close(); });
    // Start is clicked from inside the event loop that exec() runs below.
    QTimer::singleShot(0, dialog.data(), [&] { dialog->transmitStartButton()->click(); });
    QTimer::singleShot(15000, this, [] { QCoreApplication::exit(1); }); // a program that never ends
    // The program's own event loop: it ends when the program would.
    QCOMPARE(QCoreApplication::exec(), 0);
    const int answers = fixture.board->answerCount();
    QVERIFY(closer.done);
    QVERIFY(closed);
    QCOMPARE(frames(), (QStringList{kDataFrame, kDataFrame, kIdle}));
    QCOMPARE(answers - answersBefore, 3); // each of them answered before the end
    // The log at finished must exist and contain no "Failed": both transmissions and the idle went
    // through.
    QVERIFY(!logAtFinish.isEmpty());
    QVERIFY2(!logAtFinish.join(QLatin1Char('\n')).contains(QLatin1String("Failed")),
             qPrintable(logAtFinish.join('|')));
}

// QTEST_MAIN builds the application, so exec() in quitWaitsForTheOwedIdle runs the program's own
// loop.
QTEST_MAIN(TstCommunicationTest)
#include "tst_communicationtest.moc"
