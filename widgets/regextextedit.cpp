/*
 * Keeps a typed or pasted character only when the whole text would still match the pattern. An
 * empty or invalid pattern accepts everything. Editing and cursor keys and Ctrl shortcuts are
 * passed on without a check.
 */
#include "regextextedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

RegexTextEdit::RegexTextEdit(const QString& text, QWidget* parent) : QTextEdit(text, parent) {}

RegexTextEdit::~RegexTextEdit() = default;

bool RegexTextEdit::setPattern(const QString& pattern)
{
    expression.setPattern(pattern);
    return expression.isValid();
}

QString RegexTextEdit::pattern() const
{
    return expression.pattern();
}

bool RegexTextEdit::isMatched(const QString& text) const
{
    // An empty or invalid pattern matches any text, so the edit then behaves like a plain one.
    if (expression.pattern().isEmpty() || !expression.isValid())
        return true;
    return expression.match(text).hasMatch();
}

QString RegexTextEdit::filterText(const QString& in) const
{
    if (expression.pattern().isEmpty() || !expression.isValid())
        return in;
    // Each pasted character is tested as if appended to the whole current text after the ones kept
    // so far: with the pattern ^\d*$ and the text "12", pasting "3a4" keeps only "3".
    const QString current = toPlainText();
    QString result;
    for (int i = 0; i < in.size(); ++i) {
        if (isMatched(current + in.left(i + 1)))
            result.append(in.at(i));
    }
    return result;
}

bool RegexTextEdit::isTextMatched() const
{
    return isMatched(toPlainText());
}

void RegexTextEdit::keyPressEvent(QKeyEvent* event)
{
    // These keys pass straight through, without the pattern check.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        QTextEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    // Ctrl shortcuts go through as well; a paste still reaches insertFromMimeData, which filters
    // it.
    if (event->modifiers() & Qt::ControlModifier) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // The key's text is inserted at the cursor into a copy, and the key is dropped unless that
    // copy matches.
    QString candidate = toPlainText();
    candidate.insert(textCursor().position(), event->text());
    if (isMatched(candidate))
        QTextEdit::keyPressEvent(event);
}

void RegexTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Data without text is dropped.
    if (!source || !source->hasText())
        return;
    const QString filtered = filterText(source->text());
    if (!filtered.isEmpty())
        textCursor().insertText(filtered);
}
