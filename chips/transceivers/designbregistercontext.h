#pragma once

#include "trxregistercontext.h"

// The design-B register rules read one thing more than the design-A ones: whether an item is
// enabled (the four timers share one resolution computed over the enabled ones).
class DesignBRegisterContext : public TrxRegisterContext
{
public:
    // False for an item the page lacks.
    virtual bool itemEnabled(int eid) = 0;
};
