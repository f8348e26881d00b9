#pragma once

// What the end-to-end tests of the bench test windows share: the simulated bench (application
// folder, instruments, a main window with the board connected), the Test > Auto Test entries of a
// main window, triggers tied to the run's events, the result table as texts, the recorded "Tips"
// boxes and the workbook export.
#include "ammeter.h"
#include "ammetersimulator.h"
#include "boardfixture.h"
#include "configmanager.h"
#include "exportexceldialog.h"
#include "fakevisainstrument.h"
#include "mainwindow.h"
#include "n9020a.h"
#include "scpisimulator.h"
#include "scriptedprompter.h"
#include "testtablerow.h"
#include "serialmanager.h"
#include "testtablestore.h"
#include "visa.h"
#include "voltmeter.h"
#include "xlsxoracle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace benchtest {

// How long a fixture's instrument connect may take: setup, not what a test checks, so a loaded
// machine must not fail it. A connect that works returns as soon as it is made.
constexpr int kFixtureConnectMs = 10000;

// The application folder of a bench test: no update server, the administrator, Test > Auto Test
// in the menu, user settings inside the folder.
inline void prepareBenchFolder(BoardFixture& fixture)
{
    QVERIFY(fixture.folder.writeFile(QStringLiteral("server.ini"), "[server]\nlanHost=\npublicPingHost=\n"));
    QVERIFY(fixture.folder.writeAdmin(QStringLiteral("admin"), QStringLiteral("161803")));
    QVERIFY(fixture.folder.writeConfig(configXml(QStringLiteral("<test>true</test><autoTest>true</autoTest>"),
                                                 QString(),
                                                 QStringLiteral("<user>admin</user><pwd>161803</pwd>"))));
    qputenv("XDG_CONFIG_HOME", fixture.folder.filePath(QStringLiteral("xdg")).toLocal8Bit());
    *ConfigManager::instance() = ConfigManager();
    QVERIFY(ConfigManager::instance()->config().autoTest);
}

// The ammeter simulator (range 200mA, reading 12.3) on a pseudo-terminal in the folder, listed
// beside the board's link and connected.
inline void startAmmeter(BoardFixture& fixture, std::unique_ptr<AmmeterSimulator>& sim)
{
    const QString link = fixture.folder.filePath(QStringLiteral("ammeter"));
    qputenv("ZAVIX_SERIAL_PORTS", (fixture.board->linkPath() + QLatin1Char(':') + link).toLocal8Bit());
    sim = std::make_unique<AmmeterSimulator>();
    QVERIFY(sim->start(link));
    sim->setRange("200mA");
    sim->setReading("12.3");
    QVERIFY(Ammeter::instance()->manualConnect(link, kFixtureConnectMs));
}

// The analyzer simulator on loopback; the caller sets its marker answers.
inline void startAnalyzer(std::unique_ptr<ScpiSimulator>& sim)
{
    sim = std::make_unique<ScpiSimulator>("ACME,N9020A,MY0001,A.1");
    QVERIFY(sim->start());
}

// Before the first test: the ammeter, the analyzer answering the marker queries (433.92 MHz,
// -12.5 dBm) and the supply `supplyResource` on the VISA layer.
inline void startBench(BoardFixture& fixture, std::unique_ptr<AmmeterSimulator>& ammeter,
                       std::unique_ptr<ScpiSimulator>& analyzer, std::shared_ptr<FakeVisaInstrument>& supply,
                       const QString& supplyResource)
{
    startAmmeter(fixture, ammeter);
    startAnalyzer(analyzer);
    if (QTest::currentTestFailed())
        return;
    analyzer->setAnswer(":CALC:MARK1:X?", "433920000");
    analyzer->setAnswer(":CALC:MARK1:Y?", "-12.5");
    supply = FakeVisaInstrument::create({supplyResource});
    visaRegisterBackend(supply);
}

// After the last test: the device threads end before the simulators they talk to go away.
inline void stopBench(BoardFixture& fixture, std::unique_ptr<AmmeterSimulator>& ammeter,
                      std::unique_ptr<ScpiSimulator>& analyzer, const std::shared_ptr<FakeVisaInstrument>& supply)
{
    SerialManager::instance()->shutdown(3000);
    N9020A::instance()->shutdown(3000);
    Ammeter::instance()->shutdown(3000);
    Voltmeter::instance()->shutdown(3000);
    visaUnregisterBackend(supply);
    ammeter.reset();
    analyzer.reset();
    fixture.board.reset();
}

