#pragma once

#include <QByteArray>
#include <QString>

#include <cstdarg>

// Log files under <appFolder>/log/, written only while the settings flag "file" is on.
// Every line is opened, size-checked, written and closed under one process-wide mutex,
// so lines from device threads never interleave and reach the OS before the call returns.

constexpr qint64 kLogFileCap = 51200;

QString logDirPath();

void appendLog(const QString& fileName, const QString& text);
// Whether appendLog() writes at all: a caller on a device thread skips building a line nobody keeps.
bool fileLogOn();
// As appendLog, whatever the "file" switch says: only for the settings file itself, whose damage
// leaves that switch unknown.
void appendLogAlways(const QString& fileName, const QString& text);
void appendLogNoNewline(const QString& fileName, const QString& text);
void appendLogf(const QString& fileName, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendLogLinef(const QString& fileName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// printf into a 5120-byte buffer: at most 5119 bytes survive, as the log and the debug dock promise.
QByteArray formatLimited(const char* format, va_list args);

// "[Line:%1] %2::%3() %4", filled in one pass so a '%' inside an SQL error never gets re-substituted.
QString failureLine(int line, const QString& className, const QString& function, const QString& message);

// One failure line into "debugLog.txt".
void logFailure(int line, const QString& className, const QString& function, const QString& message);

// For members of QObject classes: the class name comes from the meta-object.
// A failure-style line of `text` into `fileName` under the name `function`, the text built only
// while the log is on.
#define ZAVIX_LOG_LINE_AS(fileName, function, text)                                                          \
    do {                                                                                                     \
        if (fileLogOn())                                                                                     \
            appendLog((fileName), failureLine(__LINE__, QString::fromLatin1(metaObject()->className()),      \
                                              QString::fromLatin1(function), (text)));                       \
    } while (false)
// The same under the calling function's own name.
#define ZAVIX_LOG_LINE(fileName, text) ZAVIX_LOG_LINE_AS(fileName, __func__, text)
// Under the name of the function the callers know, for a step that another function runs.
#define ZAVIX_LOG_FAILURE_AS(function, message)                                                              \
    logFailure(__LINE__, QString::fromLatin1(metaObject()->className()), QString::fromLatin1(function),      \
               (message))
// Under the calling function's own name.
#define ZAVIX_LOG_FAILURE(message) logFailure(__LINE__, QString::fromLatin1(metaObject()->className()), QString::fromLatin1(__func__), (message))
