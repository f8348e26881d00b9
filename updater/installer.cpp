/*
 * Installs a package by renaming its files into the application tree and records each move so that
 * it can be undone. moveTree walks the source tree and creates missing target folders. Before a
 * file takes an existing file's place, that file is moved aside into the rollback folder under a
 * running number. Each finished move becomes a Step. rollback replays the Steps newest first, then
 * removes the folders it created and the rollback folder; finish keeps the new files and only
 * deletes the rollback folder.
 */
#include "installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// protectedDir is cleaned once here, so the prefix test in moveTree compares normalised paths.
Installer::Installer(const QString& rollbackDir, const QString& protectedDir)
    : rollbackDir(rollbackDir), protectedDir(QDir::cleanPath(protectedDir))
{
}

bool Installer::saveAside(const QString& target, QString& saved)
{
    if (!QFileInfo(rollbackDir).isDir() && !QDir().mkpath(rollbackDir)) {
        error = QStringLiteral("cannot create %1").arg(rollbackDir);
        return false;
    }
    // Saved files are named 1, 2, 3 and so on by a counter that is never reset, so two saves by
    // one installer never share a name.
    saved = rollbackDir + QLatin1Char('/') + QString::number(++savedCount);
    if (!QFile::rename(target, saved)) {
        error = QStringLiteral("cannot move aside %1").arg(target);
        saved.clear();
        return false;
    }
    return true;
}

bool Installer::moveTree(const QString& from, const QString& to)
{
    const QString target = QDir::cleanPath(to);
    // The added slash keeps a sibling from counting as a child: with protectedDir /app/pkg,
    // /app/pkg2 passes while /app/pkg/x is refused.
    if (target == protectedDir || target.startsWith(protectedDir + QLatin1Char('/'))) {
        error = QStringLiteral("refusing to install into %1").arg(target);
        return false;
    }
    const QFileInfo toInfo(target);
    // The link test comes first because isDir follows links, so a link to a folder would otherwise
    // pass as a folder.
    if (toInfo.isSymLink() || (toInfo.exists() && !toInfo.isDir())) {
        error = QStringLiteral("%1 is not a folder").arg(target);
        return false;
    }
    if (!toInfo.exists()) {
        if (!QDir().mkdir(target)) {
            error = QStringLiteral("cannot create %1").arg(target);
            return false;
        }
        // Only folders this installer made are recorded, so rollback never removes a folder that
        // existed before.
        createdDirs.append(target);
    }
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString dest = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!moveTree(entry.absoluteFilePath(), dest))
                return false;
            continue;
        }
        const QFileInfo destInfo(dest);
        Step step;
        step.target = dest;
        if (destInfo.exists() || destInfo.isSymLink()) {
            if (destInfo.isDir() && !destInfo.isSymLink()) {
                error = QStringLiteral("a folder is in the way of %1").arg(dest);
                return false;
            }
            if (!saveAside(dest, step.saved))
                return false;
        }
        // A failed rename puts the saved file straight back, because this file has no Step yet for
        // rollback to undo.
        if (!QFile::rename(entry.absoluteFilePath(), dest)) {
            if (!step.saved.isEmpty())
                QFile::rename(step.saved, dest);
            error = QStringLiteral("cannot install %1").arg(dest);
            return false;
        }
        steps.append(step);
    }
    return true;
}

void Installer::rollback()
{
    // Undoing newest first restores the state in reverse order of the moves.
    for (int i = steps.size() - 1; i >= 0; --i) {
        const Step& s = steps.at(i);
        QFile::remove(s.target);
        if (!s.saved.isEmpty())
            QFile::rename(s.saved, s.target);
    }
    steps.clear();
    // Folders are removed in reverse creation order, so children go before their parents. rmdir
    // removes only folders that are empty.
    for (int i = createdDirs.size() - 1; i >= 0; --i)
        QDir().rmdir(createdDirs.at(i));
    createdDirs.clear();
    removeDirRecursively(rollbackDir);
}

void Installer::finish()
{
    steps.clear();
    createdDirs.clear();
    removeDirRecursively(rollbackDir);
}

bool removeDirRecursively(const QString& path)
{
    // An empty path fails at once.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A link or plain file is removed itself, so a linked folder is never entered.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(path);
    if (!info.exists())
        return false;
    bool ok = true;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& e : entries)
        ok = removeDirRecursively(e.absoluteFilePath()) && ok;
    return QDir().rmdir(path) && ok;
}
