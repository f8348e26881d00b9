#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Unpacks a zip archive below one folder and nowhere else. The whole archive is refused, before
// anything is written, when an entry is absolute, carries a drive letter or a backslash, has a ".."
// part, is a symbolic link or another special file, or would land outside the folder. Folders are
// created as needed (many archives have no folder entries), existing links below the folder are
// never followed, and entries only get the 0755/0644 permission bits.
class SafeUnzip
{
public:
    // extracted receives the absolute paths of the files and folders the archive held, in archive
    // order. On failure whatever was written is removed again.
    static bool extract(const QByteArray& zipData, const QString& targetDir, QStringList* extracted = nullptr,
                        QString* error = nullptr);

    // The check applied to each entry name; exposed for tests.
    static bool isSafeEntryName(const QString& name);
};
