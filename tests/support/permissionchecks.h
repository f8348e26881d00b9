#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Folder and file permissions hold for this thread while the object lives, also when the tests
// run as root: the capability to override them is dropped from the thread's effective set and
// given back at the end. Lets a test see a folder that refuses new files but a file that can be written.
class PermissionChecks
{
public:
    PermissionChecks()
    {
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~PermissionChecks()
    {
        if (active)
            syscall(SYS_capset, &header, saved);
    }
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;
    bool isActive() const { return active; }

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool active = false;
};
