/*
 * Shows the installed and the newest software version and can hand over to the updater. The
 * constructor queues the version query, and onNewestVersionPost fills in the answer and enables
 * Update only for a newer version. Update runs the package download; once the package is checked,
 * onUpdatePrepare starts the updater and quits. busy is 1 from the Update click on, and both the
 * close question and the download's stop test read it.
 */
#include "updatedialog.h"

#include "appfolder.h"
#include "dbmanager.h"
#include "httpmanager.h"
#include "packagedownload.h"
#include "platform.h"
#include "processlauncher.h"
#include "serverprotocol.h"
#include "versionorder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <random>

namespace {
// The seed source that tests can set; when it is empty, the clock is used.
UpdateDialog::SeedSource& seedSource()
{
    static UpdateDialog::SeedSource source;
    return source;
}

// The same request body as the package download: command "21" with the software id under key 0.
HttpPacket versionQuery()
{
    HttpPacket request;
    request.setCmd(commandText(ServerCommand::QueryVersion));
    request.addItem(oidText(ServerOid::SoftwareId), softwareIdValue(), 0);
    return request;
}
} // namespace

UpdateDialog::UpdateDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    progressBar = PackageDownload::createProgressBar(this);
    closeBtn = new QPushButton(tr("Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    updateBtn = new QPushButton(tr("Update"), this);
    updateBtn->setObjectName(QStringLiteral("updateBtn"));
    // Update stays disabled and out of keyboard focus until a newer version is found.
    updateBtn->setEnabled(false);
    updateBtn->setFocusPolicy(Qt::ClickFocus);
    currentVersionLabel = new QLabel(installedVersion(), this);
    currentVersionLabel->setObjectName(QStringLiteral("currentVersionLabel"));
    newestVersionLabel = new QLabel(this);
    newestVersionLabel->setObjectName(QStringLiteral("newestVersionLabel"));
    notesBrowser = new QTextBrowser(this);
    notesBrowser->setObjectName(QStringLiteral("notesBrowser"));
    notesBrowser->setFocusPolicy(Qt::NoFocus);
    // Notes come from the network: links in them are never followed inside the program.
    notesBrowser->setOpenLinks(false);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));

    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(tr("Current version : "), box), 0, 0);
    grid->addWidget(currentVersionLabel, 0, 1);
    grid->addWidget(new QLabel(tr("Newest  Version : "), box), 1, 0);
    grid->addWidget(newestVersionLabel, 1, 1);
    grid->addWidget(notesBrowser, 2, 0, 1, 2);
    grid->addWidget(progressBar, 3, 0, 1, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(statusLabel);
    row->addStretch();
    row->addWidget(updateBtn);
    row->addSpacing(5);
    row->addWidget(closeBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(row);

    progressTimer = new QTimer(this);
    progressTimer->setInterval(100);
    connect(progressTimer, &QTimer::timeout, this, &UpdateDialog::onUpdateProgressTimer);
    connect(closeBtn, &QPushButton::clicked, this, &UpdateDialog::onClickedCloseBtn);
    connect(updateBtn, &QPushButton::clicked, this, &UpdateDialog::onClickedUpdateBtn);

    // The query waits for the event loop, so the dialog is fully built before any network wait.
    QTimer::singleShot(100, this, &UpdateDialog::onNewestVersionPost);
}

QSize UpdateDialog::sizeHint() const
{
    return QSize(726, 448);
}

void UpdateDialog::setSeedSource(SeedSource source)
{
    seedSource() = std::move(source);
}

QString UpdateDialog::installedVersion()
{
    // A database manager is made for each call and deleted before returning; the version is its
    // "software_ver" entry.
    auto* db = new DbManager;
    const QString version = db->findMapTable(QStringLiteral("software_ver"));
    delete db;
    return version;
}

bool UpdateDialog::queryNewestVersion(QString& newest, QString& notes, QString& error)
{
    HttpManager http;
    HttpPacket reply;
    const bool ok = http.postJson(versionQuery(), reply, commandPath(ServerCommand::QueryVersion));
    // The error text is copied even on success, where it may be empty.
    error = http.errorString();
    if (!ok)
        return false;
    // Both values come from the element with key 0; a missing oid gives "".
    newest = reply.findValue(oidText(ServerOid::NewestVersion), 0);
    notes = reply.findValue(oidText(ServerOid::ReleaseNotes), 0);
    return true;
}

bool UpdateDialog::hasNewVersion()
{
    const QString installed = installedVersion();
    QString newest, notes, error;
    if (!queryNewestVersion(newest, notes, error))
        return false;
    // A failed query counts as no new version.
    return VersionOrder::isNewer(installed, newest);
}

void UpdateDialog::onNewestVersionPost()
{
    statusLabel->setText(tr("Checking..."));
    updateBtn->setEnabled(false);
    progressBar->setValue(0);
    // The timer advances the bar while the query waits in its event loop.
    progressTimer->start();

    QString newest, notes, error;
    QPointer<UpdateDialog> self(this);
    const bool ok = queryNewestVersion(newest, notes, error);
    if (!self)
        return; // the window went away while the query waited
    if (ok) {
        statusLabel->setText(QString());
        const QString installed = installedVersion();
        newestVersionLabel->setText(newest);
        // append adds the notes after any text already there.
        notesBrowser->append(notes);
        if (VersionOrder::isNewer(installed, newest)) {
            updateBtn->setEnabled(true);
            updateBtn->setFocusPolicy(Qt::StrongFocus);
        } else {
            updateBtn->setEnabled(false);
        }
    } else {
        statusLabel->setText(error);
    }
    progressTimer->stop();
    progressBar->setValue(0);
}

void UpdateDialog::onUpdateProgressTimer()
{
    // Above 98 the bar stands still; each step adds 0 to 11 and is capped at 99. Example: at 95
    // with r % 12 = 7, 102 is capped to 99.
    if (progressBar->value() > 98)
        return;
    // A fresh generator is seeded on each tick with the seconds since midnight, so ticks within
    // the same second give the same step.
    const uint seed = seedSource() ? seedSource()() : uint(QTime(0, 0).secsTo(QTime::currentTime()));
    std::minstd_rand generator(seed);
    const uint r = uint(generator());
    progressBar->setValue(qMin(99, progressBar->value() + int(r % 12)));
}

void UpdateDialog::onClickedUpdateBtn()
{
    // From here on, closing asks first, and "stopped" for the download means busy became 0 after a
    // Yes.
    busy = 1;
    updateBtn->setEnabled(false);
    closeBtn->setEnabled(false);
    statusLabel->setText(tr("Downloading"));

    // Only a package signed by the publisher goes to the updater (which checks it once more).
    PackageDownload::run(this, ServerCommand::DownloadSoftware, progressBar, statusLabel,
                         [this] { return !busy; }, [this] { onUpdatePrepare(); });
}

void UpdateDialog::onUpdateDownloadProgress(float percent)
{
    PackageDownload::showProgress(progressBar, percent);
}

void UpdateDialog::onUpdatePrepare()
{
    statusLabel->setText(tr("Decompressing"));
    // The updater is started from the application folder with the program file name as its one
    // argument; this program then quits.
    ProcessLauncher::startDetached(appFilePath(QStringLiteral(ZAVIX_UPDATER_FILE)),
                                   {QStringLiteral(ZAVIX_PROGRAM_FILE)});
    ProcessLauncher::quitApplication();
}

void UpdateDialog::onClickedCloseBtn()
{
    close();
}

void UpdateDialog::closeEvent(QCloseEvent* event)
{
    // Unless busy is 1, the window closes without asking.
    if (busy != 1) {
        event->accept();
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Tips"), tr("Are you interrupt the update and exit"),
                    QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(tr("Yes"), QMessageBox::YesRole);
    box.addButton(tr("No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Yes clears busy, which the running download reads as stopped; No keeps the window and the
    // download going.
    if (box.clickedButton() == yes) {
        busy = 0;
        event->accept();
    } else {
        event->ignore();
    }
}
