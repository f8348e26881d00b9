// The supply-voltage test opened from the Test menu of a main window on a fixture chip, against the
// board simulator on a pseudo-terminal, the fake VISA power supply, the analyzer simulator on
// loopback and the ammeter simulator: the frames the board receives and the supply commands per
// voltage, the result table, the charts and the workbook export as openpyxl reads it; the runs that
// are refused before their first point and those that end on the way with the rows measured so far.
#undef QT_NO_FOREACH // the plot library's header uses the keyword

#include "ammeter.h"
#include "benchwindowtest.h"
#include "ammetersimulator.h"
#include "boardfixture.h"
#include "configmanager.h"
#include "edititem.h"
#include "exportexceldialog.h"
#include "fakevisainstrument.h"
#include "findpushbutton.h"
#include "linechart.h"
#include "mainwindow.h"
#include "n9020a.h"
#include "progressbutton.h"
#include "scpisimulator.h"
#include "scriptedprompter.h"
#include "serialmanager.h"
#include "testtablestore.h"
#include "voltagesweep.h"
#include "voltmeter.h"
#include "voltmeterconfigdialog.h"
#include "voltmetertestdialog.h"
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
#include <qcustomplot.h>

#include <functional>
#include <memory>

using namespace benchtest;

namespace {

constexpr int kCid = 101;
const QString kSupply = QStringLiteral("USB0::0x1234::0x5678::SN000001::INSTR");

S_TestTable testRow(int eid, int enable, int data, const QString& text = QString())
{
    return row(kCid, eid, enable, data, text);
}

// Sweep 2.0 to 2.2 by 0.1 on CH2; IDLE on, two beeps, every delay off, Tx Carrier, frequency in
// MHz, power in dBm, current in mA; the page configuration step as given (0 off, 1 once, 2 every).
void seedSettings(int configMode)
{
    const QVector<S_TestTable> rows{
        testRow(0xFD00, 1, 330, "3.3"), testRow(0xFD01, 1, 10, "0.1"),
        testRow(0xFD02, 1, 200, "2.0"), testRow(0xFD03, 1, 220, "2.2"),
        testRow(0xFDF0, 1, 0, "IDLE"),  testRow(0xFDF1, 0, 1000, "ms"),
        testRow(0xFDF2, 49, 1, "CH2"),  testRow(0xFDF3, 1, 2),
        testRow(0xFDF4, 0, 500, "ms"),  testRow(0xFDF5, configMode != 0, configMode == 2 ? 1 : 0),
        testRow(0xFDF6, 0, 100, "ms"),  testRow(0xFDF7, 49, 0),
        testRow(0xFDF8, 0, 100, "ms"),  testRow(0xFDF9, 1, 2, "MHz"),
        testRow(0xFDFA, 1, 0, "dBm"),   testRow(0xFDFB, 1, 1, "mA")};
    for (const S_TestTable& r : rows)
        TestTableStore::save(r);
}

QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

const QStringList kHeader{"Voltage(V)", "Freq(MHz)", "Power(dBm)", "I(mA)"};

QStringList pointRow(const QString& volts)
{
    return {volts, "433.92", "-12.5", "12.3"};
}

// What the supply receives at one voltage: the voltage, the output on, two beeps.
QStringList supplyCommands(const QString& volts)
{
    return {":SOUR2:VOLT " + volts, ":OUTP CH2,ON", ":SYSTem:BEEPer:IMMediate", ":SYSTem:BEEPer:IMMediate"};
}

// IDLE, then Tx Carrier: one point as the board receives it.
const QStringList kPointFrames{"2|c:04", "2|c:0a"};

QString rangeText(const LineChart* chart, bool yAxis)
{
    const QCPRange r = yAxis ? chart->plotWidget()->yAxis->range() : chart->plotWidget()->xAxis->range();
    return QString::number(r.lower, 'f', 3) + QLatin1Char(',') + QString::number(r.upper, 'f', 3);
}

} // namespace

class TstVoltmeterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sweepSteps_data();
    void sweepSteps();
    void menuOpensOneWindow();
    void sweepFramesCommandsTableChartsAndExport();
    void stepChain_data();
    void stepChain();
    void refusedBeforeTheFirstPoint_data();
    void refusedBeforeTheFirstPoint();
    void endsOnTheWayKeepingRows_data();
    void endsOnTheWayKeepingRows();
    void pageHostClosedMidRun();
    void configRebuildsTheVoltageRow();
    void pageHostClosedWhileSettingsOpen();
    void timedWaitHonoured_data();
    void timedWaitHonoured();

