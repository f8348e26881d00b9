/*
 * Gives UiPrompter its desktop behaviour and a process-wide way to swap it. instance() returns the
 * prompter installed through setInstance, or otherwise a function-local default whose virtual
 * methods open QFileDialog and QMessageBox. askSavePath is not virtual and is built on the virtual
 * getSaveFileName and warning, so an installed prompter that overrides them gets the same sequence
 * of questions. The question about overwriting is asked here, about the suffixed path, rather than
 * by the dialog.
 */
#include "uiprompter.h"

#include "savesuffix.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
// Not owned: whoever installs a prompter must keep it alive until it is replaced or null is set
// again.
UiPrompter* installed = nullptr;
}

UiPrompter::~UiPrompter() = default;

UiPrompter* UiPrompter::instance()
{
    // Constructed the first time instance() runs, whether or not a prompter is installed, and
    // lives until the program exits.
    static UiPrompter desktop;
    return installed ? installed : &desktop;
}

void UiPrompter::setInstance(UiPrompter* prompter)
{
    installed = prompter;
}

QString UiPrompter::askSavePath(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter)
{
    // Starts at the caller's dir; after a No it becomes the suffixed path, so the dialog reopens
    // on the name that was refused.
    QString proposal = dir;
    for (;;) {
        // The dialog's own question would be about the name as typed: "my.config" is free while
        // "my.config.h", the file written, is not.
        const QString path = withFilterSuffix(getSaveFileName(parent, caption, proposal, filter), filter);
        // An empty path is a cancel and ends the loop; a path with no file behind it needs no
        // question.
        if (path.isEmpty() || !QFileInfo::exists(path))
            return path;
        const QString text =
            QObject::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
        // No is the default button, so accepting the box without choosing does not replace the
        // file.
        if (warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
            QMessageBox::Yes)
            return path;
        proposal = path;
    }
}

QString UiPrompter::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(filterSuffix(filter));
    // The dialog would ask about the name as typed, so it is told not to ask; askSavePath asks
    // about the final name instead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QFileInfo proposed(dir);
    // A folder opens the dialog inside it; anything else opens its folder and preselects its file
    // name, and a relative path is resolved against the working directory.
    if (proposed.isDir()) {
        dialog.setDirectory(proposed.absoluteFilePath());
    } else {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) yields an empty string if the dialog returned no file, the same result as a cancel.
    return dialog.selectedFiles().value(0);
}

QString UiPrompter::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QMessageBox::StandardButton UiPrompter::warning(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::warning(parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiPrompter::information(QWidget* parent, const QString& title,
                                                    const QString& text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::information(parent, title, text, buttons, defaultButton);
}
