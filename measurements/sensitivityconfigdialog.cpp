/*
 * Builds the sensitivity test's settings window: a Config box holds the EID and register row
 * counts, and a Progress box lays out the step chain of a bit error rate run. Each step in that
 * chain is a title beside an arrow or a blank marker, above its items. Items come from
 * TestConfigDialog::createItem, so each one shows the chip's stored row when there is one and its
 * creation text otherwise. Ok saves every item under the policy below and closes the window. The
 * policy's defaults for the chip are written once the form has been built.
 */
#include "sensitivityconfigdialog.h"

#include "arrow.h"
#include "edititem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Width shared by the right arrow and the blank label that head the steps, so every step title
// starts at the same column.
constexpr int kMarkerWidth = 20;

} // namespace

TestConfigDialog::Policy SensitivityConfigDialog::sensitivityPolicy()
{
    // Marker ConfigCount, a stored enable of 1 for items without a check box, the stored check
    // state applied to every item, and data taken from the text first.
    Policy p{ConfigCount, 1, true, true, {}};
    p.defaults = {
        defaultRow(ConfigCount, 1, 1),  defaultRow(RegCount, 1, 1),      defaultRow(StartMode, 1, 0),
        defaultRow(StartDelay, 0, 100), defaultRow(ConfigDelay, 0, 100), defaultRow(RegDelay, 0, 100),
        defaultRow(RxDelay, 0, 100),    defaultRow(TriggerCount, 1, 1),  defaultRow(SignalDelay, 0, 100),
        defaultRow(TotalBits, 1, 0),    defaultRow(ErrorBits, 1, 0),     defaultRow(Bert, 1, 0),
        defaultRow(SignalOutput, 1, 0), defaultRow(EndMode, 1, 0)};
    return p;
}

SensitivityConfigDialog::SensitivityConfigDialog(const S_ChipsTable& chip, QWidget* parent)
    : TestConfigDialog(chip, sensitivityPolicy(), parent)
{
    layOut({createCountBox(), createStepBox()}, tr("Ok"), [this] { onClickedOkBtn(); });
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
    // Every item is saved, in ascending Eid order, before the window goes away.
    saveAll();
    close();
}

QWidget* SensitivityConfigDialog::createCountBox()
{
    auto* box = new QGroupBox(tr("Config"), this);
    auto* layout = new QVBoxLayout(box);
    // The counts offered for both tables; the test page also clamps a stored count to at most 3
    // (MaxRows), the largest option here.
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
    // Every step item is checkable and starts unchecked until a stored row sets its check state.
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
        // A step marked with a right arrow gets one; the other steps get an empty label of the
        // same width in its place.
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

        // Each step's items sit beside a down arrow whose given height grows with their number: 30
        // for one item, 50 for two, 70 for the three Result items.
        layout->addLayout(arrowRow(step.arrowHeight, step.items));
    }
    layout->addStretch();
    return box;
}