// Before each test: the analyzer answers at once and is connected (a test may have dropped it).
inline void connectAnalyzer(ScpiSimulator& sim)
{
    sim.setMode(ScpiSimulator::Normal);
    N9020A* analyzer = N9020A::instance();
    if (!analyzer->isConnected())
        QVERIFY(analyzer->manualConnect(sim.host(), sim.port(), kFixtureConnectMs));
}

// Before each test: a main window on the chip `part`, shown, with the board connected; `framesBefore`
// is the board's frame count from then on.
inline void openMainWindow(BoardFixture& fixture, QPointer<MainWindow>& window, const QString& part,
                           int& framesBefore)
{
    window = new MainWindow(part);
    window->show();
    // The new page host drops the board link on the link's own thread, which a loaded machine may
    // not get to for a while.
    SerialManager* link = SerialManager::instance();
    QVERIFY(QTest::qWaitFor([link] { return !link->isConnected(); }, kFixtureConnectMs));
    QVERIFY(fixture.connectBoard());
    framesBefore = fixture.board->frameCount();
}

// After each test: the main window gone, and with it any test window it closes.
inline void closeMainWindow(QPointer<MainWindow>& window)
{
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline S_TestTable row(int cid, int eid, int enable, int data, const QString& text = QString())
{
    return testTableRow(cid, eid, enable, data, text);
}

// Triggers Test > Auto Test > `entry`; false when the menu has no such entry.
inline bool triggerAutoTest(MainWindow* window, const QString& entry)
{
    for (QAction* top : window->menuBar()->actions()) {
        if (top->text() != QLatin1String("Test"))
            continue;
        for (QAction* a : top->menu()->actions())
            if (a->text() == QLatin1String("Auto Test") && a->menu())
                for (QAction* b : a->menu()->actions())
                    if (b->text() == entry) {
                        b->trigger();
                        return true;
                    }
    }
    return false;
}

inline QStringList autoTestEntries(MainWindow* window)
{
    QStringList texts;
    for (QAction* top : window->menuBar()->actions())
        if (top->text() == QLatin1String("Test"))
            for (QAction* a : top->menu()->actions())
                if (a->text() == QLatin1String("Auto Test") && a->menu())
                    for (QAction* b : a->menu()->actions())
                        texts.append(b->text());
    return texts;
}

inline QStringList headerOf(const QStandardItemModel* model)
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts.append(model->headerData(c, Qt::Horizontal).toString());
    return texts;
}

inline QList<QStringList> rowsOf(const QStandardItemModel* model)
{
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        rows.append(cells);
    }
    return rows;
}

// Runs `action` once, from the run's own event loops, at a point fixed by the run's board requests
// rather than by time: the n-th request (counted from construction) the board link takes up, as
// its test hook (SerialManager::requestTaken) tells this thread, queued before that request's finish.
// WhileWaiting: in the event loop that waits for that request's answer, before the answer is
//   taken: as the hook is heard.
// Afterwards: in the first event loop the run enters once it has taken that answer: a timed wait,
//   an instrument query or its next board request.
class OnBoardRequest : public QObject
{
public:
    enum When
    {
        WhileWaiting,
        Afterwards
    };

    OnBoardRequest(int n, When when, std::function<void()> action)
        : n(n), when(when), action(std::move(action))
    {
        connect(SerialManager::instance(), &SerialManager::requestTaken, this, [this] {
            if (++handed != this->n)
                return;
            if (this->when == WhileWaiting)
                run(SerialManager::instance()->isBusy());
            else
                QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        });
    }

    bool done = false;
    // The n-th request still waited for its answer when the action ran.
    bool requestPending = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (handed == n && SerialManager::instance()->isBusy()) {
            // Not yet: look again after the events queued behind this one, the answer among them.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
            return true;
        }
        run(false);
        return true;
    }

