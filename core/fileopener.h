#pragma once

#include <QString>

#include <functional>

class QUrl;

// Opens a file with the desktop's program for its type. The desktop gives no sign when nothing
// opens the file, so a refusal is told to the user through the caller's own message path, with
// the file's name and folder: the file is there, only not opened.
class FileOpener
{
public:
    using Opener = std::function<bool(const QUrl&)>;
    using Tell = std::function<void(const QString& text)>;

    // True when the desktop took the file; false after `tell` got failureText(path).
    static bool open(const QString& path, const Tell& tell);
    static QString failureText(const QString& path);

    // Replaces the desktop's opener (tests); null restores it.
    static void setOpener(Opener opener);
};
