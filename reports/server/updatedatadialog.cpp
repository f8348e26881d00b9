/*
 * Runs the data update in one dialog. start queues the download, and PackageDownload::run fetches
 * and checks the package into "tempFile". onUpdatePrepare unpacks it, moves its first top-level
 * folder over the application folder, empties "tempFile" and restarts the program. The stopped
 * flag, set only when the user confirms the close question, is what every step after a wait looks
 * at.
 */
#include "updatedatadialog.h"

#include "appfolder.h"
#include "dirutils.h"
#include "packagedownload.h"
#include "processlauncher.h"
#include "safeunzip.h"
#include "serverprotocol.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

UpdateDataDialog::UpdateDataDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    progressBar = PackageDownload::createProgressBar(this);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    cancelBtn = new QPushButton(tr("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    connect(cancelBtn, &QPushButton::clicked, this, &UpdateDataDialog::onClickedCancelBtn);

    auto* row = new QHBoxLayout;
    row->addWidget(statusLabel);
    row->addStretch();
    row->addWidget(cancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progressBar);
    layout->addLayout(row);
}

bool UpdateDataDialog::isDataInUse()
{
    // Short-circuits: when "document" is in use, "data" is not checked.
    return hasFileInUse(appFilePath(QStringLiteral("document"))) ||
           hasFileInUse(appFilePath(QStringLiteral("data")));
}

void UpdateDataDialog::start()
{
    // The download runs from the event loop, so start returns at once.
    QTimer::singleShot(100, this, &UpdateDataDialog::onDataFilePost);
}

void UpdateDataDialog::onClickedCancelBtn()
{
    // Stopping goes through the close question; the button itself does nothing.
}

void UpdateDataDialog::onDataFilePost()
{
    // A close confirmed in the 100 ms before the timer fires keeps the download from starting.
    if (stopped)
        return;
    statusLabel->setText(tr("Downloading..."));
    // Only a package signed by the publisher may be unpacked over the application folder.
    PackageDownload::run(this, ServerCommand::DownloadData, progressBar, statusLabel,
                         [this] { return stopped; }, [this] { onUpdatePrepare(); });
}

void UpdateDataDialog::onUpdateDownloadProgress(float percent)
{
    PackageDownload::showProgress(progressBar, percent);
}

void UpdateDataDialog::fail(const QString& text)
{
    statusLabel->setText(text);
}

void UpdateDataDialog::onUpdatePrepare()
{
    statusLabel->setText(tr("Decompressing"));
    cancelBtn->setEnabled(false);
    progressBar->setRange(0, 100);

    const QString temp = appFilePath(QStringLiteral("tempFile"));
    const QFileInfo tempInfo(temp);
    // A symbolic link is refused even when it points to a folder.
    if (!tempInfo.isDir() || tempInfo.isSymLink()) {
        fail(tr("Decompression failed"));
        return;
    }
    // The first candidate whose signature holds and that yields entries is the package; the bytes
    // unpacked are the bytes checked.
    QString package;
    QStringList extracted;
    const QStringList names = QDir(temp).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // Only names ending in ".zip", in lower case, are tried; "data.ZIP" is skipped.
        if (name.section(QLatin1Char('.'), -1) != QLatin1String("zip"))
            continue;
        const QString path = temp + QLatin1Char('/') + name;
        QByteArray data;
        QPointer<UpdateDataDialog> self(this);
        const bool verified = PackageDownload::verifyOffThread(path, &data);
        if (!self || stopped)
            return; // the window went away, or the user stopped, while the package was checked
        if (!verified)
            continue;
        // The checked bytes are unpacked, not the file again; a package that fails to unpack or
        // yields no entries leaves the next name to be tried.
        if (!SafeUnzip::extract(data, temp, &extracted) || extracted.isEmpty())
            continue;
        package = path;
        break;
    }
    if (package.isEmpty()) {
        fail(tr("Decompression failed"));
        return;
    }
    QFile::remove(package);

    // Only the first top-level folder of the package (name order ignoring case) is installed.
    QStringList tops;
    const QDir tempDir(temp);
    for (const QString& path : qAsConst(extracted)) {
        const QString rel = tempDir.relativeFilePath(path);
        const int slash = rel.indexOf(QLatin1Char('/'));
        // Entries directly in tempFile have no slash and give no top folder, and folders starting
        // with "." are ignored: "db/a.sqlite", "Docs/x.pdf" and "notes.txt" give the tops "db" and
        // "Docs".
        const QString top = slash < 0 ? QString() : rel.left(slash);
        if (!top.isEmpty() && !top.startsWith(QLatin1Char('.')) && !tops.contains(top))
            tops << top;
    }
    // Case-insensitive order puts "db" before "Docs", so only "db" is moved.
    std::sort(tops.begin(), tops.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (!tops.isEmpty()) {
        if (!moveDirTree(temp + QLatin1Char('/') + tops.first(), appFolder(), true)) {
            // What could not be moved stays in "tempFile"; no restart over a half-installed package.
            fail(tr("Installation failed"));
            return;
        }
    }
    // With no top folder nothing is moved, yet tempFile is still emptied and the program
    // restarted.
    removeDirContents(temp);

    // The new instance gets this one's path and its arguments without the program name, and then
    // this instance quits.
    ProcessLauncher::startDetached(QCoreApplication::applicationFilePath(),
                                   QCoreApplication::arguments().mid(1));
    ProcessLauncher::quitApplication();
}

void UpdateDataDialog::closeEvent(QCloseEvent* event)
{
    QMessageBox box(QMessageBox::Warning, tr("Tips"),
                    tr("ZAVIX is updating data,Please confirm stop updating!"), QMessageBox::NoButton, this);
    QPushButton* ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    // OK sets stopped and closes the dialog; any other answer keeps the dialog and the update
    // running.
    if (box.clickedButton() == ok) {
        stopped = true;
        event->accept();
    } else {
        event->ignore();
    }
}
