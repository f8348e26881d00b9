/*
 * Times how late a byte written on the slave side of a fresh pseudo-terminal pair is seen by a
 * thread polling the master, which is how the simulators read. Each sample idles, clears the
 * shared read time, writes one byte and waits up to 100 ms for the reader to publish its clock.
 * Samples that never arrive are dropped, and the 10th percentile of the sorted delays is returned.
 */
#include "ptydelivery.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace PtyDelivery {

std::chrono::nanoseconds requestLead(int samples, int idleMs)
{
    using Clock = std::chrono::steady_clock;
    int master = -1;
    int slave = -1;
    // With no samples or no pair, the lead is zero.
    if (samples <= 0 || ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return {};
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);

    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> readAt{0};
    // Reads the way the simulators do: poll on the master, then read, then take the time.
    std::thread reader([&] {
        char byte;
        while (!stop.load()) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN) && ::read(master, &byte, 1) == 1)
                readAt.store(Clock::now().time_since_epoch().count());
        }
    });

    std::vector<Clock::duration> hops;
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        readAt.store(0);
        const char byte = 'x';
        if (::write(slave, &byte, 1) != 1)
            break;
        const Clock::time_point written = Clock::now();
        const Clock::time_point until = written + std::chrono::milliseconds(100);
        while (readAt.load() == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const Clock::rep at = readAt.load();
        if (at != 0)
            hops.push_back(std::max(Clock::duration{}, Clock::time_point(Clock::duration(at)) - written));
    }
    stop.store(true);
    reader.join();
    ::close(slave);
    ::close(master);
    if (hops.empty())
        return {};
    std::sort(hops.begin(), hops.end());
    // With 200 samples this is index 20; with fewer than 10, it is the smallest delay.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(hops[hops.size() / 10]);
}

} // namespace PtyDelivery
