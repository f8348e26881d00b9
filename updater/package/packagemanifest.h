#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One entry of a package archive as the publisher's manifest records it.
struct PackageEntry
{
    QString name;
    quint64 size = 0;
    quint32 mode = 0;  // the high 16 bits of the entry's external attributes (Unix type and permissions)
    QByteArray sha256; // raw 32 bytes
};

// The manifest signed by the publisher: one line per archive entry, so that the signature covers
// every name, size, mode and content. It travels as a loose file at the archive root together with
// its detached Ed25519 signature; loose root files are never installed.
class PackageManifest
{
public:
    static QString manifestName() { return QStringLiteral("zavix-manifest.txt"); }
    static QString signatureName() { return QStringLiteral("zavix-manifest.sig"); }

    // "ZAVIX-PACKAGE-MANIFEST 1\n" then "<sha256 hex> <size> <mode octal> <name>\n" per entry.
    static QByteArray write(const QVector<PackageEntry>& entries);
    // False for any line that is not exactly in that form.
    static bool parse(const QByteArray& text, QVector<PackageEntry>& entries, QString* error);

    // An entry name the manifest can carry: not empty, no line breaks.
    static bool isWritableName(const QString& name);
};
