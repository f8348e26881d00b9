#include "selfconfigdialog.h"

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

QHBoxLayout* chainRow(int arrowHeight, const QList<QWidget*>& column)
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

TestConfigDialog::Policy SelfConfigDialog::selfPolicy()
{
    Policy p;
    p.marker = ConditionCount;
    p.fixedEnable = 49;
    p.checkStateToAll = true;
    p.defaults = {row(ConditionCount, 1, 0),
                  row(IdleMode, 1, 0),
                  row(IdleDelay, 0, 100),
                  row(ConfigDelay, 0, 100),
                  row(MeasureDelay, 1, 100),
                  row(MeasureMode, 1, 0),
                  row(FrequencyUnit, 1, 2, QStringLiteral("MHz")),
                  row(PowerUnit, 1, 0, QStringLiteral("dBm")),
                  row(CurrentUnit, 0, 1, QStringLiteral("mA"))};
    return p;
}

SelfConfigDialog::SelfConfigDialog(int tabIndex, const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, selfPolicy(), parent), tab(tabIndex)
{
    if (tab == 0)
        loadDefaults();

    auto* ok = new QPushButton(tr("Ok"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &SelfConfigDialog::onClickedOkBtn);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    if (tab == 0) {
        layout->addWidget(createStepBox());
    } else {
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
    saveAll();
    close();
}

QGroupBox* SelfConfigDialog::createStepBox()
{
    auto* config = new QGroupBox(tr("Test Config"), this);
    auto* configLayout = new QVBoxLayout(config);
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
        chainRow(40, {createItem(IdleMode, QStringLiteral(" Work      Mode :"), {tr("IDLE")}, true,
                                 QStringLiteral("0"), 1),
                      createItem(IdleDelay, QStringLiteral(" Delay       Ms :"), {}, true, hundred, 1)}));
    layout->addWidget(new QLabel(tr("ZAVIX Config :"), chain));
    layout->addLayout(
        chainRow(40, {createItem(ConfigDelay, QStringLiteral(" Delay      Ms  :"), {}, true, hundred, 1)}));
    layout->addLayout(chainRow(0, {createItem(MeasureMode, QStringLiteral(" Mode  :"),
                                              {tr("Tx Carrier"), tr("Rx")}, false, QStringLiteral("0"), 1)}));
    layout->addLayout(
        chainRow(100, {createItem(MeasureDelay, QStringLiteral(" Delay      Ms  :"), {}, true, hundred, 1),
                       createItem(FrequencyUnit, QStringLiteral(" Freq       Unit:"),
                                  {tr("Hz"), tr("KHz"), tr("MHz")}, true, QStringLiteral("2"), 1),
                       createItem(PowerUnit, QStringLiteral(" Power      Unit:"), {tr("dBm")}, true,
                                  QStringLiteral("0"), 1),
                       createItem(CurrentUnit, QStringLiteral(" Current    Unit:"),
                                  {tr("uA"), tr("mA"), tr("A")}, true, QStringLiteral("1"), 1)}));
    layout->addStretch();

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("CustomTestGroup"));
    box->setStyleSheet(QStringLiteral("#CustomTestGroup{border:none}"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(config);
    row->addWidget(chain);
    return box;
}
