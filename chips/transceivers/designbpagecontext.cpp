/*
 * Looks the Eid up in the page's edit items; an Eid that is not found passes nullptr to
 * ChipWidget::isItemEnabled.
 */
#include "designbpagecontext.h"

#include "chipwidget.h"
#include "edititem.h"

DesignBPageContext::DesignBPageContext(ChipWidget* page) : page(page), items(page) {}

bool DesignBPageContext::itemEnabled(int eid)
{
    const QMap<int, EditItem*> all = page->editItems();
    return ChipWidget::isItemEnabled(all.value(eid, nullptr));
}
