#pragma once

#include "uiprompter.h"

#include <QList>
#include <QStringList>

// Answers file dialogs and message boxes from a script and records what was asked, so tests can
// compare titles and texts exactly. Installs itself for its lifetime.
class ScriptedPrompter : public UiPrompter
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    struct FileAsk
    {
        QString caption;
        QString dir;
        QString filter;
    };
    struct BoxAsk
    {
        QString kind; // "warning" or "information"
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    QStringList fileAnswers;                       // taken in order; an empty list answers ""
    QList<QMessageBox::StandardButton> boxAnswers; // taken in order; an empty list answers Ok
    QList<FileAsk> fileAsks;
    QList<BoxAsk> boxAsks;

    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override;

private:
    QString nextFile(const QString& caption, const QString& dir, const QString& filter);
    QMessageBox::StandardButton nextBox(const QString& kind, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons);
};
