#include "uiprompter.h"

#include "savesuffix.h"

#include <QFileDialog>

namespace {
UiPrompter* installed = nullptr;
}

UiPrompter::~UiPrompter() = default;

UiPrompter* UiPrompter::instance()
{
    static UiPrompter desktop;
    return installed ? installed : &desktop;
}

void UiPrompter::setInstance(UiPrompter* prompter)
{
    installed = prompter;
}

QString UiPrompter::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    // The dialog adds the filter's suffix to a bare name itself, so that its question before
    // replacing a file asks about the file that will really be written.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(filterSuffix(filter));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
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
