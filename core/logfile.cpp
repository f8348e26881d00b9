/*
 * Appends stamped lines to files in the log folder. Each public writer hands its text to
 * writeLine, which checks the settings switch, takes the one mutex, opens the file, restarts it
 * when it is over the size cap, writes and closes it. The folder path is created and cached on
 * first use under that same mutex. The printf-style writers first pass through formatLimited.
 */
#include "logfile.h"

#include "appfolder.h"
#include "configmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

// Read and written only while logMutex is held.
QString cachedLogDir;

// The folder is computed on first use only; the caller holds the log mutex.
QString logDirPathLocked()
{
    if (cachedLogDir.isEmpty()) {
        const QString dir = appFilePath(QStringLiteral("log"));
        QDir().mkpath(dir);
        cachedLogDir = dir + QLatin1Char('/');
    }
    return cachedLogDir;
}

constexpr int kFormatBufferSize = 5120;

// The printf-style writers get the spaced form "[Qt] [time] " and the plain-text writers the
// packed "[Qt][time]".
QByteArray stamp(bool blanks)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (blanks)
        return QStringLiteral("[Qt] [%1] ").arg(time).toUtf8();
    return QStringLiteral("[Qt][%1]").arg(time).toUtf8();
}

// Steps shared by all four writers: settings check, stamp, path, open, size cap, write, close.
// The stamp is taken only for a line that is written: the local time reads the time zone, which
// costs a device thread more than its whole exchange when the switch is off.
void writeLine(const QString& fileName, bool blankStamp, const QByteArray& body, bool newline, bool always = false)
{
    if (!always && !fileLogOn())
        return;

    // The stamp is built outside the lock, so other writers do not wait while the clock is read.
    const QByteArray prefixAndBody = stamp(blankStamp) + body;
    QMutexLocker lock(&logMutex());
    const QString path = logDirPathLocked() + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text))
        return;
    // The size is checked before the write, so a file can grow one line past 51200 bytes; the next
    // call then removes it and starts an empty one.
    if (file.size() > kLogFileCap) {
        file.close();
        QFile::remove(path);
        file.setFileName(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Text))
            return;
    }
    file.write(prefixAndBody);
    if (newline)
        file.write("\n");
    file.close();
}

} // namespace

QString logDirPath()
{
    QMutexLocker lock(&logMutex());
    return logDirPathLocked();
}

bool fileLogOn()
{
    return ConfigManager::instance()->config().file;
}

void appendLog(const QString& fileName, const QString& text)
{
    writeLine(fileName, false, text.toUtf8(), true);
}

void appendLogAlways(const QString& fileName, const QString& text)
{
    writeLine(fileName, false, text.toUtf8(), true, true);
}

void appendLogNoNewline(const QString& fileName, const QString& text)
{
    writeLine(fileName, false, text.toUtf8(), false);
}

void appendLogf(const QString& fileName, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The va_list is consumed once, by formatLimited, and ended right after.
    const QByteArray body = formatLimited(format, args);
    va_end(args);
    writeLine(fileName, true, body, false);
}

void appendLogLinef(const QString& fileName, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QByteArray body = formatLimited(format, args);
    va_end(args);
    writeLine(fileName, true, body, true);
}

QByteArray formatLimited(const char* format, va_list args)
{
    std::unique_ptr<char[]> buffer(new char[kFormatBufferSize]);
    std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    // The explicit terminator bounds the string whatever vsnprintf wrote, so at most 5119 bytes
    // come out.
    buffer[kFormatBufferSize - 1] = '\0';
    return QByteArray(buffer.get());
}

QString failureLine(int line, const QString& className, const QString& function, const QString& message)
{
    return QStringLiteral("[Line:%1] %2::%3() %4").arg(QString::number(line), className, function, message);
}

void logFailure(int line, const QString& className, const QString& function, const QString& message)
{
    // Goes through appendLog, so nothing is written while the file switch is off.
    appendLog(QStringLiteral("debugLog.txt"), failureLine(line, className, function, message));
}
