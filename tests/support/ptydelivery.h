#pragma once

#include <chrono>

// How late a simulator on a pseudo-terminal sees a request: the time from the end of a write on
// the slave side until a thread that has idled in poll() on the master returns from its read. The
// kernel hands pseudo-terminal input on through a worker thread before the reader wakes, a hop a
// board or meter on a real line does not make (it sees each byte as it comes off the wire). The
// simulators can stamp arrival this much earlier (setArrivalLead) so that the hop is not charged
// to the program. Measured on a pair of its own, `samples` times with `idleMs` between requests
// (the reader's pause between a run's exchanges); the result is the 10th percentile, so the stamp
// is moved by less than the hop most of the time.
namespace PtyDelivery {

std::chrono::nanoseconds requestLead(int samples = 200, int idleMs = 3);

} // namespace PtyDelivery
