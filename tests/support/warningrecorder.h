#pragma once

#include <QStringList>
#include <QtGlobal>

// Records every qWarning (and qCritical) of the process while it lives and passes each on to the
// handler that was installed before. One at a time.
class WarningRecorder
{
public:
    WarningRecorder();
    ~WarningRecorder();
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    QStringList messages() const;
    // The recorded messages that contain `text`.
    QStringList containing(const QString& text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList recorded;
    QtMessageHandler previous = nullptr;
};
