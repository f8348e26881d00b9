/*
 * Implements the register context over a ChipWidget. Every item read looks up the Eid and returns
 * a neutral value when the item is missing. Register reads, writes and presets go straight to the
 * page's register image.
 */
#include "trxpagecontext.h"

#include "chipwidget.h"
#include "edititem.h"

TrxPageContext::TrxPageContext(ChipWidget* page) : page(page) {}

float TrxPageContext::itemFloat(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->toFloat() : 0.0f;
}

int TrxPageContext::itemIndex(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->currentIndex() : 0;
}

int TrxPageContext::itemFirstOptionValue(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    // A missing item gives -1 here rather than 0, the same value the interface uses for an item
    // that shows no options.
    return item ? item->itemValue(0, 0) : -1;
}

QString TrxPageContext::itemText(int eid)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->text() : QString();
}

int TrxPageContext::itemInt(int eid, int base)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->toInt(base) : 0;
}

uint TrxPageContext::itemUInt(int eid, int base)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->toUInt(base) : 0;
}

quint64 TrxPageContext::itemULongLong(int eid, int base)
{
    const EditItem* item = page->getEditItem(eid);
    return item ? item->toULongLong(base) : 0;
}

quint8 TrxPageContext::regGet(quint8 addr)
{
    return page->regGet(addr);
}

void TrxPageContext::regSet(quint8 addr, quint8 value)
{
    page->regSet(addr, value);
}

void TrxPageContext::applyPowerPreset(int group, int key)
{
    // The preset is looked up by group and key, then merged into the page's image.
    page->applyRegPreset(page->regPreset(group, key));
}
