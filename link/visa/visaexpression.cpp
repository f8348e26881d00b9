/*
 * Turns a VISA search expression into an anchored, case-insensitive QRegularExpression, one
 * character at a time. Syntax errors the translation itself finds go into m_valid, separately from
 * whatever QRegularExpression reports. matches() uses the regex only when both checks pass, so an
 * invalid expression matches no name.
 */
#include "visaexpression.h"

VisaExpression::VisaExpression(const QString& expression)
{
    QString pattern;
    for (int i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        switch (c.unicode()) {
        case '?':
            pattern += QLatin1Char('.');
            break;
        case '*':
        case '+':
            // A repeat needs something to repeat.
            if (pattern.isEmpty())
                m_valid = false;
            pattern += c;
            break;
        case '|':
        case '(':
        case ')':
            pattern += c;
            break;
        case '\\':
            // A trailing backslash has nothing to escape. Otherwise the next character is taken as
            // a literal, so "\*" matches a star.
            if (i + 1 >= expression.size()) {
                m_valid = false;
                break;
            }
            pattern += QRegularExpression::escape(QString(expression.at(++i)));
            break;
        case '[': {
            // The search starts at i + 2, so a "]" right after "[" belongs to the set: "[]a]" ends
            // at index 3 and holds "]" and "a".
            const int end = expression.indexOf(QLatin1Char(']'), i + 2);
            if (end < 0) {
                m_valid = false;
                break;
            }
            QString set = QStringLiteral("[");
            int j = i + 1;
            if (expression.at(j) == QLatin1Char('^')) {
                set += QLatin1Char('^');
                ++j;
            }
            for (; j < end; ++j) {
                const QChar s = expression.at(j);
                // Letters and digits are copied as they are. A "-" stays a range operator only
                // between two list characters. Everything else is escaped, so regex metacharacters
                // inside a set match literally.
                if (s.isLetterOrNumber() || (s == QLatin1Char('-') && j > i + 1 && j + 1 < end))
                    set += s;
                else
                    set += QLatin1Char('\\') + QString(s);
            }
            pattern += set + QLatin1Char(']');
            i = end;
            break;
        }
        default:
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    // The non-capturing group makes the anchors hold for every alternative. With "A|B", the whole
    // name must be A or B.
    m_regex = QRegularExpression(QStringLiteral("^(?:") + pattern + QStringLiteral(")$"),
                                 QRegularExpression::CaseInsensitiveOption);
}

bool VisaExpression::matches(const QString& resourceName) const
{
    return isValid() && m_regex.match(resourceName).hasMatch();
}
