/*
 * Builds the self test's settings dialog on top of TestConfigDialog. The policy gives the default
 * rows, and the constructor loads them and lays out either the step chain form (tab 0) or an empty
 * box above the Ok row. Ok saves every item and closes the window. Condition Count sits beside the
 * step chain, whose arrow rows give the order of one point: IDLE and its delay, the config delay,
 * the measure mode, then the measure delay and the units.
 */
#include "selfconfigdialog.h"

#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TestConfigDialog::Policy SelfConfigDialog::selfPolicy()
{
    Policy p{ConditionCount, 49, true, false, {}};
    // For the unit rows the third number is the option index of the unit text given with it:
    // FrequencyUnit 2 selects MHz from Hz/KHz/MHz, and CurrentUnit 1 selects mA from uA/mA/A.
    p.defaults = {defaultRow(ConditionCount, 1, 0),
                  defaultRow(IdleMode, 1, 0),
                  defaultRow(IdleDelay, 0, 100),
                  defaultRow(ConfigDelay, 0, 100),
                  defaultRow(MeasureDelay, 1, 100),
                  defaultRow(MeasureMode, 1, 0),
                  defaultRow(FrequencyUnit, 1, 2, QStringLiteral("MHz")),
                  defaultRow(PowerUnit, 1, 0, QStringLiteral("dBm")),
                  defaultRow(CurrentUnit, 0, 1, QStringLiteral("mA"))};
    return p;
}

SelfConfigDialog::SelfConfigDialog(int tabIndex, const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, selfPolicy(), parent), tab(tabIndex)
{
    // Only tab 0 has settings, so only that tab loads defaults, and it does so before its items
    // are made.
    if (tab == 0)
        loadDefaults();

    // The buttons come first in the focus chain.
    QHBoxLayout* buttons = createButtonRow(tr("Ok"), [this] { onClickedOkBtn(); });

    auto* layout = new QVBoxLayout(this);
    if (tab == 0) {
        layout->addWidget(createStepBox());
    } else {
        // Other tabs get a borderless, empty group box, so the dialog still has a body above its
        // buttons.
        auto* empty = new QGroupBox(this);
        empty->setObjectName(QStringLiteral("SelfTestGroup"));
        empty->setStyleSheet(QStringLiteral("#SelfTestGroup{border:none}"));
        layout->addWidget(empty);
    }
    layout->addLayout(buttons);

    setWindowTitle(tr("Self Test Config"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
}

SelfConfigDialog::~SelfConfigDialog() = default;

void SelfConfigDialog::onClickedOkBtn()
{
    // Every item is saved before closing, so the stored settings are current when the dialog
    // returns.
    saveAll();
    close();
}

QGroupBox* SelfConfigDialog::createStepBox()
{
    auto* config = new QGroupBox(tr("Test Config"), this);
    auto* configLayout = new QVBoxLayout(config);
    // SelfTestDialog reads the stored value as the row count minus one: 0 gives one rule row and 7
    // gives eight.
    configLayout->addWidget(
        createItem(ConditionCount, tr("Condition Count"),
                   {tr("1"), tr("2"), tr("3"), tr("4"), tr("5"), tr("6"), tr("7"), tr("8")}, false,
                   QStringLiteral("1"), 2));
    configLayout->addStretch();

    const QString hundred = QStringLiteral("100");
    auto* chain = new QGroupBox(tr("Test Progress"), this);
    auto* layout = new QVBoxLayout(chain);
    layout->addWidget(new QLabel(tr("Start :"), chain));
    layout->addLayout(
        arrowRow(40, {createItem(IdleMode, QStringLiteral(" Work      Mode :"), {tr("IDLE")}, true,
                                 QStringLiteral("0"), 1),
                      createItem(IdleDelay, QStringLiteral(" Delay       Ms :"), {}, true, hundred, 1)}));
    layout->addWidget(new QLabel(tr("ZAVIX Config :"), chain));
    layout->addLayout(
        arrowRow(40, {createItem(ConfigDelay, QStringLiteral(" Delay      Ms  :"), {}, true, hundred, 1)}));
    // The test passes this setting to enterMeasureMode with a separate failure text for Rx and for
    // Tx Carrier.
    layout->addLayout(arrowRow(0, {createItem(MeasureMode, QStringLiteral(" Mode  :"),
                                              {tr("Tx Carrier"), tr("Rx")}, false, QStringLiteral("0"), 1)}));
    layout->addLayout(
        arrowRow(100, {createItem(MeasureDelay, QStringLiteral(" Delay      Ms  :"), {}, true, hundred, 1),
                       createItem(FrequencyUnit, QStringLiteral(" Freq       Unit:"),
                                  {tr("Hz"), tr("KHz"), tr("MHz")}, true, QStringLiteral("2"), 1),
                       createItem(PowerUnit, QStringLiteral(" Power      Unit:"), {tr("dBm")}, true,
                                  QStringLiteral("0"), 1),
                       createItem(CurrentUnit, QStringLiteral(" Current    Unit:"),
                                  {tr("uA"), tr("mA"), tr("A")}, true, QStringLiteral("1"), 1)}));
    layout->addStretch();

    auto* box = new QGroupBox(this);
    // The ID selector removes the border of this box only, not of the group boxes placed inside
    // it.
    box->setObjectName(QStringLiteral("CustomTestGroup"));
    box->setStyleSheet(QStringLiteral("#CustomTestGroup{border:none}"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(config);
    row->addWidget(chain);
    return box;
}
