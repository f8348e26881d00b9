#include "debugprint.h"

#include "logfile.h"
#include "printwidget.h"

#include <QApplication>
#include <QDebug>
#include <QThread>

#include <cstdarg>

void debugPrint(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // A process without widgets (console tools, headless tests) has no dock to show the text in.
    if (!qobject_cast<QApplication*>(app)) {
        qDebug().noquote() << text;
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        emit PrintWidget::instance()->printed(text);
        return;
    }
    // The application object lives in the GUI thread for the whole run, so it relays the text there.
    QMetaObject::invokeMethod(
        app, [text] { emit PrintWidget::instance()->printed(text); }, Qt::QueuedConnection);
}

void debugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QByteArray bytes = formatLimited(format, args);
    va_end(args);
    debugPrint(QString::fromUtf8(bytes));
}
