#include "dirutils.h"

#include "fileinuseprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// Hidden and system entries are left out on purpose: the update must never touch them.
QFileInfoList listEntries(const QString& path, QDir::Filters kinds)
{
    QDir dir(path);
    return dir.entryInfoList(QDir::NoDotAndDotDot | kinds, QDir::Name | QDir::IgnoreCase);
}

// A symbolic link is handled as the link itself, never as the folder it points to, so that
// nothing outside the tree is moved or deleted through it.
bool isRealFolder(const QFileInfo& entry)
{
    return entry.isDir() && !entry.isSymLink();
}

// Moves one file onto a name that already exists. The old file is renamed aside first and only
// deleted once the new one is in place, so a failed move leaves the old file where it was.
bool replaceFile(const QString& source, const QString& target)
{
    const QFileInfo targetInfo(target);
    if (!targetInfo.isFile() && !targetInfo.isSymLink())
        return QFile::rename(source, target);

    // A hidden name keeps the old file out of every listing while it waits.
    const QString aside = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                          QStringLiteral(".replaced-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::rename(target, aside))
        return false;
    if (!QFile::rename(source, target)) {
        QFile::rename(aside, target);
        return false;
    }
    QFile::remove(aside);
    return true;
}

} // namespace

bool removeDirContents(const QString& path)
{
    if (path.isEmpty() || !QDir(path).exists())
        return false;

    for (const QFileInfo& entry : listEntries(path, QDir::Files | QDir::Dirs)) {
        if (isRealFolder(entry)) {
            if (!removeDirContents(entry.absoluteFilePath()))
                return false;
            // A folder still holding hidden files stays; that is not a failure.
            QDir().rmdir(entry.absoluteFilePath());
        } else if (!QFile::remove(entry.absoluteFilePath())) {
            return false;
        }
    }
    return true;
}

bool moveDirTree(const QString& from, const QString& to, bool replace)
{
    if (!QDir(to).exists() && !QDir().mkdir(to))
        return false;

    const QDir target(to);
    for (const QFileInfo& entry : listEntries(from, QDir::Files | QDir::Dirs)) {
        const QString targetPath = target.filePath(entry.fileName());
        if (isRealFolder(entry)) {
            // A linked folder inside the target tree would carry the files out of it.
            if (QFileInfo(targetPath).isSymLink())
                return false;
            if (!moveDirTree(entry.absoluteFilePath(), targetPath, replace))
                return false;
        } else {
            const bool moved = replace ? replaceFile(entry.absoluteFilePath(), targetPath)
                                       : QFile::rename(entry.absoluteFilePath(), targetPath);
            if (!moved)
                return false;
        }
    }
    return true;
}

bool hasFileInUse(const QString& path)
{
    const QFileInfoList files = listEntries(path, QDir::Files);
    if (files.isEmpty())
        return false;

    const FileInUseProbe probe;
    for (const QFileInfo& file : files) {
        if (probe.isInUse(file.absoluteFilePath()))
            return true;
    }
    return false;
}