private:
    VoltmeterTestDialog* openFromMenu();

    BoardFixture fixture;
    std::unique_ptr<AmmeterSimulator> ammeterSim;
    std::unique_ptr<ScpiSimulator> analyzerSim;
    std::shared_ptr<FakeVisaInstrument> supply;
    std::unique_ptr<ScriptedPrompter> prompter;
    QPointer<MainWindow> window;
    int framesBefore = 0;
};

void TstVoltmeterTest::initTestCase()
{
    initZavixResources();
    QVERIFY(fixture.start());
    prepareBenchFolder(fixture);
    startBench(fixture, ammeterSim, analyzerSim, supply, kSupply);
}

void TstVoltmeterTest::cleanupTestCase()
{
    stopBench(fixture, ammeterSim, analyzerSim, supply);
}

void TstVoltmeterTest::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    seedSettings(0);
    fixture.board->clearReplyCodes();
    fixture.board->clearQueuedAnswers();
    fixture.board->setSilentFrom(-1);
    connectAnalyzer(*analyzerSim);
    supply->setFailWrites(false);
    if (!Voltmeter::instance()->isConnected())
        QVERIFY(Voltmeter::instance()->manualConnect(kSupply, kFixtureConnectMs));
    supply->clearLog();
    openMainWindow(fixture, window, QStringLiteral("ZX101"), framesBefore);
}

void TstVoltmeterTest::cleanup()
{
    closeMainWindow(window);
    prompter.reset();
}

VoltmeterTestDialog* TstVoltmeterTest::openFromMenu()
{
    if (!triggerAutoTest(window, QStringLiteral("Voltmeter Test")))
        return nullptr;
    return window->openVoltmeterTestDialog();
}

void TstVoltmeterTest::sweepSteps_data()
{
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("step");
    QTest::addColumn<float>("max");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<qulonglong>("points");
    QTest::addColumn<float>("last");
    QTest::newRow("defaults") << 2.0f << 0.1f << 3.6f << true << qulonglong(17) << 3.6f;
    QTest::newRow("Min equal to Max") << 3.3f << 0.1f << 3.3f << true << qulonglong(1) << 3.3f;
    QTest::newRow("step past Max") << 1.0f << 0.25f << 1.6f << true << qulonglong(3) << 1.5f;
    QTest::newRow("Min above Max") << 3.0f << 0.1f << 2.0f << true << qulonglong(0) << 3.0f;
    QTest::newRow("step 0") << 2.0f << 0.0f << 3.6f << false << qulonglong(0) << 2.0f;
    // 100000.01 is 100000 again in six digits: the sweep would stand still.
    QTest::newRow("step lost in six digits")
        << 100000.0f << 0.01f << 100001.0f << false << qulonglong(1) << 100000.0f;
}

void TstVoltmeterTest::sweepSteps()
{
    QFETCH(float, min);
    QFETCH(float, step);
    QFETCH(float, max);
    QFETCH(bool, ends);
    QFETCH(qulonglong, points);
    QFETCH(float, last);
    quint64 count = 99;
    QCOMPARE(VoltageSweep::count(min, step, max, count), ends);
    QCOMPARE(count, quint64(points));
    float v = min;
    for (quint64 i = 1; i < points; ++i)
        v = VoltageSweep::next(v, step);
    QCOMPARE(v, last);
}

void TstVoltmeterTest::menuOpensOneWindow()
{
    QPointer<VoltmeterTestDialog> first = openFromMenu();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Voltmeter Test"));
    QCOMPARE(first->sizeHint(), QSize(768, 400));
    QCOMPARE(tabTexts(first->tabWidget()), QStringList{"Voltmeter Test"});
    QCOMPARE(tabTexts(first->resultTabs()), QStringList{"Result(Table)"});
    QStringList row;
    for (EditItem* item : first->voltageItems())
        row.append(item->name() + QLatin1Char('=') + item->text() + item->unit());
    QCOMPARE(row, (QStringList{"Voltmeter(CH2)=3.3V", "Step=0.1V", "Min=2V", "Max=2.2V"}));
    QCOMPARE(openFromMenu(), first.data());
    first->close();
    QVERIFY(!window->openVoltmeterTestDialog());
    QTRY_VERIFY(first.isNull());
    QVERIFY(openFromMenu());
}

