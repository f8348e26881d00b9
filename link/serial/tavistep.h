#pragma once

#include "tavipacket.h"

#include <functional>

// One board exchange of a sequence: its request, and whether its answer lets the next go out.
// `accepts` runs on the device thread and must only read the answer.
struct TaviStep
{
    TaviPacket request;
    std::function<bool(const TaviPacket& answer)> accepts;
};
