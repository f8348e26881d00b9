#pragma once

#include "visabackend.h"

// TCPIP[n]::host::port::SOCKET over a plain TCP stream. A stream has no message boundaries, so
// this backend frames messages with line feeds: a write that does not end in "\n" gets one, and a
// read ends at "\n", at the caller's count or at the time-out. A write starts a new exchange:
// input left over from an earlier one (a late answer) is dropped first, so it can never be taken
// for the answer to the new command.
class VisaSocketBackend : public VisaBackend
{
public:
    bool claims(const VisaResourceName& name) const override;
    QStringList find(const QString& expression) override;
    ViStatus open(const VisaResourceName& name, ViUInt32 openTimeout,
                  std::unique_ptr<VisaConnection>& connection) override;
};
