#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Builds zip packages in memory for the tests, hostile ones included, and signs them with a test key.
// The manifest is written here on its own, from the package format, not with the product's code.
class PackageBuilder
{
public:
    PackageBuilder& file(const QString& name, const QByteArray& data, quint32 mode = 0100644);
    PackageBuilder& executable(const QString& name, const QByteArray& data)
    {
        return file(name, data, 0100755);
    }
    PackageBuilder& folder(const QString& name); // a folder entry "name/"
    PackageBuilder& symlink(const QString& name, const QString& target);
    // An entry whose directory states `stated` zero bytes while its deflate data really holds `actual`
    // zeros, about a kilobyte per megabyte: a zip bomb when both are large, a size lie when they
    // differ. Signed, it is listed with its stated size (keep that small: its digest is computed).
    PackageBuilder& zeros(const QString& name, quint64 stated, quint64 actual);

    QByteArray zip() const;
    // zip() plus the manifest of every entry and its signature with secretKey.
    QByteArray signedZip(const QByteArray& secretKey) const;
    // signedZip() with one more entry that the manifest does not list.
    QByteArray signedZipPlus(const QByteArray& secretKey, const QString& name, const QByteArray& data) const;

    // zip() plus the given manifest text, signed with secretKey, whatever the entries are.
    QByteArray zipWithManifest(const QByteArray& manifest, const QByteArray& secretKey) const;
    // One manifest line for an entry of the given content.
    static QByteArray manifestLine(const QString& name, const QByteArray& content, quint32 mode = 0100644);

    // A fresh Ed25519 key pair (public 32 bytes, secret 64 bytes).
    static void keyPair(QByteArray& publicKey, QByteArray& secretKey);

    // A signed package whose first non-empty entry had one byte changed after signing.
    static QByteArray tamperedContent(const PackageBuilder& builder, const QByteArray& secretKey);

private:
    struct Entry
    {
        QString name;
        QByteArray data;
        quint32 mode;
        bool zeros = false; // data unused: stated zeros, deflated from actual zeros
        quint64 stated = 0;
        quint64 actual = 0;
    };
    static QByteArray write(const QVector<Entry>& entries);
    static QByteArray manifestOf(const QVector<Entry>& entries);
    static QByteArray signature(const QByteArray& manifest, const QByteArray& secretKey);
    QVector<Entry> entries;
};
