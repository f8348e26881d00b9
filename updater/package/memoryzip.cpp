/*
 * Wraps the byte array in a QBuffer so that QuaZip reads the archive from memory with UTF-8 names.
 */
#include "memoryzip.h"

MemoryZip::MemoryZip(const QByteArray& zipData) : archive(&buffer)
{
    buffer.setData(zipData);
    archive.setFileNameCodec("UTF-8");
}

bool MemoryZip::open(QString* error)
{
    if (archive.open(QuaZip::mdUnzip))
        return true;
    if (error)
        *error = QStringLiteral("not a zip archive");
    return false;
}
