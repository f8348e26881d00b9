#pragma once

class ChipWidget;

// Edit-item rules that both receiver pages share.
class RxHookRules
{
public:
    // The crystal of the chosen fixed channel: while the channel mode 0x0106 is at index 0 (fixed
    // channels), the RF item's option index sets the crystal item 0x0101. requireEnabled: only
    // while the channel-mode item is enabled.
    static void fixedChannelCrystal(ChipWidget* page, bool requireEnabled);
};
