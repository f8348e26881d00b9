/*
 * Reads a device up to a byte limit, refusing any device that holds more.
 */
#include "boundedfilereader.h"

#include <QIODevice>
#include <QString>

QString BoundedFileReader::limitText(qint64 limit)
{
    return QStringLiteral("%1 MB").arg(limit >> 20);
}

bool BoundedFileReader::readAll(QIODevice& device, QByteArray& data, qint64 limit)
{
    data.clear();
    // A device that reports its size is refused before any read.
    if (!device.isSequential() && device.size() > limit)
        return false;
    QByteArray bytes;
    while (bytes.size() <= limit) {
        // Asks for at most limit + 1 bytes in total. One byte past the limit proves the device
        // holds too much. An empty chunk ends the loop at end of data.
        const QByteArray chunk = device.read(limit + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > limit)
        return false;
    data = bytes;
    return true;
}
