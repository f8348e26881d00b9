#pragma once

#include "taviitemlist.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// One Tavi request or response: command byte plus items, and the frame codec.
//
// Frame: 0xBB, cmd, L (16 bit), items, CRC-16 (high byte first), 0x55 — all big-endian, L = item
// bytes + 2, CRC over cmd..last item byte (CRC-16/MCRF4XX). Item: wire length (data + 5), oid
// (16 bit), reply (8 bit), data. A plain value: it crosses threads by copy. The codec does no I/O.
class TaviPacket
{
public:
    // Frames stop taking items once they have passed this many bytes (header and items).
    static constexpr int kFrameSoftLimit = 800;

    void setCmd(int value) { command = static_cast<quint8>(value); }
    int cmd() const { return command; }
    int head() const { return headByte; }
    int length() const { return lengthField; }
    int crc() const { return crcValue; }
    int tail() const { return tailByte; }

    TaviItemList items() const { return list; }
    void setItems(const TaviItemList& items) { list = items; }
    void clearItems() { list.clear(); }
    void appendItem(const TaviItem& item) { list.append(item); }

    void addItem(int oid, uint value, ushort width) { list.addItem(oid, value, width); }
    void addItem(int oid) { list.addItem(oid); }
    bool addItem(int oid, const char* data, ushort length) { return list.addItem(oid, data, length); }
    bool addItem(int oid, const QByteArray& data) { return list.addItem(oid, data); }

    // Replaces `frame` with one frame built from the front of the item list; the items it used are
    // removed, so callers encode from a copy and call again with a fresh array while items remain.
    // False when there were no items (an empty frame is still produced) or when the next item
    // cannot fit the 16-bit length fields (nothing is produced or removed then).
    bool encodeFrame(QByteArray& frame);

    // Checks one complete frame and, when it is sound, appends its items to this packet's list,
    // so several answer frames accumulate into one response. Decoded items carry the board's
    // result code in `reply` and the claimed data count in `len`.
    bool decodeFrame(const QByteArray& frame);

    // The largest reply among the items; 0 for an empty list.
    int resultCode() const;
    QString resultText() const { return resultText(static_cast<uint>(resultCode())); }
    static QString resultText(uint code);

    static quint16 crc16(const char* data, int length, quint16 init);

private:
    quint8 headByte = 0;
    quint8 command = 0;
    quint16 lengthField = 0;
    TaviItemList list;
    quint16 crcValue = 0;
    quint8 tailByte = 0;
};

Q_DECLARE_METATYPE(TaviPacket)