void TstVoltmeterTest::sweepFramesCommandsTableChartsAndExport()
{
    VoltmeterTestDialog* dialog = openFromMenu();
    QVERIFY(dialog);
    dialog->startButton()->click();
    QVERIFY(!dialog->isRunning());
    QCOMPARE(boxTexts(*prompter), QStringList());

    QCOMPARE(framesSince(*fixture.board, framesBefore), kPointFrames + kPointFrames + kPointFrames);
    QCOMPARE(supply->commands(), supplyCommands("2.000") + supplyCommands("2.100") + supplyCommands("2.200"));
    const QList<QStringList> expected{pointRow("2"), pointRow("2.1"), pointRow("2.2")};
    QCOMPARE(headerOf(dialog->resultModel()), kHeader);
    QCOMPARE(rowsOf(dialog->resultModel()), expected);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(dialog->startButton()->progress(), 100);
    QVERIFY(dialog->tabWidget()->isEnabled());
    QCOMPARE(tabTexts(dialog->resultTabs()),
             (QStringList{"Result(Table)", "Result(Freq)", "Result(Power)", "Result(Current)"}));

    // Each chart: one point per voltage, x over [Min, Max], y around its first value.
    struct ChartCase
    {
        LineChart* chart;
        QString y;
    };
    const ChartCase charts[] = {{dialog->frequencyChart(), "428.920,438.920"},
                                {dialog->powerChart(), "-14.500,-10.500"},
                                {dialog->currentChart(), "10.300,14.300"}};
    for (const ChartCase& c : charts) {
        QCOMPARE(c.chart->plotWidget()->graph(0)->dataCount(), 3);
        QCOMPARE(rangeText(c.chart, false), QStringLiteral("2.000,2.200"));
        QCOMPARE(rangeText(c.chart, true), c.y);
        QCOMPARE(c.chart->plotWidget()->xAxis->label(), QStringLiteral("Voltage(V)"));
    }
    QCOMPARE(dialog->powerChart()->plotWidget()->yAxis->label(), QStringLiteral("Power(dBm)"));

    // The voltage item shows the last voltage; its stored row keeps the value saved at the start.
    QCOMPARE(dialog->voltageItems().value(0xFD00)->text(), QStringLiteral("2.2"));
    S_TestTable stored;
    QVERIFY(TestTableStore::find(kCid, 0xFD00, stored));
    QCOMPARE(stored.data, 330);

    QString error;
    const QJsonObject cells = exportAndRead(dialog, fixture.folder.filePath(QStringLiteral("voltage.xlsx")), &error);
    QVERIFY2(!cells.isEmpty(), qPrintable(error));
    QCOMPARE(sheetRows(cells, kHeader.size()), QList<QStringList>{kHeader} + expected);
    QVERIFY(!cells.contains(QStringLiteral("E1")));
}

void TstVoltmeterTest::stepChain_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<bool>("beeps");
    QTest::addColumn<bool>("rx");
    QTest::addColumn<int>("setFrames");
    QTest::newRow("no page configuration") << 0 << true << true << false << 0;
    QTest::newRow("Start Once Set") << 1 << true << true << false << 1;
    QTest::newRow("Start Everyone Set") << 2 << true << true << false << 3;
    QTest::newRow("Rx, no IDLE, no beeps") << 0 << false << false << true << 0;
    QTest::newRow("Rx, Start Everyone Set") << 2 << true << false << true << 3;
}

