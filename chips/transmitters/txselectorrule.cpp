/*
 * Turns the indices of the two clock-pin selectors into a one-byte key and maps the few listed
 * keys to the step and ratio items they leave enabled and the step items to refill.
 */
#include "txselectorrule.h"

quint8 TxSelectorRule::key(int index1, int index2)
{
    // Example: index 2 on 0x3701 and 1 on 0x3702 gives 2 + 16 = 0x12; the mask keeps any sum
    // inside one byte.
    return static_cast<quint8>(static_cast<unsigned>(index1 + 16 * index2) & 0xFF);
}

std::optional<TxSelectorRule::State> TxSelectorRule::lookup(quint8 key)
{
    State state;
    switch (key) {
    case 0x00:
        break;
    case 0x01:
    case 0x10:
    case 0x11:
        state.ratio = true;
        break;
    case 0x02:
    case 0x20:
        state.step1 = true;
        state.refill = {0x3703};
        break;
    case 0x12:
    case 0x21:
        state.step1 = true;
        state.ratio = true;
        state.refill = {0x3703};
        break;
    case 0x22:
        state.step1 = state.step2 = state.step3 = true;
        state.refill = {0x3703, 0x3704, 0x3705};
        break;
    default:
        return std::nullopt;
    }
    return state;
}
