#include "deviationconfigdialog.h"

#include "arrow.h"
#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWorkMode = QStringLiteral(" Work     Mode :");
const QString kDelay = QStringLiteral(" Delay      Ms :");

S_TestTable row(int eid, int enable, int data, const QString& text = QString())
{
    S_TestTable r;
    r.eid = eid;
    r.enable = enable;
    r.data = data;
    r.dataString = text;
    return r;
}

Arrow* downArrow(int width, int height)
{
    auto* arrow = new Arrow(Qt::DownArrow);
    arrow->setFixedSize(width, height);
    return arrow;
}

QHBoxLayout* arrowRow(Arrow* arrow, const QList<QWidget*>& column)
{
    auto* line = new QHBoxLayout;
    line->addWidget(arrow);
    auto* items = new QVBoxLayout;
    for (QWidget* w : column)
        items->addWidget(w);
    line->addLayout(items);
    line->addStretch();
    return line;
}

} // namespace

TestConfigDialog::Policy DeviationConfigDialog::deviationPolicy()
{
    Policy p;
    p.marker = ConditionCount;
    p.fixedEnable = 1;
    p.checkStateToAll = false;
    p.defaults = {row(ConditionCount, 1, 0),
                  row(StartIdle, 1, 0),
                  row(StartDelay, 1, 100),
                  row(ConfigDelay, 1, 100),
                  row(MinusIdle, 1, 0),
                  row(MinusModulationDelay, 1, 100),
                  row(MinusReadDelay, 1, 100),
                  row(MinusUnit, 1, 2, QStringLiteral("MHz")),
                  row(PlusIdle, 1, 0),
                  row(PlusModulationDelay, 1, 100),
                  row(PlusReadDelay, 1, 100),
                  row(PlusUnit, 1, 2, QStringLiteral("MHz")),
                  row(DeviationUnit, 1, 1, QStringLiteral("KHz"))};
    return p;
}

DeviationConfigDialog::DeviationConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, deviationPolicy(), parent)
{
    auto* content = new QHBoxLayout;
    content->addWidget(createConditionBox());
    content->addWidget(createStepBox());

    auto* save = new QPushButton(tr("Save"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(save, &QPushButton::clicked, this, &DeviationConfigDialog::onClickedSaveBtn);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addLayout(buttons);

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("FM Deviation Config"));
    // Written last: the first form of a chip shows the items' own defaults.
    loadDefaults();
}

DeviationConfigDialog::~DeviationConfigDialog() = default;

void DeviationConfigDialog::onClickedSaveBtn()
{
    saveAll();
}

QGroupBox* DeviationConfigDialog::createConditionBox()
{
    auto* box = new QGroupBox(tr("Config"), this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(createItem(ConditionCount, QStringLiteral("Condition Count"),
                                 {"1", "2", "3", "4", "5", "6", "7", "8"}, false, QStringLiteral("0"), 2));
    layout->addStretch();
    return box;
}

QGroupBox* DeviationConfigDialog::createStepBox()
{
    const QStringList idle{QStringLiteral("IDLE")};
    const QStringList units{tr("Hz"), tr("KHz"), tr("MHz")};
    const QString hundred = QStringLiteral("100");
    const QString first = QStringLiteral("0");

    auto* box = new QGroupBox(tr("Porgress"), this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(tr("Start"), box));
    layout->addLayout(arrowRow(downArrow(40, 60), {createItem(StartIdle, kWorkMode, idle, true, first, 1),
                                                   createItem(StartDelay, kDelay, {}, true, hundred, 1)}));
    layout->addWidget(new QLabel(tr("Config"), box));
    layout->addLayout(arrowRow(downArrow(40, 40), {createItem(ConfigDelay, kDelay, {}, true, hundred, 1)}));
    layout->addWidget(new QLabel(tr("-Peak"), box));
    layout->addLayout(arrowRow(
        downArrow(40, 120),
        {createItem(MinusIdle, kWorkMode, idle, true, first, 1),
         createItem(MinusModulationDelay, kDelay, {}, true, hundred, 1),
         new QLabel(tr("Neg Tx Modulation"), box), createItem(MinusReadDelay, kDelay, {}, true, hundred, 1),
         createItem(MinusUnit, QStringLiteral("Neg Freq     Unit:"), units, false, QStringLiteral("2"), 1)}));
    layout->addWidget(new QLabel(tr("+Peak"), box));
    layout->addLayout(arrowRow(
        downArrow(40, 120),
        {createItem(PlusIdle, kWorkMode, idle, true, first, 1),
         createItem(PlusModulationDelay, kDelay, {}, true, hundred, 1),
         new QLabel(tr("Pos Tx Modulation"), box), createItem(PlusReadDelay, kDelay, {}, true, hundred, 1),
         createItem(PlusUnit, QStringLiteral("Pos Freq     Unit:"), units, false, QStringLiteral("2"), 1)}));
    layout->addWidget(createItem(DeviationUnit, QStringLiteral("Calc Deviation       Unit:"), units, false,
                                 QStringLiteral("1"), 1));
    layout->addWidget(downArrow(40, 20));
    layout->addStretch();
    return box;
}
