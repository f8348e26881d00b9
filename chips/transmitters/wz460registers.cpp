/*
 * Builds the WZ460 receiver rules once, on first call: a mode item, four timer items, the Eids the
 * receiver conversion takes, and export labels for the wake-on-radio, sync word and payload items.
 */
#include "wz460registers.h"

#include <QtGlobal>

const RxModel& WZ460Registers::model()
{
    static const RxModel rules = [] {
        RxModel m;
        m.partNumber = "WZ460";
        m.hasMode = true;
        m.timerEids = {0x2207, 0x2208, 0x2209, 0x220A};
        m.timerFallbackStart = 1;
        m.handledEids = {0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x1000, 0x2001, 0x2002,
                         0x2003, 0x2007, 0x2101, 0x2104, 0x2200, 0x2201, 0x2202, 0x2203, 0x2204, 0x2205,
                         0x2206, 0x2207, 0x2208, 0x2209, 0x220A, 0x2301, 0x2401, 0x2402, 0x2403, 0x2501,
                         0x2502, 0x2503, 0x2504, 0x2506, 0x2701, 0x2801, 0x2802, 0x2803};
        // Each entry pairs an Eid with its export label and a flag. Only the WOR label is left
        // unmarked for translation, and it alone has the flag false.
        m.exportNames = {{0x2200, {"WOR", false}},
                         {0x2201, {QT_TRANSLATE_NOOP("WZ460", "WOR Mode"), true}},
                         {0x2401, {QT_TRANSLATE_NOOP("WZ460", "SyncWord Length"), true}},
                         {0x2402, {QT_TRANSLATE_NOOP("WZ460", "SyncWord Order"), true}},
                         {0x2403, {QT_TRANSLATE_NOOP("WZ460", "SyncWord Value"), true}},
                         {0x2501, {QT_TRANSLATE_NOOP("WZ460", "Payload Manchester"), true}},
                         {0x2506, {QT_TRANSLATE_NOOP("WZ460", "Payload Length"), true}}};
        return m;
    }();
    // The same object is returned on every call, so callers may keep the reference.
    return rules;
}
