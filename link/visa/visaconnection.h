#pragma once

#include "visa.h"

// One open instrument session of a backend. The VISA layer serialises the calls on one connection;
// different connections may be used from different threads at the same time.
class VisaConnection
{
public:
    virtual ~VisaConnection() = default;

    // One message. `returned` receives the number of bytes of `data` taken.
    virtual ViStatus write(const QByteArray& data, ViUInt32* returned) = 0;
    // At most `count` bytes into `buffer` (which holds `count` bytes); VI_SUCCESS when the message
    // ended, VI_SUCCESS_MAX_CNT when `count` bytes arrived first, an error otherwise (bytes that did
    // arrive are still counted in `returned`).
    virtual ViStatus read(ViByte* buffer, ViUInt32 count, ViUInt32* returned) = 0;
    virtual ViStatus setAttribute(ViAttr attribute, ViAttrState value) = 0;
};
