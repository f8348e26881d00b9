#include "taviframesearch.h"

namespace {

constexpr quint8 kStartByte = 0xBB;
constexpr quint8 kEndByte = 0x55;

} // namespace

bool TaviFrameSearch::find(const QByteArray& buffer, int& start, QByteArray& frame,
                           const std::function<bool()>& stop)
{
    for (;;) {
        const int available = buffer.size() - start;
        if (available <= 0)
            return false;
        if (static_cast<quint8>(buffer.at(start)) != kStartByte) {
            ++start;
        } else {
            if (available < 6)
                return false;
            const int length =
                (static_cast<quint8>(buffer.at(start + 2)) << 8) | static_cast<quint8>(buffer.at(start + 3));
            if (available < length + 5)
                return false;
            if (static_cast<quint8>(buffer.at(start + length + 4)) == kEndByte) {
                frame = buffer.mid(start, length + 5);
                return true;
            }
            ++start;
        }
        if (stop && stop())
            return false;
    }
}
