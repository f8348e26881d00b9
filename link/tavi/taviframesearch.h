#pragma once

#include <QByteArray>

#include <functional>

// Finds the board's answer frame in the bytes read so far, as they arrive: split over several reads
// and with noise around it. A frame is taken by its outline: 0xBB, a cmd byte, the 16-bit length L
// (big-endian), and 0x55 as byte L + 4 (L + 5 bytes); the decoder checks the rest. A 0xBB is judged
// once at least 6 bytes from it are in. One whose cmd byte is no protocol command or whose L cannot
// hold the CRC and whole items is noise and passed over at once (its length would otherwise hold the
// search until that many bytes came); one whose outline does not close on 0x55 is passed over once
// the whole outline is in. The search goes on behind it.
class TaviFrameSearch
{
public:
    // Searches `buffer` from `start` on, moving `start` past bytes that cannot begin a frame. True
    // with `frame` once one is complete; false when more bytes are needed, or when `stop`, asked
    // after every byte passed over, says to give up.
    static bool find(const QByteArray& buffer, int& start, QByteArray& frame,
                     const std::function<bool()>& stop = nullptr);
};
