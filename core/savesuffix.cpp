/*
 * Derives the file suffix from a save dialog's filter and appends it to a chosen path when the
 * path lacks it.
 */
#include "savesuffix.h"

#include <QRegularExpression>

QString filterSuffix(const QString& filter)
{
    // Takes the text after the first '(' up to the first space or ')', so "Text (*.txt *.log)"
    // gives "*.txt".
    static const QRegularExpression firstPattern(QStringLiteral("\\(\\s*([^)\\s]*)"));
    const QString first = filter.section(QStringLiteral(";;"), 0, 0);
    const QRegularExpressionMatch match = firstPattern.match(first);
    // A filter without brackets is a pattern list of its own ("*.h *.hpp").
    const QString pattern =
        match.hasMatch() ? match.captured(1) : first.trimmed().section(QLatin1Char(' '), 0, 0);
    if (!pattern.startsWith(QLatin1String("*.")))
        return QString();
    const QString suffix = pattern.mid(2);
    static const QRegularExpression plain(QStringLiteral("^[^*?\\[\\]/\\\\]+$"));
    // Any wildcard, bracket or slash left after "*." rejects the pattern, so "*.*" gives an empty
    // suffix.
    return plain.match(suffix).hasMatch() ? suffix : QString();
}

QString withFilterSuffix(const QString& path, const QString& filter)
{
    const QString suffix = filterSuffix(filter);
    if (path.isEmpty() || suffix.isEmpty())
        return path;
    if (path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        return path;
    return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}
