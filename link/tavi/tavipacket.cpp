/*
 * Converts between a packet's items and one framed wire message. encodeFrame takes items from the
 * front of the list while they fit, writes the start byte, command, length, items, CRC and end
 * byte, then removes what it sent, so repeated calls drain a long list one frame at a time.
 * decodeFrame checks the outline, walks the items, verifies the CRC and end byte, and only then
 * appends the items it found. A rejected frame leaves the item list untouched, although the header
 * fields read before the failure are already stored.
 */
#include "tavipacket.h"

#include "taviprotocol.h"
#include "utils.h"

namespace {

constexpr quint8 kStartByte = TaviProtocol::Frame::StartByte;
constexpr quint8 kEndByte = TaviProtocol::Frame::EndByte;
constexpr int kHeaderSize = 4;
constexpr int kItemHeaderSize = TaviProtocol::Frame::ItemHeaderSize;
constexpr int kMaxLengthField = 0xFFFF;

void appendBigEndian16(QByteArray& out, int value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

int byteAt(const QByteArray& bytes, int i)
{
    // QByteArray::at() past the end is undefined in release builds; frames come from outside.
    if (i < 0 || i >= bytes.size())
        return 0;
    return static_cast<quint8>(bytes.at(i));
}

int bigEndian16At(const QByteArray& bytes, int i)
{
    return (byteAt(bytes, i) << 8) | byteAt(bytes, i + 1);
}

} // namespace

bool TaviPacket::encodeFrame(QByteArray& frame)
{
    // Size the frame first: items are taken while the frame has not passed the soft limit, and
    // the one that crosses it still goes in, unless it would overflow the 16-bit length field.
    int bytes = kHeaderSize;
    int taken = 0;
    const int available = list.size();
    while (taken < available && bytes <= kFrameSoftLimit) {
        const int dataSize = list.at(taken).data.size();
        // An oversized item stops the take; if it is the first, no frame is built at all.
        if (dataSize > TaviItemList::kMaxItemData)
            break;
        const int itemBytes = kItemHeaderSize + dataSize;
        // L = bytes - 2 once this item is in.
        if (bytes + itemBytes - 2 > kMaxLengthField)
            break;
        bytes += itemBytes;
        ++taken;
    }
    if (available > 0 && taken == 0) {
        frame.clear();
        return false;
    }

    frame.clear();
    // The 3 extra bytes are for the CRC and the end byte.
    frame.reserve(bytes + 3);
    frame.append(static_cast<char>(kStartByte));
    frame.append(static_cast<char>(command));
    // The length field counts the items and the CRC. For example, items with 3 and 0 data bytes
    // give bytes = 4 + 8 + 5 = 17, so L = 15, and the finished frame is 20 bytes, which is L + 5.
    appendBigEndian16(frame, bytes - 2);
    for (int i = 0; i < taken; ++i) {
        const TaviItem item = list.at(i);
        appendBigEndian16(frame, item.data.size() + kItemHeaderSize);
        appendBigEndian16(frame, item.oid);
        frame.append(static_cast<char>(item.reply & 0xFF));
        frame.append(item.data);
    }
    // The sent items are removed, so the next call starts at the first unsent one.
    list.removeFirst(taken);

    // The CRC covers everything after the start byte up to the last item byte, seeded with 0xFFFF;
    // decodeFrame checks the same span.
    const quint16 sum = crc16(frame.constData() + 1, frame.size() - 1, 0xFFFF);
    appendBigEndian16(frame, sum);
    frame.append(static_cast<char>(kEndByte));
    // An empty packet still produces an item-less frame, but it reports false.
    return taken > 0;
}

bool TaviPacket::decodeFrame(const QByteArray& frame)
{
    const int size = frame.size();
    // A frame of 5 bytes or fewer cannot carry any length beyond its framing.
    if (size <= 5)
        return false;
    if (byteAt(frame, 0) != kStartByte)
        return false;
    headByte = kStartByte;
    command = static_cast<quint8>(byteAt(frame, 1));
    lengthField = static_cast<quint16>(bigEndian16At(frame, 2));
    // The length field must match the frame exactly; any missing or trailing bytes reject it.
    if (size != lengthField + 5)
        return false;

    TaviItemList found;
    int p = kHeaderSize;
    while (p < size - 3) {
        TaviItem item;
        const int n = bigEndian16At(frame, p);
        item.oid = bigEndian16At(frame, p + 2);
        item.reply = byteAt(frame, p + 4);
        item.len = n - kItemHeaderSize;
        // Data is taken only when the claimed item length exceeds the header and still ends before
        // the CRC and end byte. For example, n = 7 at p = 4 in a 14-byte frame leaves 14 - 4 - 8 =
        // 2, so 2 data bytes are read and p becomes 11, the CRC's position. Otherwise only the 5
        // header bytes are stepped over, and len keeps the claimed count.
        if (n > kItemHeaderSize && n - kItemHeaderSize <= size - p - 8) {
            item.data = frame.mid(p + kItemHeaderSize, n - kItemHeaderSize);
            p += n;
        } else {
            p += kItemHeaderSize;
        }
        found.append(item);
    }
    // The walk must land exactly on the CRC; a frame whose items end inside another item is
    // rejected.
    if (p != size - 3)
        return false;

    crcValue = crc16(frame.constData() + 1, size - 4, 0xFFFF);
    if (crcValue != bigEndian16At(frame, size - 3))
        return false;
    if (byteAt(frame, size - 1) != kEndByte)
        return false;
    tailByte = kEndByte;

    // Found items are appended after any the packet already holds.
    for (int i = 0; i < found.size(); ++i)
        list.append(found.at(i));
    return true;
}

int TaviPacket::resultCode() const
{
    int code = 0;
    // The highest reply code among the items wins; an empty list gives 0.
    for (int i = 0; i < list.size(); ++i)
        code = qMax(code, list.at(i).reply);
    return code;
}

QString TaviPacket::resultText(uint code)
{
    using namespace TaviProtocol;
    switch (code) {
    case Result::Fail:
        return QStringLiteral("Fail");
    case Result::Timeout:
        return QStringLiteral("No response timeout!");
    case Result::NotSupported:
        return QStringLiteral("This function is not supported in this version!");
    case Result::NotConnected:
        return QStringLiteral("Not connected to the chip!");
    case Result::AlreadyBurned:
        return QStringLiteral("Has been burned, do you want to continue?");
    case Result::ChipMismatch:
        return QStringLiteral("The chip does not match the configuration!");
    default:
        // Any code without a message, the success code included, gives an empty string.
        return QString();
    }
}

quint16 TaviPacket::crc16(const char* data, int length, quint16 init)
{
    // Delegates to the shared crc16 routine and keeps the low 16 bits.
    return static_cast<quint16>(::crc16(data, length, init));
}
