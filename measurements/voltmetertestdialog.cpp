/*
 * Runs the supply-voltage sweep. The dialog keeps four voltage items (the current Voltage, Step,
 * Min and Max), stored in testTable as hundredths, and a tab widget that holds the result table
 * and a LineChart for each enabled quantity. runTest saves those items, reloads the chip's
 * settings, checks the sweep and the devices, and rebuilds the tabs and the header. It then calls
 * measurePoint once per voltage, advancing the Voltage item with VoltageSweep::next so the item
 * shows the point being measured. The config button opens VoltmeterConfigDialog and rebuilds the
 * voltage tab once that window is accepted.
 */
#include "voltmetertestdialog.h"

#include "busyscope.h"
#include "edititem.h"
#include "linechart.h"
#include "progressbutton.h"
#include "rulestepping.h"
#include "taviprotocol.h"
#include "testtablestore.h"
#include "voltagesweep.h"
#include "voltmeter.h"
#include "voltmeterconfigdialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTwoRows = 2;
// The voltage tab comes first, and it is the tab replaced after the settings window is accepted.
constexpr int kVoltageTab = 0;

// The unit rows of frequency, power and current, in the order used to index the charts arrays,
// firstValue and kChartTabs.
constexpr std::array<int, 3> kQuantityRows{VoltmeterConfigDialog::FrequencyUnit,
                                           VoltmeterConfigDialog::PowerUnit,
                                           VoltmeterConfigDialog::CurrentUnit};
// The chart tab of each measured quantity.
const char* const kChartTabs[] = {QT_TRANSLATE_NOOP("VoltmeterTestDialog", "Result(Freq)"),
                                  QT_TRANSLATE_NOOP("VoltmeterTestDialog", "Result(Power)"),
                                  QT_TRANSLATE_NOOP("VoltmeterTestDialog", "Result(Current)")};

} // namespace

VoltmeterTestDialog::VoltmeterTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments,
                                         QWidget* parent)
    : BenchTestDialog(chip, instruments, parent)
{
    createFrame(tr("Voltmeter Test"), [this] { return createVoltageArea(); });
    // The voltage row's label reads the stored channel: the defaults must exist first.
    TestConfigDialog::loadDefaults(chip.cid, VoltmeterConfigDialog::voltmeterPolicy());
    insertPage(kVoltageTab, createVoltageTab(), tr("Voltmeter Test"));

    connect(configBtn, &QPushButton::clicked, this, &VoltmeterTestDialog::onClickedConfigBtn);
}

VoltmeterTestDialog::~VoltmeterTestDialog() = default;

QWidget* VoltmeterTestDialog::createVoltageArea()
{
    QWidget* area = createResultArea();
    // The table shares a tab widget with the charts.
    resultTabWidget = new QTabWidget(area);
    // The layout hands back the table's old item, which is ours to free.
    delete area->layout()->replaceWidget(resultView, resultTabWidget, Qt::FindChildrenRecursively);
    resultTabWidget->addTab(resultView, tr("Result(Table)"));
    freqChart = new LineChart(area);
    powChart = new LineChart(area);
    currChart = new LineChart(area);
    // The charts stay hidden until runTest adds the enabled ones as tabs.
    freqChart->hide();
    powChart->hide();
    currChart->hide();
    return area;
}

EditItem* VoltmeterTestDialog::createVoltageItem(int eid, const QString& name, const QString& defaultText,
                                                 int base, const QString& unit)
{
    S_TestTable stored;
    const bool found = TestTableStore::find(chip.cid, eid, stored);
    auto* item = new EditItem(eid, name, unit, kTwoRows, this);
    item->setBase(base);
    item->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]+(\\.[0-9]{2})?$")), item));
    // The default text stays in place when the chip has no stored row for this Eid.
    item->setText(defaultText);
    if (found) {
        // Stored values are hundredths: a stored 330 in base 10 is shown as valueCell(3.3). Every
        // item built here passes base 10.
        if (base == 16)
            item->setText(hexText(stored.data));
        else
            item->setText(valueCell(float(stored.data) / 100.0f));
    }
    // The map is keyed by Eid; runTest and saveVoltageRow reach the four values only through it.
    items.insert(eid, item);
    return item;
}

