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

    // The desktop's dialog adds the filter's suffix to a bare name; callers still pass the answer
    // through withFilterSuffix, as other dialogs (and scripted answers) leave it out.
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
