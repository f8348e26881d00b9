#pragma once

#include <QString>

class QIODevice;
class Workbook;

// Reads an Office Open XML workbook (.xlsx) into an in-memory workbook: every worksheet with its
// values (shared, inline and rich texts, numbers, switches, error and formula texts), cell formats
// (bold, font size, centring, wrap), merged ranges, column widths and row heights.
// The file is outside input: part sizes, the nesting depth and cell addresses are bounded, and a
// part carrying a document type declaration is refused.
class WorkbookReader
{
public:
    // Far above any result table, far below what would stall the program for minutes.
    static constexpr qint64 kMaxPartSize = 64ll * 1024 * 1024;
    static constexpr qint64 kMaxTotalSize = 256ll * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    bool read(QIODevice* device, Workbook& book);
    bool readFile(const QString& path, Workbook& book);
    QString errorString() const { return error; }

    // Undoes the _xHHHH_ escapes of texts.
    static QString decodeText(const QString& text);

private:
    QString error;
};
