#include "sensitivityconfigdialog.h"

#include "arrow.h"
#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

S_TestTable row(int eid, int enable, int data)
{
    S_TestTable r;
    r.eid = eid;
    r.enable = enable;
    r.data = data;
    return r;
}

constexpr int kMarkerWidth = 20;

} // namespace

TestConfigDialog::Policy SensitivityConfigDialog::sensitivityPolicy()
{
    Policy p;
    p.marker = ConfigCount;
    p.fixedEnable = 1;
    p.checkStateToAll = true;
    p.dataFromText = true;
    p.defaults = {row(ConfigCount, 1, 1),  row(RegCount, 1, 1),      row(StartMode, 1, 0),
                  row(StartDelay, 0, 100), row(ConfigDelay, 0, 100), row(RegDelay, 0, 100),
                  row(RxDelay, 0, 100),    row(TriggerCount, 1, 1),  row(SignalDelay, 0, 100),
                  row(TotalBits, 1, 0),    row(ErrorBits, 1, 0),     row(Bert, 1, 0),
                  row(SignalOutput, 1, 0), row(EndMode, 1, 0)};
    return p;
}

SensitivityConfigDialog::SensitivityConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, sensitivityPolicy(), parent)
{
    auto* top = new QHBoxLayout;
    top->addWidget(createCountBox());
    top->addWidget(createStepBox());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(tr("Ok"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &SensitivityConfigDialog::onClickedOkBtn);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setWindowTitle(tr("Sensitivity Config"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Written behind the items: a first form shows the creation texts, unchecked.
    loadDefaults();
}

SensitivityConfigDialog::~SensitivityConfigDialog() = default;

QSize SensitivityConfigDialog::sizeHint() const
{
    return QSize(768, 400);
}

void SensitivityConfigDialog::onClickedOkBtn()
{
    saveAll();
    close();
}

QWidget* SensitivityConfigDialog::createCountBox()
{
    auto* box = new QGroupBox(tr("Config"), this);
    auto* layout = new QVBoxLayout(box);
    const QStringList counts{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3")};
    layout->addWidget(
        createItem(ConfigCount, tr("Config Count"), counts, false, QStringLiteral("1"), Qt::Vertical));
    layout->addWidget(
        createItem(RegCount, tr("Reg Count"), counts, false, QStringLiteral("1"), Qt::Vertical));
    layout->addStretch();
    return box;
}

QWidget* SensitivityConfigDialog::createStepBox()
{
    auto* box = new QGroupBox(tr("Progress"), this);
    auto* layout = new QVBoxLayout(box);
    const QString delay = QStringLiteral(" Delay      Ms  :");
    const QString hundred = QStringLiteral("100");
    const QString zero = QStringLiteral("0");
    auto item = [this](int eid, const QString& name, const QStringList& options, const QString& text) {
        return createItem(eid, name, options, true, text, Qt::Horizontal);
    };

    struct Step
    {
        bool rightArrow;
        QString title;
        int arrowHeight;
        QList<QWidget*> items;
    };
    const QList<Step> steps{
        {true,
         tr("Start"),
         50,
         {item(StartMode, QStringLiteral(" Work     Mode  :"), {QStringLiteral("IDLE")}, zero),
          item(StartDelay, delay, {}, hundred)}},
        {false, tr("ZAVIX Config"), 30, {item(ConfigDelay, delay, {}, hundred)}},
        {true, tr("Reg Config"), 30, {item(RegDelay, delay, {}, hundred)}},
        {true, tr("IDLE -> RX"), 30, {item(RxDelay, delay, {}, hundred)}},
        {false,
         tr("Signal Config"),
         50,
         {item(TriggerCount, QStringLiteral(" Trigger  Count :"), {}, QStringLiteral("1")),
          item(SignalDelay, delay, {}, hundred)}},
        {false,
         tr("Result"),
         70,
         {item(TotalBits, QStringLiteral(" Total   Bits :"), {tr("Total Bits")}, zero),
          item(ErrorBits, QStringLiteral(" Error   Bits :"), {tr("Error Bits")}, zero),
          item(Bert, QStringLiteral(" BERT          :"), {tr("Bert")}, zero)}},
        {false,
         tr("End"),
         50,
         {item(SignalOutput, QStringLiteral(" Signal Output :"), {tr("Disable")}, zero),
          item(EndMode, QStringLiteral(" Work  Mode :"), {tr("IDLE")}, zero)}},
    };
    for (const Step& step : steps) {
        auto* heading = new QHBoxLayout;
        if (step.rightArrow) {
            auto* marker = new Arrow(Qt::RightArrow, box);
            marker->setFixedWidth(kMarkerWidth);
            heading->addWidget(marker);
        } else {
            auto* marker = new QLabel(box);
            marker->setFixedWidth(kMarkerWidth);
            heading->addWidget(marker);
        }
        heading->addWidget(new QLabel(step.title, box));
        heading->addStretch();
        layout->addLayout(heading);

        auto* line = new QHBoxLayout;
        auto* down = new Arrow(Qt::DownArrow, box);
        down->setFixedHeight(step.arrowHeight);
        line->addWidget(down);
        auto* column = new QVBoxLayout;
        for (QWidget* w : step.items)
            column->addWidget(w);
        line->addLayout(column);
        line->addStretch();
        layout->addLayout(line);
    }
    layout->addStretch();
    return box;
}
