#include "packagemanifest.h"

#include <QList>

namespace {
const QByteArray kHeader = QByteArrayLiteral("ZAVIX-PACKAGE-MANIFEST 1");

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

// Names cannot contain line breaks, because each entry must stay on one manifest line.
bool PackageManifest::isWritableName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

QByteArray PackageManifest::write(const QVector<PackageEntry>& entries)
{
    QByteArray text = kHeader + '\n';
    for (const PackageEntry& e : entries) {
        text += e.sha256.toHex() + ' ' + QByteArray::number(e.size) + ' ' + QByteArray::number(e.mode, 8) +
                ' ' + e.name.toUtf8() + '\n';
    }
    return text;
}

bool PackageManifest::parse(const QByteArray& text, QVector<PackageEntry>& entries, QString* error)
{
    entries.clear();
    if (!text.endsWith('\n')) {
        setError(error, QStringLiteral("manifest is not terminated"));
        return false;
    }
    // The final newline is cut before splitting, so header-only text yields no entries, and a
    // blank line elsewhere counts as malformed.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    if (lines.isEmpty() || lines.first() != kHeader) {
        setError(error, QStringLiteral("manifest header missing"));
        return false;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const int s1 = line.indexOf(' ');
        const int s2 = s1 < 0 ? -1 : line.indexOf(' ', s1 + 1);
        const int s3 = s2 < 0 ? -1 : line.indexOf(' ', s2 + 1);
        // Only the first three spaces split fields, so names may hold spaces: in "<hash> 12 100644
        // my file.txt" the name is "my file.txt". The hash field must be exactly 64 characters,
        // and the name must not be empty.
        if (s1 != 64 || s2 < 0 || s3 < 0 || s3 + 1 >= line.size()) {
            setError(error, QStringLiteral("manifest line %1 malformed").arg(i + 1));
            return false;
        }
        PackageEntry e;
        const QByteArray hex = line.left(64);
        e.sha256 = QByteArray::fromHex(hex);
        bool sizeOk = false, modeOk = false;
        e.size = line.mid(s1 + 1, s2 - s1 - 1).toULongLong(&sizeOk, 10);
        e.mode = line.mid(s2 + 1, s3 - s2 - 1).toUInt(&modeOk, 8);
        e.name = QString::fromUtf8(line.mid(s3 + 1));
        // Encoding the hash back and comparing it with the lowered text rejects any characters
        // fromHex would skip. The mode must fit the 16 bits it comes from.
        if (e.sha256.size() != 32 || e.sha256.toHex() != hex.toLower() || !sizeOk || !modeOk ||
            e.mode > 0xFFFF) {
            setError(error, QStringLiteral("manifest line %1 malformed").arg(i + 1));
            return false;
        }
        entries.append(e);
    }
    return true;
}
