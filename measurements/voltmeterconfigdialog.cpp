/*
 * Builds the settings window of the supply-voltage test. A static policy lists one default row for
 * each Eid of the enum, and the constructor has those rows written for a new chip before it builds
 * any widget. The window shows an empty Config box beside the step box, and Save stores every item
 * through the TestConfigDialog base. createStepBox lays the items out in arrowRow rows, each item
 * bound to one Eid, and VoltmeterTestDialog later reads these settings back by the same Eids.
 */
#include "voltmeterconfigdialog.h"

#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSideBySide = 1;

} // namespace

TestConfigDialog::Policy VoltmeterConfigDialog::voltmeterPolicy()
{
    // The first delay, not the IDLE item, marks a chip whose defaults are written.
    Policy p{IdleDelay, 49, false, false, {}};
    // There are twelve rows, one for each Eid of the enum. For a choice item, the third argument
    // is the index of the choice whose text follows it. For example, FrequencyUnit 2 is MHz, the
    // third of Hz, KHz and MHz, and CurrentUnit 1 is mA.
    p.defaults = {defaultRow(IdleMode, 1, 0, "IDLE"),     defaultRow(IdleDelay, 0, 1000, "ms"),
                  defaultRow(SupplyChannel, 1, 0, "CH1"), defaultRow(BeepCount, 0, 1),
                  defaultRow(BeepDelay, 1, 500, "ms"),    defaultRow(ChipConfig, 1, 0),
                  defaultRow(ConfigDelay, 0, 100, "ms"),  defaultRow(MeasureMode, 1, 0),
                  defaultRow(MeasureDelay, 1, 100, "ms"), defaultRow(FrequencyUnit, 1, 2, "MHz"),
                  defaultRow(PowerUnit, 1, 0, "dBm"),     defaultRow(CurrentUnit, 0, 1, "mA")};
    return p;
}

VoltmeterConfigDialog::VoltmeterConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, voltmeterPolicy(), parent)
{
    // Runs before the boxes are built, so the chip's default rows already exist when the step box
    // is created.
    loadDefaults();

    auto* config = new QGroupBox(tr("Config"), this);
    auto* configLayout = new QVBoxLayout(config);
    // The Config box holds nothing but a stretch.
    configLayout->addStretch();
    // layOut places the two boxes and a Save button whose press runs onClickedSaveBtn.
    layOut({config, createStepBox()}, tr("Save"), [this] { onClickedSaveBtn(); });

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Voltmeter Config"));
}

VoltmeterConfigDialog::~VoltmeterConfigDialog() = default;

QSize VoltmeterConfigDialog::sizeHint() const
{
    return QSize(568, 300);
}

void VoltmeterConfigDialog::onClickedSaveBtn()
{
    // Every item is stored by the base class's saveAll.
    saveAll();
}

QWidget* VoltmeterConfigDialog::createStepBox()
{
    auto* box = new QGroupBox(tr("Test Progress"), this);
    auto* layout = new QVBoxLayout(box);
    // One label text serves the IDLE, beep and measure delay items; the config delay has its own
    // spacing.
    const QString delay = QStringLiteral(" Delay      Ms  :");
    const QString zero = QStringLiteral("0");

    layout->addWidget(new QLabel(tr("Start :"), box));
    // The rows follow the order in which measurePoint runs the chain: IDLE, supply channel, beeps,
    // page configuration, work mode, and then the quantities.
    layout->addLayout(arrowRow(
        40,
        {createItem(IdleMode, QStringLiteral(" IDLE           :"), {tr("IDLE")}, true, zero, kSideBySide),
         createItem(IdleDelay, delay, {}, true, QStringLiteral("1000"), kSideBySide)},
        true));
    layout->addLayout(arrowRow(0,
                               {createItem(SupplyChannel, QStringLiteral(" Voltmeter Chn :"),
                                           {tr("CH1"), tr("CH2"), tr("CH3")}, false, zero, kSideBySide)},
                               false));
    layout->addLayout(arrowRow(40,
                               {createItem(BeepCount, QStringLiteral(" Beep      Count:"), {}, true,
                                           QStringLiteral("1"), kSideBySide),
                                createItem(BeepDelay, delay, {}, true, QStringLiteral("100"), kSideBySide)},
                               true));
    layout->addWidget(new QLabel(tr("ZAVIX Config:"), box));
    // The test reads this choice by its index. Index 0 applies the page configuration at the first
    // point only, index 1 applies it at every point, and a row stored with enable 0 skips it.
    layout->addLayout(
        arrowRow(40,
                 {createItem(ChipConfig, QStringLiteral(" ZAVIX  Config :"),
                             {tr("Start Once Set"), tr("Start Everyone Set")}, true, zero, kSideBySide),
                  createItem(ConfigDelay, QStringLiteral(" Delay      Ms :"), {}, true, QStringLiteral("100"),
                             kSideBySide)},
                 true));
    layout->addLayout(arrowRow(0,
                               {createItem(MeasureMode, QStringLiteral(" Work Mode:"),
                                           {tr("Tx Carrier"), tr("Rx")}, false, zero, kSideBySide)},
                               false));
    // The last row holds the measure delay and the three unit choices. The test turns each enabled
    // unit row into a result column and a chart tab.
    layout->addLayout(arrowRow(
        80,
        {createItem(MeasureDelay, delay, {}, true, zero, kSideBySide),
         createItem(FrequencyUnit, QStringLiteral(" Freq       Unit:"), {tr("Hz"), tr("KHz"), tr("MHz")},
                    true, zero, kSideBySide),
         createItem(PowerUnit, QStringLiteral(" Power      Unit:"), {tr("dBm")}, true, zero, kSideBySide),
         createItem(CurrentUnit, QStringLiteral(" Current    Unit:"), {tr("uA"), tr("mA"), tr("A")}, true,
                    zero, kSideBySide)},
        false));
    layout->addStretch();
    return box;
}
