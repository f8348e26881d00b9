#pragma once

#include "txregistercontext.h"

// What a receiver register map reads besides the transmitter's view: an item's text as a number in
// its own base, as a 32-bit hexadecimal number, and whether the item is enabled.
class RxRegisterContext : public TxRegisterContext
{
public:
    // The text in the item's own number base (the option index when the text is no number).
    virtual int itemValue(int eid) = 0;
    // The text as an unsigned hexadecimal number ("0x" allowed; 0 when it is no number).
    virtual quint32 itemHex(int eid) = 0;
    virtual bool itemEnabled(int eid) = 0;
};
