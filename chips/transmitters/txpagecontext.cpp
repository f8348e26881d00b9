/*
 * Adapts a ChipWidget to TxRegisterContext, so the register map can read the page's edit items and
 * write its register image. convertItem builds a fresh context and map on each call and turns the
 * map's Export result into the page's export line.
 */
#include "txpagecontext.h"

#include "chipwidget.h"
#include "edititem.h"
#include "txregistermap.h"

#include <QCoreApplication>

TxPageContext::TxPageContext(ChipWidget* page) : page(page) {}

bool TxPageContext::convertItem(ChipWidget* page, const TxModel& model, EditItem* item, int eid)
{
    TxPageContext context(page);
    switch (TxRegisterMap(model).convert(eid, context)) {
    case TxRegisterMap::Export::ItemName:
        page->appendExportLine(item);
        return true;
    case TxRegisterMap::Export::DirectMode:
        // Direct Mode items are exported under the translated fixed name instead of their own.
        page->appendExportLine(QCoreApplication::translate(page->metaObject()->className(), "Direct Mode"), item);
        return true;
    case TxRegisterMap::Export::NotHandled:
        break;
    }
    return false;
}

float TxPageContext::itemFloat(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->toFloat() : 0.0f;
}

int TxPageContext::itemIndex(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->currentIndex() : 0;
}

int TxPageContext::itemFirstOptionValue(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    // With no item the value is -1, the same as for an item without options, so the power preset
    // is skipped.
    return item ? item->itemValue(0, 0) : -1;
}

quint8 TxPageContext::regGet(quint8 addr)
{
    return page->regGet(addr);
}

void TxPageContext::regSet(quint8 addr, quint8 value)
{
    page->regSet(addr, value);
}

void TxPageContext::applyPowerPreset(int group, int key)
{
    page->applyRegPreset(page->regPreset(group, key));
}
