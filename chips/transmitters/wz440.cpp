#include "wz440.h"

#include "arrow.h"
#include "edititem.h"
#include "rxblockdiagram.h"
#include "rxhookrules.h"
#include "rxpagecontext.h"
#include "wz440registers.h"

namespace {
constexpr int kChipTab = 0x20;
}

WZ440::WZ440(S_ChipsTable chip, QWidget* parent) : ChipWidget(std::move(chip), parent) {}

WZ440::~WZ440() = default;

bool WZ440::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    // This chip has items that only document the setting: they take no part in the image and
    // leave no debug line.
    return RxPageContext::convertItem(this, WZ440Registers::model(), item, row.eid);
}

QGroupBox* WZ440::createDiagramBox(int packetIndex)
{
    Q_UNUSED(packetIndex)
    auto* arrow = new Arrow(4);
    arrow->setText(tr("Data"));
    dataArrow = arrow;
    return RxBlockDiagram::build(this, kChipTab, arrow);
}

void WZ440::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    Q_UNUSED(index)
    if (item->eid() == 0x0100)
        RxHookRules::fixedChannelCrystal(this, false);
}
