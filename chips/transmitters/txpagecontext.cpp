#include "txpagecontext.h"

#include "chipwidget.h"
#include "edititem.h"

TxPageContext::TxPageContext(ChipWidget* page) : page(page) {}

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
