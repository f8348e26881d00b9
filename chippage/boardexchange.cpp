/*
 * Sends one board request through SerialManager, with three tries and a three-second time-out, and
 * turns the reply's result code into success, a silent failure or the board's own error text.
 */
#include "boardexchange.h"

#include "serialmanager.h"
#include "tavipacket.h"
#include "taviprotocol.h"

namespace {
constexpr int kRequestTries = 3;
constexpr int kRequestTimeoutMs = 3000;
} // namespace

bool BoardExchange::judge(const TaviPacket& request, QString& error)
{
    TaviPacket response;
    if (!SerialManager::instance()->writeReadTavi(request, response, kRequestTries, kRequestTimeoutMs))
        return false;
    const int code = response.resultCode();
    if (code == TaviProtocol::Result::Ok)
        return true;
    if (code != TaviProtocol::Result::Fail)
        error = response.resultText();
    return false;
}
