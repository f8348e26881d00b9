#pragma once

#include "visa.h"

#include <QStringList>

#include <memory>

class VisaConnection;
class VisaResourceName;

// A way to reach instruments: it claims the resource names it serves, lists the resources it can
// see now and opens sessions on them.
class VisaBackend
{
public:
    virtual ~VisaBackend() = default;

    virtual bool claims(const VisaResourceName& name) const = 0;
    // Every resource name the backend can see now; the VISA layer filters them by the expression.
    // A backend that understands the expression itself (the system library) may filter already.
    virtual QStringList find(const QString& expression) = 0;
    virtual ViStatus open(const VisaResourceName& name, ViUInt32 openTimeout,
                          std::unique_ptr<VisaConnection>& connection) = 0;
};
