#include "fileinuseprobe.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_LINUX)
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

#ifdef Q_OS_LINUX
namespace {

bool isProcessId(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

} // namespace
#endif

FileInUseProbe::FileInUseProbe()
{
#ifdef Q_OS_LINUX
    DIR* proc = opendir("/proc");
    if (!proc)
        return;
    const long self = static_cast<long>(getpid());
    while (dirent* process = readdir(proc)) {
        if (!isProcessId(process->d_name) || std::strtol(process->d_name, nullptr, 10) == self)
            continue;
        QByteArray fdDir("/proc/");
        fdDir.append(process->d_name).append("/fd");
        // Fails for processes of other users and for processes that ended meanwhile.
        DIR* fds = opendir(fdDir.constData());
        if (!fds)
            continue;
        while (dirent* fd = readdir(fds)) {
            if (!isProcessId(fd->d_name))
                continue;
            // stat() follows the descriptor's link to the open file itself, so a file reached
            // through another path (symbolic links, bind mounts) still matches.
            struct stat target;
            QByteArray link = fdDir;
            link.append('/').append(fd->d_name);
            if (stat(link.constData(), &target) == 0 && S_ISREG(target.st_mode))
                openFiles.insert(
                    qMakePair(static_cast<quint64>(target.st_dev), static_cast<quint64>(target.st_ino)));
        }
        closedir(fds);
    }
    closedir(proc);
#endif
}

bool FileInUseProbe::isInUse(const QString& filePath) const
{
#if defined(Q_OS_LINUX)
    struct stat file;
    if (stat(QFile::encodeName(filePath).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    return openFiles.contains(
        qMakePair(static_cast<quint64>(file.st_dev), static_cast<quint64>(file.st_ino)));
#elif defined(Q_OS_WIN)
    // Without sharing, the open fails while any other handle to the file exists.
    const std::wstring native = QDir::toNativeSeparators(filePath).toStdWString();
    HANDLE handle =
        CreateFileW(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    CloseHandle(handle);
    return false;
#else
    Q_UNUSED(filePath)
    return false;
#endif
}
