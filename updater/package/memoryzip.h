#pragma once

#include <quazip/quazip.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

// An archive held in memory, opened for reading with UTF-8 entry names. The checks and the
// unpacking read the very bytes that were handed over, never the file again.
class MemoryZip
{
public:
    explicit MemoryZip(const QByteArray& zipData);
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    // False, with "not a zip archive" in error, when the bytes are no readable archive.
    bool open(QString* error);
    QuaZip& zip() { return archive; }

private:
    QBuffer buffer;
    QuaZip archive;
};
