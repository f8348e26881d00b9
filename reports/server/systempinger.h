#pragma once

#include "pinger.h"

// The operating system's ping command, run without a shell and with a bounded wait.
// Linux: "ping -c 1 -W 2 <host>", judged by its exit code. Windows: "ping <host> -n 1", judged by
// "TTL" in its output.
class SystemPinger : public Pinger
{
public:
    bool ping(const QString& host) override;
};
