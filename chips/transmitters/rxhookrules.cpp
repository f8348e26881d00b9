/*
 * Sets the crystal item from the chosen fixed channel on a receiver page. It reads the
 * channel-mode and RF items and writes only the crystal item's text. If any item is missing, or
 * the mode is not index 0, nothing changes.
 */
#include "rxhookrules.h"

#include "chipwidget.h"
#include "edititem.h"

#include <QStringList>

namespace {
constexpr int kRf = 0x0100;
constexpr int kCrystal = 0x0101;
constexpr int kChannelMode = 0x0106;
} // namespace

void RxHookRules::fixedChannelCrystal(ChipWidget* page, bool requireEnabled)
{
    // The crystals that put the four fixed channels on a zero synthesizer fraction.
    static const QStringList crystals = {QStringLiteral("26.2774"), QStringLiteral("27.1412"),
                                         QStringLiteral("26.3236"), QStringLiteral("26.1522")};
    const EditItem* channelMode = page->getEditItem(kChannelMode);
    if (!channelMode || channelMode->currentIndex() != 0)
        return;
    if (requireEnabled && !ChipWidget::isItemEnabled(channelMode))
        return;
    const EditItem* rf = page->getEditItem(kRf);
    if (!rf)
        return;
    const int channel = rf->currentIndex();
    // A negative RF index, or one past the four crystals, leaves the crystal text as it was.
    if (channel < 0 || channel >= crystals.size())
        return;
    if (EditItem* crystal = page->getEditItem(kCrystal))
        crystal->setText(crystals.at(channel));
}
