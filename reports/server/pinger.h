#pragma once

#include <QString>

// One echo request to a host: true when an echo reply came back. The network check asks through
// this interface so that tests can stand in for the system's ping.
class Pinger
{
public:
    virtual ~Pinger() = default;
    virtual bool ping(const QString& host) = 0;
};
