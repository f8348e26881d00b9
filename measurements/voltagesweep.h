#pragma once

#include <QtGlobal>

// The supply voltages of a sweep, single precision: each next voltage is the previous one plus the
// step, taken through its six-digit text as the voltage item shows it. Pure functions, so the
// number of points and the end of a sweep can be checked without a window.
namespace VoltageSweep {

// The voltage after `volts`: volts + step through QString::number(value, 'g', 6).
float next(float volts, float step);
// The voltages Min, next(Min), ... not above Max. False when the sweep would never end: a step of 0
// or below, or one too small to change a voltage on the way. Min above Max counts 0.
bool count(float min, float step, float max, quint64& points);

} // namespace VoltageSweep
