/*
 * Keeps the sheets as owned objects in a vector whose order is the tab order, plus the index of
 * the active sheet. Sheets are found by position or by a name compared without case. appendSheet
 * and renameSheet pass names through validSheetName, which replaces forbidden characters, trims
 * quotes and length, falls back to "Sheet" and then adds a numbered suffix until no other sheet
 * holds the name. Insertion and removal keep active on an existing sheet whenever there is one.
 */
#include "workbook.h"

namespace {

bool isForbiddenInSheetName(QChar c)
{
    switch (c.unicode()) {
    case '[':
    case ']':
    case ':':
    case '*':
    case '?':
    case '/':
    case '\\':
        return true;
    default:
        return c.unicode() < 0x20;
    }
}

} // namespace

Worksheet* Workbook::sheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    return sheets[size_t(index)].get();
}

Worksheet* Workbook::sheet(const QString& name) const
{
    for (const auto& s : sheets) {
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    }
    return nullptr;
}

int Workbook::indexOf(const Worksheet* sheet) const
{
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].get() == sheet)
            return int(i);
    }
    return -1;
}

Worksheet* Workbook::appendSheet(const QString& name)
{
    sheets.push_back(std::make_unique<Worksheet>(validSheetName(name, nullptr)));
    return sheets.back().get();
}

Worksheet* Workbook::insertSheetBeforeActive()
{
    int n = sheetCount() + 1;
    // Counting starts past the sheet count and climbs over taken names: with "Sheet1" and "Sheet3"
    // present, n starts at 3 and ends at 4.
    while (sheet(QStringLiteral("Sheet%1").arg(n)))
        ++n;
    const int position = sheets.empty() ? 0 : qBound(0, active, sheetCount());
    sheets.insert(sheets.begin() + position, std::make_unique<Worksheet>(QStringLiteral("Sheet%1").arg(n)));
    active = position;
    return sheets[size_t(position)].get();
}

bool Workbook::removeSheet(int index)
{
    if (index < 0 || index >= sheetCount() || sheetCount() == 1)
        return false;
    sheets.erase(sheets.begin() + index);
    // Sheets after the removed one move down, so an active index above it follows them; if the
    // active sheet was the last one, it moves to the new last sheet. E.g. active 2 of 3 sheets,
    // remove 2: active becomes 1.
    if (active > index || active >= sheetCount())
        active = qMax(0, active - 1);
    return true;
}

void Workbook::setActiveSheet(int index)
{
    if (index >= 0 && index < sheetCount())
        active = index;
}

void Workbook::renameSheet(Worksheet* target, const QString& wanted)
{
    // Passing target as self lets a sheet keep its own name, or change only its case, without
    // getting a suffix.
    if (target)
        target->setName(validSheetName(wanted, target));
}

bool Workbook::isValidSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxSheetNameLength)
        return false;
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar c : name) {
        if (isForbiddenInSheetName(c))
            return false;
    }
    return true;
}

QString Workbook::validSheetName(const QString& wanted, const Worksheet* self) const
{
    QString base;
    base.reserve(wanted.size());
    for (const QChar c : wanted)
        base.append(isForbiddenInSheetName(c) ? QChar('_') : c);
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    base.truncate(kMaxSheetNameLength);
    // Never split a surrogate pair at the cut.
    if (!base.isEmpty() && QChar(base.back()).isHighSurrogate())
        base.chop(1);
    if (base.isEmpty() || base.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        base = QStringLiteral("Sheet");

    auto taken = [&](const QString& name) {
        const Worksheet* other = sheet(name);
        return other && other != self;
    };
    QString name = base;
    // The stem shrinks so stem plus suffix stays within 31 characters: for a 31-character base the
    // first try keeps 27 characters and appends " (2)".
    for (int n = 2; taken(name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        QString stem = base.left(kMaxSheetNameLength - suffix.size());
        if (!stem.isEmpty() && QChar(stem.back()).isHighSurrogate())
            stem.chop(1);
        name = stem + suffix;
    }
    return name;
}
