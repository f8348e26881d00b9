#include "taviframesearch.h"

#include "taviprotocol.h"

namespace {

constexpr quint8 kStartByte = TaviProtocol::Frame::StartByte;
constexpr quint8 kEndByte = TaviProtocol::Frame::EndByte;
constexpr int kCrcSize = 2;

// Whether a frame with this command byte and length field can come from the board: it answers with
// the command of the request, and its length covers the CRC and whole items. Anything else is a
// start byte in the noise, however far its length field reaches.
bool canBeBoardFrame(int command, int length)
{
    using namespace TaviProtocol;
    const bool knownCommand =
        command == Command::Read || command == Command::Write || command == Command::CustomAddresses;
    const int itemBytes = length - kCrcSize;
    return knownCommand && (itemBytes == 0 || itemBytes >= Frame::ItemHeaderSize);
}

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
            if (canBeBoardFrame(static_cast<quint8>(buffer.at(start + 1)), length)) {
                if (available < length + 5)
                    return false;
                if (static_cast<quint8>(buffer.at(start + length + 4)) == kEndByte) {
                    frame = buffer.mid(start, length + 5);
                    return true;
                }
            }
            ++start;
        }
        if (stop && stop())
            return false;
    }
}
