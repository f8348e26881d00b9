/*
 * Builds the WZ440 receiver rules once, on first call: no mode item, three timer items, and the
 * Eids the receiver conversion takes.
 */
#include "wz440registers.h"

const RxModel& WZ440Registers::model()
{
    static const RxModel rules = [] {
        RxModel m;
        m.partNumber = "WZ440";
        m.hasMode = false;
        m.timerEids = {0x2207, 0x2208, 0x220A};
        m.timerFallbackStart = 0;
        m.handledEids = {0x0100, 0x0101, 0x0103, 0x0105, 0x0106, 0x2001, 0x2002, 0x2003,
                         0x2007, 0x2201, 0x2202, 0x2203, 0x2206, 0x2207, 0x2208, 0x220A};
        return m;
    }();
    return rules;
}