private:
    void run(bool pending)
    {
        if (done)
            return;
        done = true;
        requestPending = pending;
        action();
    }

    int n;
    When when;
    std::function<void()> action;
    int handed = 0;
};

// When the board link took up each request, in ms from construction, as heard in this thread.
class RequestClock : public QObject
{
public:
    RequestClock()
    {
        clock.start();
        connect(SerialManager::instance(), &SerialManager::requestTaken, this,
                [this] { handed.append(clock.elapsed()); });
    }

    int count() const { return handed.size(); }
    // From the `from`-th request to the `to`-th (counted from 1).
    qint64 gap(int from, int to) const { return handed.value(to - 1) - handed.value(from - 1); }

private:
    QElapsedTimer clock;
    QVector<qint64> handed;
};

inline QStringList boxTexts(const ScriptedPrompter& prompter);

// Stores the wait row `eid` of chip `cid` (800 ms, checked or not), runs the window `open` gives
// and checks the time from the `from`-th board request to the `to`-th (counted from 1): at least
// the wait when checked, less when not.
template <typename Dialog>
void expectTimedWait(const std::function<Dialog*()>& open, const ScriptedPrompter& prompter, int cid, int eid,
                     bool checked, int from, int to)
{
    constexpr int kWaitMs = 800;
    TestTableStore::save(testTableRow(cid, eid, checked ? 1 : 0, kWaitMs));
    Dialog* dialog = open();
    QVERIFY(dialog);
    RequestClock clock;
    dialog->startButton()->click();
    QCOMPARE(boxTexts(prompter), QStringList());
    QVERIFY(clock.count() >= to);
    const qint64 gap = clock.gap(from, to);
    if (checked)
        QVERIFY2(gap >= kWaitMs, qPrintable(QString::number(gap)));
    else
        QVERIFY2(gap < kWaitMs, qPrintable(QString::number(gap)));
}

inline QStringList boxTexts(const ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const ScriptedPrompter::BoxAsk& ask : prompter.boxAsks)
        texts.append(ask.title + QStringLiteral(": ") + ask.text);
    return texts;
}

// Exports through the window's Export slot into `path`, answering the save question through the
// installed scripted prompter and closing the progress window once the export has finished.
template <typename Dialog> void exportTo(Dialog* dialog, const QString& path)
{
    auto* prompter = dynamic_cast<ScriptedPrompter*>(UiPrompter::instance());
    QVERIFY(prompter);
    prompter->fileAnswers.append(path);
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* progress = qobject_cast<ExportExcelDialog*>(QApplication::activeModalWidget())) {
            const QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
            if (std::all_of(buttons.cbegin(), buttons.cend(), [](QPushButton* b) { return b->isEnabled(); }))
                progress->close();
        }
    });
    answer.start();
    dialog->onClickedExportBtn();
}

// The same, returning the sheet's cells as the oracle reads them.
template <typename Dialog> QJsonObject exportAndRead(Dialog* dialog, const QString& path, QString* error)
{
    exportTo(dialog, path);
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(path, error), QStringLiteral("Sheet1"));
    return sheet.value(QStringLiteral("cells")).toObject();
}

// The sheet's rows from A1 on, as texts, `columns` wide, until the first empty row.
inline QList<QStringList> sheetRows(const QJsonObject& cells, int columns)
{
    QList<QStringList> rows;
    for (int r = 1;; ++r) {
        QStringList texts;
        bool any = false;
        for (int c = 0; c < columns; ++c) {
            const QString ref = QString(QChar('A' + c)) + QString::number(r);
            any = any || cells.contains(ref);
            texts.append(cells.value(ref).toObject().value(QStringLiteral("v")).toVariant().toString());
        }
        if (!any)
            return rows;
        rows.append(texts);
    }
}

// Answers the settings window a test window opens modally next: once a `Form` is up, its item
// `eid` gets `text` and its button `button` is clicked.
template <class Form> void answerSettingsForm(QTimer& timer, int eid, const QString& text, const QString& button)
{
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timer, eid, text, button] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form)
            return;
        timer.stop();
        form->items().value(eid)->setText(text);
        for (QPushButton* b : form->template findChildren<QPushButton*>())
            if (b->text() == button)
                b->click();
    });
    timer.start();
}

} // namespace benchtest
