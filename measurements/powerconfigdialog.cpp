/*
 * Builds the power test's settings dialog. powerPolicy supplies the Policy and one default row per
 * Eid, and PowerTestDialog calls it to seed a chip's rows before building its rules tab. The
 * constructor writes the defaults, then lays out a condition box and a step box; Save stores
 * everything and closes the dialog. PowerTestDialog reads these rows by Eid: the start, register
 * and measure items drive its measurePoint, ChipConfig picks its configMode, and the three unit
 * rows make up its quantity columns.
 */
#include "powerconfigdialog.h"

#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TestConfigDialog::Policy PowerConfigDialog::powerPolicy()
{
    Policy p{ConditionCount, 49, true, false, {}};
    // Each unit row pairs a number with the text at that position of createStepBox's lists: 2 is
    // MHz in {Hz, KHz, MHz}, and 1 is mA in {uA, mA, A}. Keep both in step.
    p.defaults = {defaultRow(ConditionCount, 1, 1),       defaultRow(IdleMode, 1, 0),
                  defaultRow(IdleDelay, 0, 100),          defaultRow(ChipConfig, 0, 0),
                  defaultRow(ConfigDelay, 0, 100),        defaultRow(RegisterDelay, 0, 100),
                  defaultRow(MeasureMode, 1, 0),          defaultRow(MeasureDelay, 1, 100),
                  defaultRow(FrequencyUnit, 1, 2, "MHz"), defaultRow(PowerUnit, 1, 0, "dBm"),
                  defaultRow(CurrentUnit, 0, 1, "mA")};
    return p;
}

PowerConfigDialog::PowerConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, powerPolicy(), parent)
{
    loadDefaults();
    layOut({createConditionBox(), createStepBox()}, tr("Save"), [this] { onClickedSaveBtn(); });
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
}

PowerConfigDialog::~PowerConfigDialog() = default;

// close() ends the modal exec started by PowerTestDialog::onClickedConfigBtn.
void PowerConfigDialog::onClickedSaveBtn()
{
    saveAll();
    close();
}

QWidget* PowerConfigDialog::createConditionBox()
{
    auto* box = new QGroupBox(tr("Test Config"), this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(createItem(ConditionCount, tr("Condition Count"),
                                 {"1", "2", "3", "4", "5", "6", "7", "8"}, false, QStringLiteral("2"), 2));
    layout->addStretch();
    return box;
}

QWidget* PowerConfigDialog::createStepBox()
{
    auto* box = new QGroupBox(tr("Test Progress"), this);
    auto* layout = new QVBoxLayout(box);
    const QString delay = tr(" Delay       Ms :");
    layout->addWidget(new QLabel(tr("Start:"), box));
    // PowerTestDialog turns this row into configMode. Not enabled gives 0, with no page
    // configuration. Stored data 0 gives 1, configuring at the first point only. Any other value
    // gives 2, configuring at every point.
    layout->addLayout(arrowRow(
        100, {createItem(IdleMode, tr(" Work      Mode :"), {tr("IDLE")}, true, QStringLiteral("0"), 1),
              createItem(IdleDelay, delay, {}, true, QStringLiteral("100"), 1),
              createItem(ChipConfig, tr(" ZAVIX   Config :"), {tr("Start Once Set"), tr("Start Everyone Set")},
                         true, QStringLiteral("0"), 1),
              createItem(ConfigDelay, delay, {}, true, QStringLiteral("100"), 1)}));
    layout->addWidget(new QLabel(tr("Reg Config :"), box));
    layout->addLayout(arrowRow(40, {createItem(RegisterDelay, delay, {}, true, QStringLiteral("100"), 1)}));
    layout->addLayout(arrowRow(0, {createItem(MeasureMode, tr("Work Mode :"), {tr("Tx Carrier"), tr("Rx")},
                                              false, QStringLiteral("0"), 1)}));
    layout->addLayout(arrowRow(
        80, {createItem(MeasureDelay, tr(" Delay        Ms :"), {}, true, QStringLiteral("500"), 1),
             createItem(FrequencyUnit, tr(" Freq       Unit :"), {"Hz", "KHz", "MHz"}, true,
                        QStringLiteral("0"), 1),
             createItem(PowerUnit, tr(" Power      Unit :"), {"dBm"}, true, QStringLiteral("0"), 1),
             createItem(CurrentUnit, tr(" Current    Unit :"), {"uA", "mA", "A"}, true, QStringLiteral("0"), 1)}));
    layout->addStretch();
    return box;
}
