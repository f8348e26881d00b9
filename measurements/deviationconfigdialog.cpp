/*
 * Builds the dialog that edits the stored settings of the FM deviation test: how many rule rows
 * the test shows, and the IDLE, delay and unit items of each measured point. deviationPolicy
 * supplies the Policy and one default row per Eid, and DeviationTestDialog calls the same function
 * to seed a chip's storage before it reads the rows back. The constructor lays out a condition box
 * and a step box, routes Save to saveAll and writes the defaults last. Every item is keyed by a
 * DeviationConfigDialog::Eid, the key under which DeviationTestDialog later finds its value.
 */
#include "deviationconfigdialog.h"

#include "arrow.h"
#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Label texts shared by every work-mode and delay item of the step box; the inner spaces are part
// of the shown text.
const QString kWorkMode = QStringLiteral(" Work     Mode :");
const QString kDelay = QStringLiteral(" Delay      Ms :");

} // namespace

// Static so that DeviationTestDialog can seed a chip's rows before any dialog exists. Each unit
// row's number and text agree with createStepBox's unit list {Hz, KHz, MHz}: 2 goes with MHz and 1
// with KHz, so change both together.
TestConfigDialog::Policy DeviationConfigDialog::deviationPolicy()
{
    Policy p{ConditionCount, 1, false, false, {}};
    p.defaults = {defaultRow(ConditionCount, 1, 0),
                  defaultRow(StartIdle, 1, 0),
                  defaultRow(StartDelay, 1, 100),
                  defaultRow(ConfigDelay, 1, 100),
                  defaultRow(MinusIdle, 1, 0),
                  defaultRow(MinusModulationDelay, 1, 100),
                  defaultRow(MinusReadDelay, 1, 100),
                  defaultRow(MinusUnit, 1, 2, QStringLiteral("MHz")),
                  defaultRow(PlusIdle, 1, 0),
                  defaultRow(PlusModulationDelay, 1, 100),
                  defaultRow(PlusReadDelay, 1, 100),
                  defaultRow(PlusUnit, 1, 2, QStringLiteral("MHz")),
                  defaultRow(DeviationUnit, 1, 1, QStringLiteral("KHz"))};
    return p;
}

DeviationConfigDialog::DeviationConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, deviationPolicy(), parent)
{
    layOut({createConditionBox(), createStepBox()}, tr("Save"), [this] { onClickedSaveBtn(); });
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("FM Deviation Config"));
    // Written last: the first form of a chip shows the items' own defaults.
    loadDefaults();
}

DeviationConfigDialog::~DeviationConfigDialog() = default;

// Saves only and leaves the dialog open, whereas PowerConfigDialog's Save also closes its dialog.
void DeviationConfigDialog::onClickedSaveBtn()
{
    saveAll();
}

// DeviationTestDialog shows the stored count plus one rows, bounded to 1..8. The default 0
// therefore gives one rule row, and 7 gives eight.
QGroupBox* DeviationConfigDialog::createConditionBox()
{
    auto* box = new QGroupBox(tr("Config"), this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(createItem(ConditionCount, QStringLiteral("Condition Count"),
                                 {"1", "2", "3", "4", "5", "6", "7", "8"}, false, QStringLiteral("0"), 2));
    layout->addStretch();
    return box;
}

// Places the items in the order that DeviationTestDialog::measurePoint runs them: Start, Config,
// -Peak, +Peak, then the deviation unit. The layout itself does not decide that order.
QGroupBox* DeviationConfigDialog::createStepBox()
{
    const QStringList idle{QStringLiteral("IDLE")};
    const QStringList units{tr("Hz"), tr("KHz"), tr("MHz")};
    const QString hundred = QStringLiteral("100");
    const QString first = QStringLiteral("0");

    auto* box = new QGroupBox(tr("Porgress"), this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(tr("Start"), box));
    layout->addLayout(arrowRow(downArrow(60, 40), {createItem(StartIdle, kWorkMode, idle, true, first, 1),
                                                   createItem(StartDelay, kDelay, {}, true, hundred, 1)}));
    layout->addWidget(new QLabel(tr("Config"), box));
    layout->addLayout(arrowRow(downArrow(40, 40), {createItem(ConfigDelay, kDelay, {}, true, hundred, 1)}));
    layout->addWidget(new QLabel(tr("-Peak"), box));
    layout->addLayout(arrowRow(
        downArrow(120, 40),
        {createItem(MinusIdle, kWorkMode, idle, true, first, 1),
         createItem(MinusModulationDelay, kDelay, {}, true, hundred, 1),
         new QLabel(tr("Neg Tx Modulation"), box), createItem(MinusReadDelay, kDelay, {}, true, hundred, 1),
         createItem(MinusUnit, QStringLiteral("Neg Freq     Unit:"), units, false, QStringLiteral("2"), 1)}));
    layout->addWidget(new QLabel(tr("+Peak"), box));
    layout->addLayout(arrowRow(
        downArrow(120, 40),
        {createItem(PlusIdle, kWorkMode, idle, true, first, 1),
         createItem(PlusModulationDelay, kDelay, {}, true, hundred, 1),
         new QLabel(tr("Pos Tx Modulation"), box), createItem(PlusReadDelay, kDelay, {}, true, hundred, 1),
         createItem(PlusUnit, QStringLiteral("Pos Freq     Unit:"), units, false, QStringLiteral("2"), 1)}));
    // Default 1 selects KHz in the {Hz, KHz, MHz} list, matching the default row in
    // deviationPolicy.
    layout->addWidget(createItem(DeviationUnit, QStringLiteral("Calc Deviation       Unit:"), units, false,
                                 QStringLiteral("1"), 1));
    layout->addWidget(downArrow(20, 40));
    layout->addStretch();
    return box;
}
