#pragma once

#include <QRegularExpression>
#include <QString>

// The search expression of viFindRsrc: VISA's own regular-expression syntax, not a shell glob.
// "?" is any one character, "*" repeats the preceding item zero or more times, "+" one or more,
// [list] and [^list] are character sets, "\" escapes, "|" and parentheses group alternatives.
// Matching covers the whole name and ignores case.
class VisaExpression
{
public:
    explicit VisaExpression(const QString& expression);

    bool isValid() const { return m_regex.isValid() && m_valid; }
    bool matches(const QString& resourceName) const;

private:
    QRegularExpression m_regex;
    bool m_valid = true;
};
