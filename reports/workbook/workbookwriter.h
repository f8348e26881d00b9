#pragma once

#include <QString>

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
    // whole package has been written: a failure leaves an existing file untouched.
    static bool save(const Workbook& book, const QString& path, QString* error = nullptr);

    // Text as it may stand in a part: characters XML 1.0 cannot carry become _xHHHH_, and a text
    // that already looks like such an escape has its underscore escaped, so reading gives it back.
    static QString encodeText(const QString& text);
};
