/*
 * Installs a process-wide Qt message handler that appends warning and critical texts to the one
 * active recorder and passes every message on to the handler that was installed before it. A
 * file-scope mutex guards the active pointer and the recorded list.
 */
#include "warningrecorder.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Worker threads of the code under test may warn while the test thread reads.
QMutex mutex;
WarningRecorder* active = nullptr;
} // namespace

WarningRecorder::WarningRecorder()
{
    QMutexLocker lock(&mutex);
    active = this;
    previous = qInstallMessageHandler(&WarningRecorder::handle);
}

WarningRecorder::~WarningRecorder()
{
    QMutexLocker lock(&mutex);
    qInstallMessageHandler(previous);
    active = nullptr;
}

QStringList WarningRecorder::messages() const
{
    QMutexLocker lock(&mutex);
    return recorded;
}

QStringList WarningRecorder::containing(const QString& text) const
{
    return messages().filter(text);
}

void WarningRecorder::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&mutex);
        if (!active)
            return;
        // Debug and info messages are not kept; they are only forwarded.
        if (type == QtWarningMsg || type == QtCriticalMsg)
            active->recorded.append(message);
        next = active->previous;
    }
    // The previous handler is called after the lock is released, so a handler that logs again does
    // not block on the non-recursive mutex.
    if (next)
        next(type, context, message);
}
