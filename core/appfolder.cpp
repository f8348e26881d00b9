/*
 * Resolves the base folder: the setAppFolder() override when non-empty, else the executable's
 * folder. A mutex guards the override across threads.
 */
#include "appfolder.h"

#include <QCoreApplication>
#include <QMutex>

namespace {
QMutex folderMutex;
QString overrideFolder;
} // namespace

QString appFolder()
{
    QMutexLocker lock(&folderMutex);
    if (!overrideFolder.isEmpty())
        return overrideFolder;
    return QCoreApplication::applicationDirPath();
}

void setAppFolder(const QString& path)
{
    QMutexLocker lock(&folderMutex);
    overrideFolder = path;
    // Trailing slashes are trimmed, e.g. "/tmp/z//" becomes "/tmp/z". An empty path restores the
    // default.
    while (overrideFolder.size() > 1 && overrideFolder.endsWith('/'))
        overrideFolder.chop(1);
}

QString appFilePath(const QString& relative)
{
    return appFolder() + QLatin1Char('/') + relative;
}
