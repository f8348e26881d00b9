/*
 * Encodes, checks and splits the test frames. A frame is a start byte, a command byte and a 16-bit
 * big-endian length, then items that each hold their own length, object id, reply byte and data,
 * then a 16-bit CRC and an end byte. simTakeFrame cuts whole frames from a stream, and
 * simParseFrame validates them.
 */
#include "simframe.h"

#include <QStringList>

quint32 SimItem::value() const
{
    quint32 v = 0;
    // Only the last four data bytes count, read big-endian: data 01 02 03 04 05 gives 0x02030405,
    // and empty data gives 0.
    for (int i = qMax(0, data.size() - 4); i < data.size(); ++i)
        v = (v << 8) | static_cast<quint8>(data[i]);
    return v;
}

const SimItem* SimFrame::item(int oid) const
{
    for (const SimItem& i : items) {
        if (i.oid == oid)
            return &i;
    }
    return nullptr;
}

quint16 simCrc16(const char* data, int size)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < size; ++i) {
        crc ^= static_cast<quint8>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0x8408) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

namespace {

void put16(QByteArray& out, int v)
{
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

int get8(const QByteArray& b, int i)
{
    return i >= 0 && i < b.size() ? static_cast<quint8>(b[i]) : -1;
}

int get16(const QByteArray& b, int i)
{
    const int hi = get8(b, i);
    const int lo = get8(b, i + 1);
    return hi < 0 || lo < 0 ? -1 : (hi << 8) | lo;
}

} // namespace

QByteArray simEncodeFrame(int cmd, const QVector<SimItem>& items)
{
    QByteArray body;
    for (const SimItem& i : items) {
        // An item's length includes its own 5 header bytes, so 3 data bytes give 8.
        put16(body, i.data.size() + 5);
        put16(body, i.oid);
        body.append(static_cast<char>(i.reply));
        body.append(i.data);
    }
    QByteArray frame;
    frame.append(static_cast<char>(0xBB));
    frame.append(static_cast<char>(cmd));
    // The length covers the body plus the 2 CRC bytes, so the whole frame is this value plus 5.
    put16(frame, body.size() + 2);
    frame.append(body);
    put16(frame, simCrc16(frame.constData() + 1, frame.size() - 1));
    frame.append(static_cast<char>(0x55));
    return frame;
}

SimFrame simParseFrame(const QByteArray& raw)
{
    SimFrame f;
    f.raw = raw;
    const int size = raw.size();
    // A frame that is too short, lacks its end markers or whose length disagrees with its byte
    // count returns before valid is set.
    if (size < 7 || get8(raw, 0) != 0xBB || get8(raw, size - 1) != 0x55 || get16(raw, 2) + 5 != size)
        return f;
    f.cmd = get8(raw, 1);
    const int end = size - 3; // CRC position
    int p = 4;
    // The loop stops when fewer than 5 bytes remain before the CRC. p must then sit exactly on the
    // CRC, or the item lengths do not fill the body.
    while (p + 5 <= end) {
        const int n = get16(raw, p);
        if (n < 5 || p + n > end)
            return f;
        SimItem i;
        i.oid = get16(raw, p + 2);
        i.reply = get8(raw, p + 4);
        i.data = raw.mid(p + 5, n - 5);
        f.items.append(i);
        p += n;
    }
    if (p != end)
        return f;
    // The CRC covers everything after the start byte up to the CRC itself. An empty frame is 7
    // bytes, so it covers bytes 1 to 3.
    f.valid = simCrc16(raw.constData() + 1, size - 4) == get16(raw, end);
    return f;
}

bool simTakeFrame(QByteArray& buffer, QByteArray& frame)
{
    for (;;) {
        const int start = buffer.indexOf(static_cast<char>(0xBB));
        if (start < 0) {
            buffer.clear();
            return false;
        }
        buffer.remove(0, start);
        if (buffer.size() < 4)
            return false;
        const int size = get16(buffer, 2) + 5;
        if (buffer.size() < size)
            return false;
        // If the length does not land on the end byte, the start byte was really data, so the scan
        // resumes one byte later.
        if (get8(buffer, size - 1) == 0x55) {
            frame = buffer.left(size);
            buffer.remove(0, size);
            return true;
        }
        buffer.remove(0, 1);
    }
}

QString frameText(const SimFrame& frame)
{
    QStringList items;
    for (const SimItem& item : frame.items)
        items.append(QString::number(item.oid, 16) + QLatin1Char(':') +
                     QString::fromLatin1(item.data.toHex()));
    // For example, command 2 with object id 0x1007 and data 01 gives "2|1007:01".
    return QString::number(frame.cmd) + QLatin1Char('|') + items.join(QLatin1Char(' '));
}
