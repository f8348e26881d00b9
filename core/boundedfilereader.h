#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Reads files the user picks (register headers, address lists) only up to a stated size. Real files
// are a few kilobytes; a mistaken pick (a disk image, a device, a log of gigabytes) is refused
// instead of being read into memory and parsed line by line on the window's thread.
class BoundedFileReader
{
public:
    static constexpr qint64 kUserFileLimit = qint64(4) << 20;

    // The limit as the messages name it, e.g. "4 MB".
    static QString limitText(qint64 limit = kUserFileLimit);

    // All of an open device, when it holds at most limit bytes; false (and data empty) when it holds
    // more. Never reads more than limit + 1 bytes, also from devices that report no size.
    static bool readAll(QIODevice& device, QByteArray& data, qint64 limit = kUserFileLimit);
};