QWidget* VoltmeterTestDialog::createVoltageRow()
{
    QString name = tr("Voltmeter");
    S_TestTable channel;
    // With the default channel row the label reads Voltmeter(CH1); with no stored row the name
    // stays bare.
    if (TestTableStore::find(chip.cid, VoltmeterConfigDialog::SupplyChannel, channel))
        name += QStringLiteral("(") + channel.dataString + QStringLiteral(")");
    // The map is cleared so that it holds only the items of the row being built.
    items.clear();
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    const QString volts = QStringLiteral("V");
    grid->addWidget(createVoltageItem(Voltage, name, QStringLiteral("3.3"), 10, volts), 0, 0);
    grid->addWidget(createVoltageItem(Step, tr("Step"), QStringLiteral("0.1"), 10, volts), 0, 1);
    grid->addWidget(createVoltageItem(Min, tr("Min"), QStringLiteral("2.0"), 10, volts), 0, 2);
    grid->addWidget(createVoltageItem(Max, tr("Max"), QStringLiteral("3.6"), 10, volts), 0, 3);
    return box;
}

QWidget* VoltmeterTestDialog::createVoltageTab()
{
    QGroupBox* box = createBorderlessBox(QStringLiteral("PowerTestGroup"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(createVoltageRow());
    return box;
}

void VoltmeterTestDialog::saveVoltageRow()
{
    for (EditItem* item : qAsConst(items))
        storeCell(item, int(std::lround(double(item->toFloat()) * 100.0))); // hundredths
}

void VoltmeterTestDialog::onClickedConfigBtn()
{
    BusyScope busy(this);
    VoltmeterConfigDialog dialog(chip, this);
    // When the modal loop returns with an abort pending, the tab is not rebuilt.
    if (dialog.exec() != QDialog::Accepted || mustAbort())
        return;
    // Rebuilding the tab re-reads the stored channel for the label and the stored voltages for the
    // items.
    replaceTab(kVoltageTab, tr("Voltmeter Test"), [this] { return createVoltageTab(); });
}

void VoltmeterTestDialog::requestPageConfig()
{
    // The page configuration is requested only through this signal, always with index 0.
    emit setBtnClicked(0);
}

// The sign is dropped first. For example, 0.5 gets a margin of 0.1, 3.3 gets 1, 15 gets 2 and -25
// gets 5.
float VoltmeterTestDialog::yMargin(float y)
{
    const float a = std::fabs(y);
    if (a < 1.0f)
        return 0.1f;
    if (a < 10.0f)
        return 1.0f;
    if (a < 20.0f)
        return 2.0f;
    return 5.0f;
}

void VoltmeterTestDialog::setChartYRange(LineChart* chart, float y)
{
    const float b = yMargin(y);
    chart->setYRange(double(y - b), double(y + b));
}

void VoltmeterTestDialog::runTest()
{
    // The typed voltages are stored first, so loadAll returns them together with the rest of the
    // chain.
    saveVoltageRow();
    settings = TestTableStore::loadAll(chip.cid);
    const float min = items.value(Min)->toFloat();
    const float max = items.value(Max)->toFloat();
    const float step = items.value(Step)->toFloat();
    // The sweep reads each point back from this item, so the item starts at Min.
    items.value(Voltage)->setText(valueCell(min));

    bool startable = true;
    quint64 count = 0;
    // Checked here with its own message, because VoltageSweep::count accepts Min above Max and
    // counts 0 points.
    if (min > max) {
        warn(tr("min must be less than max, please try again later!"));
        startable = false;
    } else if (!VoltageSweep::count(min, step, max, count)) {
        // count fails both for a step of 0 or below and for a step lost in rounding, so the step's
        // sign picks the message.
        warn(step > 0 ? tr("Step is too small, please try again later!")
                      : tr("Step must be greater than 0, please try again later!"));
        startable = false;
    }

    QStringList header{QStringLiteral("Voltage(V)")};
    if (startable)
        startable = checkDevice(instruments.supply, tr("Voltmeter is not connect, please try again later!"));

    // Remembered so that the same tab index is shown again after the tabs are rebuilt.
    const int shownTab = resultTabWidget->currentIndex();
    // Every tab is removed and the table added back, so the charts of quantities disabled since
    // the last run disappear.
    while (resultTabWidget->count() > 0)
        resultTabWidget->removeTab(0);
    resultTabWidget->addTab(resultView, tr("Result(Table)"));
    LineChart* charts[] = {freqChart, powChart, currChart};
    for (int q = 0; q < QuantityCount; ++q) {
        const S_TestTable unit = settings.value(kQuantityRows[q]);
        // A quantity whose unit row is disabled gets no chart tab.
        if (unit.enable == 0)
            continue;
        LineChart* chart = charts[q];
        chart->clear();
        chart->setXLabel(QStringLiteral("Voltage(V)"));
        // The x axis spans the whole sweep from Min to Max.
        chart->setXRange(double(min), double(max));
        chart->setYLabel(quantityColumn(Quantity(q), unit));
        resultTabWidget->addTab(chart, tr(kChartTabs[q]));
    }
    startable = addQuantityColumns(settings, kQuantityRows, header, startable);
    resultTabWidget->setCurrentIndex(shownTab);
    setResultHeader(header);

    const S_TestTable config = settings.value(VoltmeterConfigDialog::ChipConfig);
    // Mode 0 skips the page configuration, mode 1 applies it at the first point only, and mode 2
    // applies it at every point.
    configMode = config.enable == 0 ? 0 : (config.data == 0 ? 1 : 2);
    if (configMode != 0 && startable)
        startable = checkDevice(instruments.board, tr("Serial is not connect, please try again later!"));
    // After a failed check or a stopped run, the tabs and header are rebuilt but nothing is
    // measured.
    if (!startable || !running)
        return;

    // Each chart takes its y range from its first value in this run.
    for (bool& first : firstValue)
        first = true;
    quint64 done = 0;
    // Each point is measured before the next voltage is computed, with the same rounding that
    // VoltageSweep::count used, so done reaches count at the last point. For example, Min 2.0,
    // Step 0.1 and Max 3.6 give 17 points, and 3.6 itself is measured.
    forever
    {
        const float volts = items.value(Voltage)->toFloat();
        if (volts > max)
            return;
        if (!measurePoint(volts))
            return;
        ++done;
        showProgress(RuleStepping::progress(done, count));
        const float following = VoltageSweep::next(volts, step);
        if (following > max)
            return;
        items.value(Voltage)->setText(valueCell(following));
        if (!running || mustAbort())
            return;
    }
}

bool VoltmeterTestDialog::measurePoint(float volts)
{
    // Each point starts with the IDLE request; a false result ends the run.
    if (!enterIdle(settings.value(VoltmeterConfigDialog::IdleMode)))
        return false;
    waitIfChecked(settings.value(VoltmeterConfigDialog::IdleDelay));
    if (mustAbort())
        return false;

    Voltmeter* supply = Voltmeter::instance();
    // Stored channel choices start at 0 and supply channels at 1, so the default CH1 row, whose
    // value is 0, sets channel 1.
    const int channel = settings.value(VoltmeterConfigDialog::SupplyChannel).data + 1;
    if (!supply->setVoltage(channel, volts)) {
        if (!mustAbort())
            warn(tr("Set Voltmeter Voltage is failed, please try again later!"));
        return false;
    }
    if (!supply->setOutput(channel, true)) {
        if (!mustAbort())
            warn(tr("Set Voltmeter Output is failed, please try again later!"));
        return false;
    }
    // The beeps run only when the BeepCount row is enabled, and then once for each count stored in
    // its value.
    const S_TestTable beeps = settings.value(VoltmeterConfigDialog::BeepCount);
    if (beeps.enable != 0) {
        // A beep that fails only goes unheard.
        for (int i = 0; i < beeps.data && !mustAbort(); ++i)
            supply->beep();
    }
    waitIfChecked(settings.value(VoltmeterConfigDialog::BeepDelay));

    // In mode 1 the configuration is applied at the first point and the mode then drops to 0, so
    // later points skip it. The config delay below is still taken at every point.
    if (configMode != 0) {
        // The page host has shown its own warning when this fails.
        if (!applyPageConfig())
            return false;
        if (configMode == 1)
            configMode = 0;
    }
    waitIfChecked(settings.value(VoltmeterConfigDialog::ConfigDelay));

    if (!enterMeasureMode(settings.value(VoltmeterConfigDialog::MeasureMode),
                          tr("Set Mode(Rx) Data is failed"), tr("Set Mode(Tx Carrier) Data is failed")))
        return false;
    waitIfChecked(settings.value(VoltmeterConfigDialog::MeasureDelay));

    // A row holds the voltage and then one cell for each value that readQuantities reports.
    QStringList cells{valueCell(volts)};
    LineChart* charts[] = {freqChart, powChart, currChart};
    const bool read = readQuantities(settings, kQuantityRows, [&](Quantity q, float value) {
        cells.append(valueCell(value));
        // A quantity's first value centres its chart's y range. For example, a first current of
        // 12.5 gives a range of 10.5 to 14.5.
        if (firstValue[q]) {
            setChartYRange(charts[q], value);
            firstValue[q] = false;
        }
        charts[q]->addData(double(volts), double(value));
    });
    // When the read fails, no table row is added and the run ends.
    if (!read)
        return false;
    appendResultRow(cells);
    return true;
}
