#pragma once

#include <QString>

class TaviPacket;

// One board request of a chip page or the burner, sent through SerialManager with the same tries and
// time-out everywhere, and judged by the board's result code.
class BoardExchange
{
public:
    // True on result code 0. A refused exchange and result code 1 leave error as it was (the caller
    // has its own text for them); the board's other codes put their own text into error.
    static bool judge(const TaviPacket& request, QString& error);
};
