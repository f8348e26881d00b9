/*
 * The constructor registers this object through UiPrompter::setInstance and the destructor
 * registers null. Both file dialogs go through nextFile and both message boxes through nextBox,
 * and each logs the request before it takes the next scripted answer.
 */
#include "scriptedprompter.h"

ScriptedPrompter::ScriptedPrompter()
{
    UiPrompter::setInstance(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    UiPrompter::setInstance(nullptr);
}

QString ScriptedPrompter::nextFile(const QString& caption, const QString& dir, const QString& filter)
{
    fileAsks.append({caption, dir, filter});
    // Once the script runs out, every file dialog answers with an empty string, as a cancelled
    // dialog would.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QMessageBox::StandardButton ScriptedPrompter::nextBox(const QString& kind, const QString& title,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons buttons)
{
    boxAsks.append({kind, title, text, buttons});
    // With no scripted button left, Ok is returned even when the offered buttons do not include
    // it.
    return boxAnswers.isEmpty() ? QMessageBox::Ok : boxAnswers.takeFirst();
}

QString ScriptedPrompter::getSaveFileName(QWidget*, const QString& caption, const QString& dir,
                                          const QString& filter)
{
    return nextFile(caption, dir, filter);
}

QString ScriptedPrompter::getOpenFileName(QWidget*, const QString& caption, const QString& dir,
                                          const QString& filter)
{
    return nextFile(caption, dir, filter);
}

QMessageBox::StandardButton ScriptedPrompter::warning(QWidget*, const QString& title, const QString& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton)
{
    // The default button is neither recorded nor used. Only the kind string tells the two box
    // calls apart in boxAsks.
    return nextBox(QStringLiteral("warning"), title, text, buttons);
}

QMessageBox::StandardButton ScriptedPrompter::information(QWidget*, const QString& title, const QString& text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::StandardButton)
{
    return nextBox(QStringLiteral("information"), title, text, buttons);
}
