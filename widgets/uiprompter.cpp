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
    return askSaveFileName(parent, caption, dir, filter);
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
