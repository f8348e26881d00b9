#pragma once

#include "rxmodel.h"

// Register rules of the receiver WZ440: one IF, one data-rate table, three timers.
class WZ440Registers
{
public:
    static const RxModel& model();
};
