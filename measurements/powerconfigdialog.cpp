#include "powerconfigdialog.h"

#include "arrow.h"
#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

S_TestTable row(int eid, int enable, int data, const QString& text = QString())
{
    S_TestTable r;
    r.eid = eid;
    r.enable = enable;
    r.data = data;
    r.dataString = text;
    return r;
}

QHBoxLayout* arrowRow(int arrowHeight, const QList<QWidget*>& column)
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
    line->addLayout(items);
    line->addStretch();
    return line;
}

} // namespace

TestConfigDialog::Policy PowerConfigDialog::powerPolicy()
{
    Policy p;
    p.marker = ConditionCount;
    p.fixedEnable = 49;
    p.checkStateToAll = true;
    p.defaults = {row(ConditionCount, 1, 1),       row(IdleMode, 1, 0),      row(IdleDelay, 0, 100),
                  row(ChipConfig, 0, 0),           row(ConfigDelay, 0, 100), row(RegisterDelay, 0, 100),
                  row(MeasureMode, 1, 0),          row(MeasureDelay, 1, 100),
                  row(FrequencyUnit, 1, 2, "MHz"), row(PowerUnit, 1, 0, "dBm"),
                  row(CurrentUnit, 0, 1, "mA")};
    return p;
}

PowerConfigDialog::PowerConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, powerPolicy(), parent)
{
    loadDefaults();
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(createConditionBox());
    boxes->addWidget(createStepBox());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(tr("Save"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &PowerConfigDialog::onClickedSaveBtn);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
}

PowerConfigDialog::~PowerConfigDialog() = default;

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
