#include "packagedownload.h"

#include "httpmanager.h"
#include "packageverifier.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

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
    QPointer<QWidget> self(dialog);
    bool ok = http.downloadFile(request, dir, commandPath(command));
    if (!self || stopped())
        return; // the window went away, or the user stopped, while it downloaded
    // Only a package signed by the publisher is handed on.
    if (ok)
        ok = PackageVerifier().verifyFile(http.downloadedFilePath());
    if (!ok) {
        // A package over the size cap is the one failure the user can do nothing about by retrying.
        status->setText(http.downloadTooLarge() ? tr("Download failed: %1").arg(http.errorString())
                                                : tr("Download failed"));
        return;
    }
    status->setText(tr("Download completed"));
    QTimer::singleShot(1000, dialog, [stopped, next] {
        if (!stopped())
            next();
    });
}
