#pragma once

#include "serverprotocol.h"

#include <QCoreApplication>

#include <functional>

class QLabel;
class QProgressBar;
class QWidget;

// The package download both update dialogs run: the request for the package, its progress on the
// dialog's bar, the publisher's signature check on what arrived and the status texts.
class PackageDownload
{
    Q_DECLARE_TR_FUNCTIONS(PackageDownload)
public:
    // The dialog's progress bar ("progressBar"), empty, from 0 to 100.
    static QProgressBar* createProgressBar(QWidget* dialog);
    // One progress report on bar: busy while the size is not known yet, nothing above 100 %.
    static void showProgress(QProgressBar* bar, float percent);

    // Downloads the package of command into "tempFile", showing its progress on bar, and checks the
    // publisher's signature on it. The dialog may go away or be stopped during the wait: then nothing
    // more is done. Otherwise status reads "Download failed" or "Download completed", and after a
    // completed download next runs one second later unless the dialog was stopped by then.
    static void run(QWidget* dialog, ServerCommand command, QProgressBar* bar, QLabel* status,
                    const std::function<bool()>& stopped, const std::function<void()>& next);

    // The publisher's signature check of the package file on a worker thread, waited for in a local
    // event loop so the window keeps answering (closing included) while a large package is hashed.
    // data receives the checked bytes. The caller must look whether its window still wants the result.
    static bool verifyOffThread(const QString& path, QByteArray* data = nullptr);
    // Runs on the worker thread at the start of each check (tests hold the check there).
    static void setCheckStartHookForTesting(std::function<void()> hook);
};
