#include "voltmeterconfigdialog.h"

#include "arrow.h"
#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSideBySide = 1;

S_TestTable row(int eid, int enable, int data, const QString& text = QString())
{
    S_TestTable r;
    r.eid = eid;
    r.enable = enable;
    r.data = data;
    r.dataString = text;
    return r;
}

// A down arrow of the given height (none for 0) beside a column of items; `closeColumn` puts a
// stretch under the items.
QHBoxLayout* arrowRow(int arrowHeight, const QList<QWidget*>& column, bool closeColumn)
{
    auto* line = new QHBoxLayout;
    if (arrowHeight > 0) {
        auto* arrow = new Arrow(Qt::DownArrow);
        arrow->setFixedHeight(arrowHeight);
        line->addWidget(arrow);
    }
    auto* items = new QVBoxLayout;
    for (QWidget* w : column)
        items->addWidget(w);
    if (closeColumn)
        items->addStretch();
    line->addLayout(items);
    line->addStretch();
    return line;
}

} // namespace

TestConfigDialog::Policy VoltmeterConfigDialog::voltmeterPolicy()
{
    Policy p;
    // The first delay, not the IDLE item, marks a chip whose defaults are written.
    p.marker = IdleDelay;
    p.fixedEnable = 49;
    p.checkStateToAll = false;
    p.defaults = {row(IdleMode, 1, 0, "IDLE"),     row(IdleDelay, 0, 1000, "ms"),
                  row(SupplyChannel, 1, 0, "CH1"), row(BeepCount, 0, 1),
                  row(BeepDelay, 1, 500, "ms"),    row(ChipConfig, 1, 0),
                  row(ConfigDelay, 0, 100, "ms"),  row(MeasureMode, 1, 0),
                  row(MeasureDelay, 1, 100, "ms"), row(FrequencyUnit, 1, 2, "MHz"),
                  row(PowerUnit, 1, 0, "dBm"),     row(CurrentUnit, 0, 1, "mA")};
    return p;
}

VoltmeterConfigDialog::VoltmeterConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, voltmeterPolicy(), parent)
{
    loadDefaults();

    auto* config = new QGroupBox(tr("Config"), this);
    auto* configLayout = new QVBoxLayout(config);
    configLayout->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(config);
    top->addWidget(createStepBox());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(tr("Save"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Voltmeter Config"));

    connect(save, &QPushButton::clicked, this, &VoltmeterConfigDialog::onClickedSaveBtn);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

VoltmeterConfigDialog::~VoltmeterConfigDialog() = default;

QSize VoltmeterConfigDialog::sizeHint() const
{
    return QSize(568, 300);
}

void VoltmeterConfigDialog::onClickedSaveBtn()
{
    saveAll();
}

QWidget* VoltmeterConfigDialog::createStepBox()
{
    auto* box = new QGroupBox(tr("Test Progress"), this);
    auto* layout = new QVBoxLayout(box);
    const QString delay = QStringLiteral(" Delay      Ms  :");
    const QString zero = QStringLiteral("0");

    layout->addWidget(new QLabel(tr("Start :"), box));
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
