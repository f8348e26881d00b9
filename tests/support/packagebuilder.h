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

    QByteArray zip() const;
    // zip() plus the manifest of every entry and its signature with secretKey.
    QByteArray signedZip(const QByteArray& secretKey) const;
    // signedZip() with one more entry that the manifest does not list.
    QByteArray signedZipPlus(const QByteArray& secretKey, const QString& name, const QByteArray& data) const;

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
    };
    static QByteArray write(const QVector<Entry>& entries);
    static QByteArray manifestOf(const QVector<Entry>& entries);
    static QByteArray signature(const QByteArray& manifest, const QByteArray& secretKey);
    QVector<Entry> entries;
};
