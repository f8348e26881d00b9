/*
 * Routes each edit-item change of an encoder transmitter page through the rules in a fixed order.
 * The frame rules come first, and when they claim the Eid nothing else runs. Otherwise the
 * data-rate maximum runs, and then, only for models with clockAndSteps, one of three: the
 * data-mode clock routing, the two-way frequency mirror, or the basic transmitters' clock-and-step
 * rules. No state is kept here: each rule reads the other items' current options from the page
 * when the change arrives.
 */
#include "encoderhookrules.h"

#include "arrow.h"
#include "chipwidget.h"
#include "edititem.h"
#include "encoderdiagram.h"
#include "encodermodel.h"
#include "encoderframerules.h"
#include "line.h"
#include "txhookrules.h"

#include <QCoreApplication>

namespace {
constexpr int kMode = 0x0102;
constexpr int kRate = 0x0103;
constexpr int kDataMode = 0x1000;
constexpr int kDirectMode = 0x2001;
constexpr int kClockRouting = 0x2005;
constexpr int kOptionFrequency = 0x300E;
constexpr int kClockFrequency = 0x3706;
const QVector<int> kStepEids = {0x3703, 0x3704, 0x3705};

// Option indexes of other items compare by their low eight bits.
quint8 option(ChipWidget* page, int eid)
{
    // A missing item reads as option 0, like its first option. The cast keeps only the low eight
    // bits, so index 258 compares as 2.
    const EditItem* item = page->getEditItem(eid);
    return static_cast<quint8>(item ? item->currentIndex() : 0);
}
} // namespace

void EncoderHookRules::apply(ChipWidget* page, const EncoderModel& model, EncoderDiagram& diagram, int eid,
                             int index)
{
    // A frame Eid returns here, so a frame item never also runs the rate or clock rules.
    if (EncoderFrameRules::apply(page, diagram, eid, index))
        return;
    rateMaximum(page, model, eid, index);
    // Models without a clock output skip routing, mirroring and step lists completely.
    if (!model.clockAndSteps)
        return;
    switch (eid) {
    case kDataMode:
        dataModeRouting(page, index);
        break;
    case kOptionFrequency:
        // The two frequency items keep the same text: a change in either is copied into the other.
        mirrorFrequency(page, kOptionFrequency, kClockFrequency);
        break;
    case kClockFrequency:
        mirrorFrequency(page, kClockFrequency, kOptionFrequency);
        break;
    default:
        // Every other Eid, the step items included, goes to the shared rules together with the
        // diagram's clock arrow and lines.
        TxHookRules::applyClockAndStepRules(page, model.radio, kStepEids, eid, index, diagram.clockArrow,
                                            diagram.clockLineV, diagram.clockLineH);
        break;
    }
}

void EncoderHookRules::rateMaximum(ChipWidget* page, const EncoderModel& model, int eid, int index)
{
    // Models with no rate rule never touch the rate item's maximum.
    if (model.rateMaximum == EncoderModel::RateMaximum::None)
        return;
    const bool withDirect = model.rateMaximum == EncoderModel::RateMaximum::DataAndDirectMode;
    const QString fast = QStringLiteral("300");
    const QString slow = QStringLiteral("100");
    switch (eid) {
    case kMode:
        // Leaving the mode with its own limit restores the slow one while every mode item is off.
        if (index != 2 && option(page, kDataMode) == 0 && (!withDirect || option(page, kDirectMode) == 0))
            page->setItemMaximum(kRate, slow, 10);
        break;
    case kDataMode:
        // While the mode item's option is 2, the data and direct mode items leave the maximum
        // alone.
        if (option(page, kMode) != 2) {
            // Example with DataAndDirectMode: data mode set to index 0 while direct mode shows
            // option 1 still counts as on, so the maximum becomes "300". With both at 0 it becomes
            // "100".
            const bool on = index != 0 || (withDirect && option(page, kDirectMode) != 0);
            page->setItemMaximum(kRate, on ? fast : slow, 10);
        }
        break;
    case kDirectMode:
        if (withDirect && option(page, kMode) != 2)
            page->setItemMaximum(kRate, index != 0 || option(page, kDataMode) != 0 ? fast : slow, 10);
        break;
    default:
        break;
    }
}

void EncoderHookRules::dataModeRouting(ChipWidget* page, int index)
{
    const EditItem* routing = page->getEditItem(kClockRouting);
    // The clock is routed only for data mode index 0 with a present, enabled routing item. Any
    // other index, or a missing or disabled routing item, frees the pin selectors instead.
    if (index != 0 || !routing || !ChipWidget::isItemEnabled(routing)) {
        TxHookRules::freeSelectors(page);
        return;
    }
    TxHookRules::routeClock(page, routing->currentIndex(),
                            QCoreApplication::translate(page->metaObject()->className(), "Clock"));
}

void EncoderHookRules::mirrorFrequency(ChipWidget* page, int from, int to)
{
    const EditItem* source = page->getEditItem(from);
    EditItem* target = page->getEditItem(to);
    // Nothing happens when either item is missing from the page.
    if (source && target)
        target->setText(source->text());
}
