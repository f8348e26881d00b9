#pragma once

#include "stoptoken.h"

// The instrument readings of the bench tests, each with its success: a query that times out or
// an answer that is not a number is a failed reading, which ends the run instead of being taken
// for a measured 0.
namespace BenchReadings {

// The analyzer's marker-1 peak frequency in Hz.
bool peakFrequency(float& hz);
// The analyzer's marker-1 peak power in dBm.
bool peakPower(float& dbm);
// Both in one hand-over to the analyzer's thread, with the traffic of peakFrequency() then
// peakPower(): the power is asked for only after a frequency that is a number, and not once
// `stop` is stopped. How many of the two were read: 0 (the frequency failed), 1 (the power) or 2.
int peakFrequencyAndPower(float& hz, float& dbm, const StopToken& stop);
// The ammeter's current in microamperes; the reading is not asked for once `stop` is stopped.
bool current(float& microamperes, const StopToken& stop);

// A reading divided by 1000 once per unit step (Hz, KHz, MHz; uA, mA, A), in single precision.
float scaled(float value, int unitIndex);

} // namespace BenchReadings
