/*
 * Runs one export from the user's side: exportExcel proposes a file name in the last used folder,
 * asks for a save path, and starts an ExcelThread on the rows. The thread's signals are delivered
 * to this dialog's thread, where updateProgress moves the bar and label, onExportFailed keeps the
 * error text, and onExportFinished uses that text to choose between enabling Open and showing the
 * failure. While exporting is set, both buttons are disabled and the dialog refuses to close.
 */
#include "exportexceldialog.h"

#include "excelthread.h"
#include "fileopener.h"
#include "uiprompter.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Holds the folder of the last chosen path, which becomes the folder of the next proposal.
const char* const kLastPathKey = "last_execl_path";

// The proposed name comes from callers' titles: keep it a plain file name inside the folder.
QString plainFileName(QString name)
{
    // Both separators are replaced, so a title like "A/B" becomes "A_B" and the proposal cannot
    // point into a subfolder; a name of only one or two dots is replaced so it cannot name a
    // folder.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return name;
}

} // namespace

ExportExcelDialog::ExportExcelDialog(QWidget* parent) : QDialog(parent)
{
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    label = new QLabel(tr("Execl export ..."), this);
    label->setObjectName(QStringLiteral("label"));
    openButton = new QPushButton(tr("Open"), this);
    openButton->setObjectName(QStringLiteral("openButton"));
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(openButton, &QPushButton::clicked, this, &ExportExcelDialog::openExportedFile);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progressBar);
    layout->addWidget(label);
    layout->addLayout(buttons);

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
}

QSize ExportExcelDialog::sizeHint() const
{
    return QSize(300, 100);
}

bool ExportExcelDialog::exportExcel(const QList<QStringList>& rows, QString fileName, const QString& sheetName)
{
    if (fileName.isEmpty())
        fileName = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    fileName = plainFileName(fileName);

    QSettings settings(QStringLiteral("zavix"), QStringLiteral("execl"));
    const QString last = settings.value(QLatin1String(kLastPathKey), QString()).toString();
    const QString proposal = QDir(last).filePath(fileName);

    filePath = UiPrompter::instance()->askSavePath(this, tr("Please choose execl file path"), proposal,
                                                   tr(".xlsx(*.xlsx)"));
    if (filePath.isEmpty())
        return false;

    // The thread has no parent and frees itself: QThread::finished, emitted after run returns,
    // triggers deleteLater.
    auto* thread = new ExcelThread;
    thread->setFileName(filePath);
    thread->setSheetName(sheetName);
    thread->setRows(rows);
    connect(thread, &ExcelThread::progressChanged, this, &ExportExcelDialog::updateProgress);
    connect(thread, &ExcelThread::failed, this, &ExportExcelDialog::onExportFailed);
    // ExcelThread::finished(int, int) is the thread's own signal, emitted at the end of run after
    // failed; both are queued from the same thread, so they arrive in that order and failure is
    // already set when onExportFinished reads it.
    connect(thread, &ExcelThread::finished, this, &ExportExcelDialog::onExportFinished);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    // Cleared before starting, so an error from an earlier export in the same dialog cannot mark
    // this one failed.
    failure.clear();
    exporting = true;
    openButton->setEnabled(false);
    closeButton->setEnabled(false);
    thread->start(QThread::InheritPriority);

    // Stored only once a path was chosen; cancelling leaves the remembered folder unchanged.
    settings.setValue(QLatin1String(kLastPathKey), QFileInfo(filePath).absolutePath());
    return true;
}

void ExportExcelDialog::updateProgress(int current, int total)
{
    // The product is taken in 64 bits so current * 100 cannot overflow; e.g. 50 of 200 gives 25.
    // An empty table (total 0) shows a full bar.
    progressBar->setValue(total == 0 ? 100 : int(qint64(current) * 100 / total));
    label->setText(tr("Execl export ... (%1/%2)").arg(current).arg(total));
}

void ExportExcelDialog::onExportFailed(const QString& error)
{
    failure = error;
}

void ExportExcelDialog::onExportFinished(int current, int total)
{
    exporting = false;
    closeButton->setEnabled(true);
    if (failure.isEmpty()) {
        updateProgress(current, total);
        openButton->setEnabled(true);
    } else {
        // The workbook was not written: there is nothing new to open, and the bar stays where the
        // rows got rather than showing a finished export.
        label->setText(tr("Execl export is failed! %1").arg(failure));
    }
}

void ExportExcelDialog::warn(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("Tips"), text, QMessageBox::Ok, this);
    box.exec();
}

void ExportExcelDialog::openExportedFile()
{
    // The file may have been moved or deleted since the export; either way the dialog closes
    // afterwards.
    if (QFileInfo(filePath).isFile())
        FileOpener::open(filePath, [this](const QString& text) { warn(text); });
    else
        warn(tr("Execl file is not exist! "));
    close();
}

void ExportExcelDialog::closeEvent(QCloseEvent* event)
{
    // The window's close button still reaches here while the Close button is disabled, so the
    // event is ignored until onExportFinished clears exporting.
    if (exporting) {
        warn(tr("Eexel exporting,please wait for a minute "));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