void TstVoltmeterTest::stepChain()
{
    QFETCH(int, mode);
    QFETCH(bool, idle);
    QFETCH(bool, beeps);
    QFETCH(bool, rx);
    QFETCH(int, setFrames);
    seedSettings(mode);
    TestTableStore::save(testRow(0xFDF0, idle ? 1 : 0, 0, "IDLE"));
    TestTableStore::save(testRow(0xFDF3, beeps ? 1 : 0, 2));
    TestTableStore::save(testRow(0xFDF7, 49, rx ? 1 : 0, rx ? "Rx" : "Tx Carrier"));
    VoltmeterTestDialog* dialog = openFromMenu();
    QSignalSpy asked(dialog, &VoltmeterTestDialog::setBtnClicked);
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), QStringList());
    QCOMPARE(dialog->resultModel()->rowCount(), 3);
    QCOMPARE(asked.count(), setFrames);
    // A page Set carries the operation item (oid 9, value 2) after its items; it comes after IDLE
    // and before the work mode.
    QStringList expected;
    for (int point = 0; point < 3; ++point) {
        if (idle)
            expected.append(QStringLiteral("2|c:04"));
        if (mode == 2 || (mode == 1 && point == 0))
            expected.append(QStringLiteral("Set"));
        expected.append(rx ? QStringLiteral("2|c:0d") : QStringLiteral("2|c:0a"));
    }
    QStringList frames = framesSince(*fixture.board, framesBefore);
    for (QString& frame : frames)
        if (frame.contains(QLatin1String(" 9:02")))
            frame = QStringLiteral("Set");
    QCOMPARE(frames, expected);
    QStringList commands;
    for (const char* volts : {"2.000", "2.100", "2.200"})
        commands += beeps ? supplyCommands(volts) : supplyCommands(volts).mid(0, 2);
    QCOMPARE(supply->commands(), commands);
}

void TstVoltmeterTest::refusedBeforeTheFirstPoint_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("resultTabs");
    const QStringList all{"Result(Table)", "Result(Freq)", "Result(Power)", "Result(Current)"};
    QTest::newRow("Min above Max") << "min"
                                   << QStringList{"Tips: min must be less than max, please try again later!"}
                                   << kHeader << all;
    QTest::newRow("Step 0.00") << "step"
                               << QStringList{"Tips: Step must be greater than 0, please try again later!"}
                               << kHeader << all;
    QTest::newRow("supply missing") << "supply"
                                    << QStringList{"Tips: Voltmeter is not connect, please try again later!"}
                                    << kHeader << all;
    QTest::newRow("analyzer missing")
        << "analyzer" << QStringList{"Tips: N9020A is not connect, please try again later!"} << kHeader
        << all;
    QTest::newRow("board link missing with the page configuration")
        << "serial" << QStringList{"Tips: Serial is not connect, please try again later!"} << kHeader << all;
    // With only the current measured, the analyzer is not needed.
    QTest::newRow("only current, analyzer missing")
        << "current" << QStringList() << QStringList{"Voltage(V)", "I(mA)"}
        << QStringList{"Result(Table)", "Result(Current)"};
}

void TstVoltmeterTest::refusedBeforeTheFirstPoint()
{
    QFETCH(QString, what);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, header);
    QFETCH(QStringList, resultTabs);
    if (what == QLatin1String("supply")) {
        Voltmeter::instance()->manualConnect(kSupply, 1000); // the same entry disconnects
        QTRY_VERIFY(!Voltmeter::instance()->isConnected());
    }
    if (what == QLatin1String("analyzer") || what == QLatin1String("current")) {
        N9020A::instance()->manualConnect(analyzerSim->host(), analyzerSim->port(), 1000);
        QTRY_VERIFY(!N9020A::instance()->isConnected());
    }
    if (what == QLatin1String("serial")) {
        seedSettings(1);
        SerialManager::instance()->disconnectPort();
        QTRY_VERIFY(!SerialManager::instance()->isConnected());
    }
    if (what == QLatin1String("current")) {
        TestTableStore::save(testRow(0xFDF9, 0, 2, "MHz"));
        TestTableStore::save(testRow(0xFDFA, 0, 0, "dBm"));
    }
    VoltmeterTestDialog* dialog = openFromMenu();
    if (what == QLatin1String("min"))
        dialog->voltageItems().value(0xFD02)->setText(QStringLiteral("2.30"));
    if (what == QLatin1String("step"))
        dialog->voltageItems().value(0xFD01)->setText(QStringLiteral("0.00"));
    dialog->startButton()->click();
    QCOMPARE(boxTexts(*prompter), messages);
    QCOMPARE(headerOf(dialog->resultModel()), header);
    QCOMPARE(tabTexts(dialog->resultTabs()), resultTabs);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QVERIFY(dialog->tabWidget()->isEnabled());
    if (what == QLatin1String("current")) {
        QCOMPARE(rowsOf(dialog->resultModel()),
                 (QList<QStringList>{{"2", "12.3"}, {"2.1", "12.3"}, {"2.2", "12.3"}}));
        return;
    }
    QCOMPARE(framesSince(*fixture.board, framesBefore), QStringList());
    QCOMPARE(supply->commands(), QStringList());
    QCOMPARE(dialog->resultModel()->rowCount(), 0);
}

