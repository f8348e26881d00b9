#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The one way the chip page framework asks the user for files and answers. The desktop's own
// dialogs by default; tests install a scripted prompter that answers and records instead.
class UiPrompter
{
public:
    virtual ~UiPrompter();

    static UiPrompter* instance();
    // Installs a prompter (not owned); null restores the desktop dialogs.
    static void setInstance(UiPrompter* prompter);

    // Where to save: the name the user chooses, with the filter's suffix behind it (withFilterSuffix),
    // and, when a file of that final name exists, the question whether to replace it; No opens the
    // dialog again on that name. Empty when cancelled. Every save asks through here, so that the
    // question is about the file that will really be written, whatever name was typed.
    QString askSavePath(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

    // The bare save dialog, opened on `dir` (a folder, or a file name with or without its folder):
    // the name as chosen, asking nothing about a file that exists. Empty when cancelled.
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QMessageBox::StandardButton
    warning(QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    virtual QMessageBox::StandardButton
    information(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
