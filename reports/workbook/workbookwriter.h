#pragma once

#include <QString>

#include <functional>

class QFileDevice;
class QIODevice;
class Workbook;

// Writes an in-memory workbook as an Office Open XML package (.xlsx): the workbook part, one part
// per sheet, the styles and the shared strings.
class WorkbookWriter
{
public:
    // The package into device (which must be seekable). False with *error on failure.
    static bool write(const Workbook& book, QIODevice* device, QString* error = nullptr);
    // The package into a temporary file in the target folder, renamed over path only when the
    // whole package has been written: a failure leaves an existing file untouched. Where the folder
    // refuses new files, an existing target is written in place, and put back as it was when the
    // write fails (*error then says why and that the old file was kept).
    static bool save(const Workbook& book, const QString& path, QString* error = nullptr);

    // How the package's bytes go into the file: the number written, or -1 (QFileDevice::write by
    // default). Tests pass their own to make a write fail part way, as a full disk does.
    using FileWrite = std::function<qint64(QFileDevice& file, const char* data, qint64 size)>;
    static bool save(const Workbook& book, const QString& path, const FileWrite& write, QString* error);

    // Text as it may stand in a part: characters XML 1.0 cannot carry become _xHHHH_, and a text
    // that already looks like such an escape has its underscore escaped, so reading gives it back.
    static QString encodeText(const QString& text);
};
