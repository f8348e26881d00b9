#pragma once

#include <csignal>
#include <sys/resource.h>

// Caps the size of files this process may write, so that a write fails as on a full disk, also
// for root. The previous limit returns when the object goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &saved);
    }
    bool isActive() const { return active; }

private:
    rlimit saved{};
    bool active = false;
};