void TstVoltmeterTest::endsOnTheWayKeepingRows_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("progress");
    QTest::newRow("board refuses Tx Carrier")
        << "refuse" << QStringList{"Tips: Set Mode(Tx Carrier) Data is failed"} << 1 << 33;
    QTest::newRow("board silent") << "silent" << QStringList{"Tips: Set Mode(IDLE) Data is failed"} << 1
                                  << 33;
    QTest::newRow("supply fails")
        << "supply" << QStringList{"Tips: Set Voltmeter Voltage is failed, please try again later!"} << 1
        << 33;
    QTest::newRow("analyzer silent")
        << "analyzer" << QStringList{"Tips: Read N9020A frequency is failed, please try again later!"} << 1
        << 33;
    // Stop during the second point: that point is still measured, then the run returns.
    QTest::newRow("Stop") << "stop" << QStringList() << 2 << 0;
}

void TstVoltmeterTest::endsOnTheWayKeepingRows()
{
    QFETCH(QString, what);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);
    QFETCH(int, progress);
    VoltmeterTestDialog* dialog = openFromMenu();
    BoardSimulator* board = fixture.board.get();
    FakeVisaInstrument* fake = supply.get();
    ScpiSimulator* analyzer = analyzerSim.get();
    // Each change is made at an event of the run: the first row arriving (after the first point's
    // readings, before the second point's supply command), a request the board counts, or the
    // second point's IDLE request handed to the link.
    bool acted = false;
    std::unique_ptr<OnBoardRequest> stop;
    if (what == QLatin1String("refuse")) {
        // The fourth work mode (the second point's Tx Carrier) is refused.
        for (int reply : {0, 0, 0, 1})
            board->queueAnswer(0x000C, reply);
        acted = true;
    } else if (what == QLatin1String("silent")) {
        // From the second point's IDLE on.
        board->setSilentFrom(framesBefore + 2);
        acted = true;
    } else if (what == QLatin1String("supply")) {
        connect(dialog->resultModel(), &QStandardItemModel::rowsInserted, this, [fake, &acted] {
            fake->setFailWrites(true);
            acted = true;
        });
    } else if (what == QLatin1String("analyzer")) {
        connect(dialog->resultModel(), &QStandardItemModel::rowsInserted, this, [analyzer, &acted] {
            analyzer->setMode(ScpiSimulator::Silent);
            acted = true;
        });
    } else {
        stop = std::make_unique<OnBoardRequest>(3, OnBoardRequest::WhileWaiting,
                                                           [dialog] { dialog->startButton()->click(); });
    }
    dialog->startButton()->click();
    QVERIFY(!dialog->isRunning());
    if (stop) {
        QVERIFY(stop->done);
        QVERIFY(stop->requestPending);
    } else {
        QVERIFY(acted);
    }
    QCOMPARE(boxTexts(*prompter), messages);
    const QList<QStringList> expected = QList<QStringList>{pointRow("2"), pointRow("2.1")}.mid(0, rows);
    QCOMPARE(rowsOf(dialog->resultModel()), expected);
    QCOMPARE(dialog->startButton()->progress(), progress);
    QCOMPARE(dialog->startButton()->text(), QStringLiteral("Start"));
    QVERIFY(dialog->tabWidget()->isEnabled());
    // The rows measured so far go to the export.
    QCOMPARE(dialog->resultRows(), QList<QStringList>{kHeader} + expected);
    if (what == QLatin1String("stop"))
        QCOMPARE(framesSince(*fixture.board, framesBefore), kPointFrames + kPointFrames);
    if (what == QLatin1String("supply")) {
        // No output and no work mode after the failed voltage.
        QCOMPARE(supply->commands(), supplyCommands("2.000") + QStringList{":SOUR2:VOLT 2.100"});
        QCOMPARE(framesSince(*fixture.board, framesBefore), kPointFrames + QStringList{"2|c:04"});
    }
}

