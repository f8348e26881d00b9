/*
 * Drives a package download for the update dialogs. run asks HttpManager for the package and
 * mirrors its progress on the bar. It then has verifyOffThread check the signature on a worker
 * thread before calling next. Both waits run local event loops, so every step after them first
 * checks that the dialog still exists and was not stopped.
 */
#include "packagedownload.h"

#include "httpmanager.h"
#include "packageverifier.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QtConcurrent>

namespace {
std::function<void()>& checkStartHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void PackageDownload::setCheckStartHookForTesting(std::function<void()> hook)
{
    checkStartHook() = std::move(hook);
}

bool PackageDownload::verifyOffThread(const QString& path, QByteArray* data)
{
    struct Outcome
    {
        bool ok = false;
        QByteArray bytes;
    };
    const PackageVerifier verifier;
    // The hook is copied now, so a hook set or cleared later does not affect a check already
    // started.
    const std::function<void()> hook = checkStartHook();
    QFutureWatcher<Outcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<Outcome>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([verifier, hook, path] {
        if (hook)
            hook();
        Outcome outcome;
        outcome.ok = verifier.verifyFile(path, &outcome.bytes);
        return outcome;
    }));
    // If the task is already done the loop is skipped and waitForFinished returns at once;
    // otherwise it only confirms the end before result is read.
    if (!watcher.isFinished())
        loop.exec();
    watcher.waitForFinished();
    const Outcome outcome = watcher.result();
    if (data)
        *data = outcome.bytes;
    return outcome.ok;
}

QProgressBar* PackageDownload::createProgressBar(QWidget* dialog)
{
    auto* bar = new QProgressBar(dialog);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setMinimumWidth(320);
    return bar;
}

void PackageDownload::showProgress(QProgressBar* bar, float percent)
{
    if (percent < 0) {
        bar->setRange(0, 0); // size not known yet: busy
        return;
    }
    // Values above 100 are dropped, leaving the bar as it was; 42.9 shows as 42 because the cast
    // truncates.
    if (percent > 100)
        return;
    bar->setRange(0, 100);
    bar->setValue(int(percent));
}

void PackageDownload::run(QWidget* dialog, ServerCommand command, QProgressBar* bar, QLabel* status,
                          const std::function<bool()>& stopped, const std::function<void()>& next)
{
    HttpPacket request;
    request.setCmd(commandText(command));
    request.addItem(oidText(ServerOid::SoftwareId), softwareIdValue(), 0);
    HttpManager http;
    QObject::connect(&http, &HttpManager::downloadProgressChanged, bar,
                     [bar](float percent) { showProgress(bar, percent); });
    QString dir;
    // The dialog may be deleted inside the download's event loop; the guarded pointer turns null
    // then, and nothing of the dialog may be touched.
    QPointer<QWidget> self(dialog);
    bool ok = http.downloadFile(request, dir, commandPath(command));
    if (!self || stopped())
        return; // the window went away, or the user stopped, while it downloaded
    // Only a package signed by the publisher is handed on.
    if (ok) {
        ok = verifyOffThread(http.downloadedFilePath());
        if (!self || stopped())
            return;
    }
    if (!ok) {
        // A package over the size cap is the one failure the user can do nothing about by retrying.
        status->setText(http.downloadTooLarge() ? tr("Download failed: %1").arg(http.errorString())
                                                : tr("Download failed"));
        return;
    }
    status->setText(tr("Download completed"));
    // The dialog is the timer's context, so the callback is dropped if the dialog is gone within
    // the second.
    QTimer::singleShot(1000, dialog, [stopped, next] {
        if (!stopped())
            next();
    });
}
