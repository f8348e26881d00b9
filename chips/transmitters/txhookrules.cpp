/*
 * Applies the edit-item rules of the transmitter pages with a clock output. applyClockAndStepRules
 * dispatches on the changed Eid to one of four jobs: refilling the power-step lists, showing and
 * labelling the clock path, routing the clock between the two pin selectors, or looking up the
 * selector table. Every rule reaches items only through page->getEditItem and skips an item that
 * is missing, because each setText or setEnabled may re-enter the hook before the rule returns.
 */
#include "txhookrules.h"

#include "arrow.h"
#include "chipwidget.h"
#include "edititem.h"
#include "line.h"
#include "powersteptable.h"
#include "txmodel.h"
#include "txselectorrule.h"

#include <QCoreApplication>

namespace {
constexpr int kPowerTable = 0x0107;
constexpr int kPower = 0x0108;
constexpr int kClockRouting = 0x2005;
constexpr int kSelector1 = 0x3701;
constexpr int kSelector2 = 0x3702;
constexpr int kStep1 = 0x3703;
constexpr int kStep2 = 0x3704;
constexpr int kStep3 = 0x3705;
constexpr int kRatio = 0x3706;

// A missing item counts as index 0.
int indexOf(ChipWidget* page, int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->currentIndex() : 0;
}
} // namespace

void TxHookRules::refillPowerSteps(ChipWidget* page, const TxModel& model, const QVector<int>& stepEids,
                                   bool enabledOnly)
{
    const quint8 table = static_cast<quint8>(indexOf(page, kPowerTable));
    const quint8 row = static_cast<quint8>(indexOf(page, kPower));
    // Look every item up again after each change: a nested change may have rebuilt the page state.
    auto wanted = [&](int eid) -> EditItem* {
        EditItem* item = page->getEditItem(eid);
        if (!item || (enabledOnly && !ChipWidget::isItemEnabled(item)))
            return nullptr;
        return item;
    };
    // Only the Eids that passed the check at clearing time are collected, so the fill below skips
    // an item that was disabled then, even if a nested change has enabled it since.
    QVector<int> targets;
    for (int eid : stepEids) {
        if (EditItem* item = wanted(eid)) {
            targets << eid;
            item->clear();
        }
    }
    const PowerStepTable* steps = model.stepTable(table);
    // Without a table for the switch, the step items stay empty instead of keeping their old
    // labels.
    if (!steps)
        return;
    // Each list goes in whole, so its editor is sized once. Only a list's first option reports, and
    // that as a line-edit change, which no rule or link answers: the order of the lists is free.
    const QStringList labels = steps->labels(row);
    for (int eid : targets) {
        if (EditItem* item = page->getEditItem(eid))
            item->addItems(labels);
    }
}

void TxHookRules::applySelectorRule(ChipWidget* page, const TxModel& model)
{
    const std::optional<TxSelectorRule::State> state =
        TxSelectorRule::lookup(TxSelectorRule::key(indexOf(page, kSelector1), indexOf(page, kSelector2)));
    // A selector pair with no table entry leaves every step and ratio item as it is.
    if (!state)
        return;
    setEnabled(page, kStep1, state->step1);
    setEnabled(page, kStep2, state->step2);
    setEnabled(page, kStep3, state->step3);
    setEnabled(page, kRatio, state->ratio);
    if (!state->refill.isEmpty())
        refillPowerSteps(page, model, state->refill, false);
}

void TxHookRules::routeClock(ChipWidget* page, int routing, const QString& clockText)
{
    // Routing 0 puts the clock on selector 1, and any other value puts it on selector 2; the other
    // selector is freed. Both branches update selector 1 before selector 2, so the nested changes
    // run in the same order either way: with routing 1, selector 1 is freed first, and with
    // routing 0, it is locked first.
    const int clocked = routing != 0 ? kSelector2 : kSelector1;
    const int freed = routing != 0 ? kSelector1 : kSelector2;
    if (routing != 0) {
        if (EditItem* item = page->getEditItem(freed))
            item->setText(QStringLiteral("0"));
        setEnabled(page, freed, true);
        if (EditItem* item = page->getEditItem(clocked))
            item->setText(clockText);
        setEnabled(page, clocked, false);
    } else {
        if (EditItem* item = page->getEditItem(clocked))
            item->setText(clockText);
        setEnabled(page, clocked, false);
        if (EditItem* item = page->getEditItem(freed))
            item->setText(QStringLiteral("0"));
        setEnabled(page, freed, true);
    }
}

void TxHookRules::freeSelectors(ChipWidget* page)
{
    // Used when Direct Mode's routing item is absent or disabled, so neither selector carries the
    // clock.
    for (int eid : {kSelector1, kSelector2}) {
        if (EditItem* item = page->getEditItem(eid))
            item->setText(QStringLiteral("0"));
        setEnabled(page, eid, true);
    }
}

void TxHookRules::setClockArrowText(ChipWidget* page, Arrow* clockArrow)
{
    const EditItem* routing = page->getEditItem(kClockRouting);
    if (!clockArrow || !routing)
        return;
    // For example, an item named Pin that shows 2 gives "Pin(2)".
    clockArrow->setText(routing->name() + QLatin1Char('(') + routing->text() + QLatin1Char(')'));
}

void TxHookRules::showClockPath(bool visible, Arrow* clockArrow, Line* clockLineV, Line* clockLineH)
{
    // Null pointers, as on a page built without the clock path, are skipped.
    for (QWidget* widget : {static_cast<QWidget*>(clockArrow), static_cast<QWidget*>(clockLineV),
                            static_cast<QWidget*>(clockLineH)}) {
        if (widget)
            widget->setVisible(visible);
    }
}

void TxHookRules::setEnabled(ChipWidget* page, int eid, bool enabled)
{
    if (EditItem* item = page->getEditItem(eid))
        item->setEnabled(enabled);
}

void TxHookRules::applyClockAndStepRules(ChipWidget* page, const TxModel& model, const QVector<int>& stepEids,
                                         int eid, int index, Arrow* clockArrow, Line* clockLineV,
                                         Line* clockLineH)
{
    const QString clockText = QCoreApplication::translate(page->metaObject()->className(), "Clock");
    switch (eid) {
    case 0x0107:
    case 0x0108:
        // A change of either power item refills only the enabled step items and leaves disabled
        // ones untouched.
        refillPowerSteps(page, model, stepEids, true);
        break;
    case 0x2001: {
        // Direct Mode at index 1 shows the clock path and labels its arrow from 0x2005; any other
        // index hides it.
        showClockPath(index == 1, clockArrow, clockLineV, clockLineH);
        if (index == 1)
            setClockArrowText(page, clockArrow);
        EditItem* routing = page->getEditItem(0x2005);
        // If routing is unavailable, both selectors are freed. Otherwise the clock is routed and
        // all four step and ratio items are locked, which overrides whatever the selector table
        // had enabled.
        if (!routing || !page->isItemEnabled(routing)) {
            freeSelectors(page);
        } else {
            routeClock(page, routing->currentIndex(), clockText);
            for (int step : {0x3703, 0x3704, 0x3705, 0x3706})
                setEnabled(page, step, false);
        }
        break;
    }
    case 0x2005:
        // The arrow text follows routing changes even while the clock path is hidden.
        setClockArrowText(page, clockArrow);
        routeClock(page, index, clockText);
        break;
    case 0x3701:
    case 0x3702:
        applySelectorRule(page, model);
        break;
    default:
        break;
    }
}
