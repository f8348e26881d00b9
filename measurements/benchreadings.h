#pragma once

#include "followon.h"

// The instrument readings of the bench tests, each with its success: a query that times out or
// an answer that is not a number is a failed reading, which ends the run instead of being taken
// for a measured 0.
namespace BenchReadings {

// The analyzer's marker-1 peak frequency in Hz.
bool peakFrequency(float& hz);
// The analyzer's marker-1 peak power in dBm.
bool peakPower(float& dbm);
// Both in one hand-over to the analyzer's thread, with the traffic of peakFrequency() then
// peakPower(): the power is asked for only after a frequency that is a number, and not after
// stopMarkerReads(). How many of the two were read: 0 (the frequency failed), 1 (the power) or 2.
int peakFrequencyAndPower(float& hz, float& dbm);
// Makes a running peakFrequencyAndPower() ask for nothing more; also one prepared and not yet
// awaited.
void stopMarkerReads();
// The ammeter's current in microamperes.
bool current(float& microamperes);

// peakFrequencyAndPower() and current() in two halves: made ready to follow the request before
// them (FollowOn), `next` following the markers once both are numbers; then awaited. Null when
// the instrument cannot be asked now (not connected, busy): the plain reading in turn says why.
FollowOnPtr prepareFrequencyAndPower(const FollowOnPtr& next);
int awaitFrequencyAndPower(FollowOn& reads, float& hz, float& dbm);
FollowOnPtr prepareCurrent();
bool awaitCurrent(FollowOn& reads, float& microamperes);

// A reading divided by 1000 once per unit step (Hz, KHz, MHz; uA, mA, A), in single precision.
float scaled(float value, int unitIndex);

} // namespace BenchReadings
