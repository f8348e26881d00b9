/*
 * Adapts a page to the receiver register rules. The shared float, index, option and register calls
 * go through the transmitter page view, while the receivers' own reads look the item up on the
 * page directly. convertItem builds a fresh context for each call, runs the model's register map
 * and turns the result into an export line.
 */
#include "rxpagecontext.h"

#include "chipwidget.h"
#include "edititem.h"
#include "rxregistermap.h"

#include <QCoreApplication>

RxPageContext::RxPageContext(ChipWidget* page) : page(page), common(page) {}

bool RxPageContext::convertItem(ChipWidget* page, const RxModel& model, EditItem* item, int eid)
{
    RxPageContext context(page);
    switch (RxRegisterMap(model).convert(eid, context)) {
    case RxRegisterMap::Export::ItemName:
        page->appendExportLine(item);
        return true;
    // FixedName uses the model's stored name instead of the item's own name. The name is
    // translated in the page's class context unless the model marks it untranslated.
    case RxRegisterMap::Export::FixedName: {
        const RxModel::ExportName name = model.exportNames.value(eid);
        page->appendExportLine(name.translated
                                   ? QCoreApplication::translate(page->metaObject()->className(), name.text)
                                   : QString::fromLatin1(name.text),
                               item);
        return true;
    }
    // NotHandled writes no export line, and the false result tells the caller that no rule
    // applied.
    case RxRegisterMap::Export::NotHandled:
        break;
    }
    return false;
}

float RxPageContext::itemFloat(int eid)
{
    return common.itemFloat(eid);
}

int RxPageContext::itemIndex(int eid)
{
    return common.itemIndex(eid);
}

int RxPageContext::itemFirstOptionValue(int eid)
{
    return common.itemFirstOptionValue(eid);
}

int RxPageContext::itemValue(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->toInt(0) : 0;
}

quint32 RxPageContext::itemHex(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->toUInt(16) : 0;
}

bool RxPageContext::itemEnabled(int eid)
{
    return ChipWidget::isItemEnabled(page->getEditItem(eid));
}

quint8 RxPageContext::regGet(quint8 addr)
{
    return common.regGet(addr);
}

void RxPageContext::regSet(quint8 addr, quint8 value)
{
    common.regSet(addr, value);
}

void RxPageContext::applyPowerPreset(int group, int key)
{
    common.applyPowerPreset(group, key);
}
