#pragma once

#include <QPair>
#include <QSet>
#include <QString>

// Tells whether another process holds a file open, without touching the file's name or content.
// On Linux the open files of the other processes are looked up once, at construction, through
// /proc/<pid>/fd; processes of other users cannot be read and count as holding nothing. On Windows
// each question tries to open the file exclusively.
class FileInUseProbe
{
public:
    FileInUseProbe();

    bool isInUse(const QString& filePath) const;

private:
#ifdef Q_OS_LINUX
    // Device and inode of every regular file that some other process has open.
    QSet<QPair<quint64, quint64>> openFiles;
#endif
};