void TstVoltmeterTest::pageHostClosedMidRun()
{
    // A wait after IDLE, in which the page host goes away.
    TestTableStore::save(testRow(0xFDF1, 1, 50, "ms"));
    QPointer<VoltmeterTestDialog> dialog = openFromMenu();
    const int before = framesBefore;
    QPointer<MainWindow> w = window;
    OnBoardRequest closeHost(1, OnBoardRequest::Afterwards, [w] { delete w.data(); });
    dialog->startButton()->click();
    QVERIFY(closeHost.done);
    QVERIFY(!closeHost.requestPending);
    QVERIFY(!w);
    // The run ended within its first point, measured nothing more and the window closed itself.
    QCOMPARE(fixture.board->frameCount(), before + 1);
    QCOMPARE(supply->commands(), QStringList());
    QCOMPARE(boxTexts(*prompter), QStringList());
    QTRY_VERIFY(dialog.isNull());
}

void TstVoltmeterTest::configRebuildsTheVoltageRow()
{
    VoltmeterTestDialog* dialog = openFromMenu();
    // Typed with two decimals: stored as hundredths when the run starts.
    dialog->voltageItems().value(0xFD02)->setText(QStringLiteral("2.10"));
    dialog->voltageItems().value(0xFD03)->setText(QStringLiteral("2.10"));
    dialog->startButton()->click();
    QCOMPARE(rowsOf(dialog->resultModel()), QList<QStringList>{pointRow("2.1")});
    QCOMPARE(dialog->startButton()->progress(), 100);
    S_TestTable min;
    QVERIFY(TestTableStore::find(kCid, 0xFD02, min));
    QCOMPARE(min.data, 210);
    QCOMPARE(min.dataString, QStringLiteral("2.10"));

    // A step typed but not stored is replaced when the row is rebuilt; the label shows the channel
    // chosen in the settings.
    dialog->voltageItems().value(0xFD01)->setText(QStringLiteral("0.50"));
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [] {
        auto* config = qobject_cast<VoltmeterConfigDialog*>(QApplication::activeModalWidget());
        if (!config)
            return;
        config->items().value(0xFDF2)->setCurrentIndex(2);
        findPushButton(config, QStringLiteral("Save"))->click();
    });
    answer.start();
    findPushButton(dialog, QStringLiteral("Config"))->click();
    answer.stop();
    QStringList row;
    for (EditItem* item : dialog->voltageItems())
        row.append(item->name() + QLatin1Char('=') + item->text());
    // The voltage item comes back from the row stored when the run started, not the last voltage.
    QCOMPARE(row, (QStringList{"Voltmeter(CH3)=3.3", "Step=0.1", "Min=2.1", "Max=2.1"}));
    S_TestTable channel;
    QVERIFY(TestTableStore::find(kCid, 0xFDF2, channel));
    QCOMPARE(channel.data, 2);
    QCOMPARE(channel.dataString, QStringLiteral("CH3"));
}

void TstVoltmeterTest::pageHostClosedWhileSettingsOpen()
{
    QPointer<VoltmeterTestDialog> dialog = openFromMenu();
    QPointer<MainWindow> w = window;
    bool settingsOpen = false;
    QTimer::singleShot(0, this, [w, &settingsOpen] {
        settingsOpen = qobject_cast<VoltmeterConfigDialog*>(QApplication::activeModalWidget()) != nullptr;
        delete w.data();
    });
    findPushButton(dialog.data(), QStringLiteral("Config"))->click();
    // The settings window was answered Rejected, nothing was rebuilt, and the window went afterwards.
    QVERIFY(settingsOpen);
    QVERIFY(!w);
    QVERIFY(dialog);
    QCOMPARE(dialog->voltageItems().size(), 4);
    QTRY_VERIFY(dialog.isNull());
}

void TstVoltmeterTest::timedWaitHonoured_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("checked: waits its time") << true;
    QTest::newRow("unchecked: skipped") << false;
}

// The wait after Tx Carrier (before the next point's IDLE): waits its time when checked, is skipped when not.
void TstVoltmeterTest::timedWaitHonoured()
{
    QFETCH(bool, checked);
    expectTimedWait<VoltmeterTestDialog>([this] { return openFromMenu(); }, *prompter, kCid, 0xFDF8, checked,
                                         2, 3);
}

QTEST_MAIN(TstVoltmeterTest)
#include "tst_voltmetertest.moc"
