/*
 * Opens a local file through an installable opener or, when none is installed, through the desktop
 * services, and reports a refusal through the caller's callback.
 */
#include "fileopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

FileOpener::Opener& opener()
{
    static FileOpener::Opener installed;
    return installed;
}

} // namespace

bool FileOpener::open(const QString& path, const Tell& tell)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // An empty std::function tests false, so after setOpener(nullptr) the desktop services open
    // the file again.
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened && tell)
        tell(failureText(path));
    return opened;
}

QString FileOpener::failureText(const QString& path)
{
    const QFileInfo file(path);
    return QStringLiteral("Could not open %1: there is no program for this file type. The file is in %2.")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

void FileOpener::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}
