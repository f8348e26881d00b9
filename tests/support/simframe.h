#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <chrono>

// The board side's own reading of the Tavi frame layout, kept apart from the program's codec so
// that each checks the other: 0xBB, cmd, L (big-endian, item bytes + 2), items (wire length
// = data + 5, oid, reply, data), CRC-16/MCRF4XX over cmd..last item byte (high byte first), 0x55.

struct SimItem
{
    int oid = 0;
    int reply = 0;
    QByteArray data;

    // Data read as a big-endian number (at most the last four bytes count).
    quint32 value() const;
};

struct SimFrame
{
    int cmd = 0;
    QVector<SimItem> items;
    QByteArray raw;
    // False when the CRC did not match or the items did not fill the frame exactly.
    bool valid = false;
    // Set by the board simulator on what it records: when the frame's first byte was read and when
    // its answer had been written out (monotonic clock). `answered` stays at the clock's epoch for
    // a frame left unanswered.
    std::chrono::steady_clock::time_point arrived;
    std::chrono::steady_clock::time_point answered;

    // The first item with this oid, or nullptr.
    const SimItem* item(int oid) const;
};

quint16 simCrc16(const char* data, int size);

QByteArray simEncodeFrame(int cmd, const QVector<SimItem>& items);

// Parses one complete frame (start to end byte); `valid` says whether it is sound.
SimFrame simParseFrame(const QByteArray& raw);

// Takes the first complete frame off the front of `buffer` (skipping bytes that cannot start one)
// into `frame`. False while no complete frame is buffered.
bool simTakeFrame(QByteArray& buffer, QByteArray& frame);

// A frame as "cmd|oid:data oid:data ..." (oid and data in lower-case hex): how tests and the bench
// rig's record compare received frames.
QString frameText(const SimFrame& frame);
