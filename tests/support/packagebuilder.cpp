#include "packagebuilder.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <sodium.h>

#include <QBuffer>
#include <QCryptographicHash>

PackageBuilder& PackageBuilder::file(const QString& name, const QByteArray& data, quint32 mode)
{
    entries.append({name, data, mode});
    return *this;
}

PackageBuilder& PackageBuilder::folder(const QString& name)
{
    entries.append({name.endsWith('/') ? name : name + '/', QByteArray(), 040755});
    return *this;
}

PackageBuilder& PackageBuilder::symlink(const QString& name, const QString& target)
{
    entries.append({name, target.toUtf8(), 0120777});
    return *this;
}

QByteArray PackageBuilder::write(const QVector<Entry>& list)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate))
        qFatal("PackageBuilder: cannot create a zip");
    for (const Entry& e : list) {
        QuaZipNewInfo info(e.name);
        info.externalAttr = e.mode << 16;
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, info))
            qFatal("PackageBuilder: cannot add an entry");
        out.write(e.data);
        out.close();
    }
    zip.close();
    return buffer.data();
}

QByteArray PackageBuilder::zip() const
{
    return write(entries);
}

QByteArray PackageBuilder::manifestOf(const QVector<Entry>& list)
{
    QByteArray manifest = "ZAVIX-PACKAGE-MANIFEST 1\n";
    for (const Entry& e : list) {
        manifest += QCryptographicHash::hash(e.data, QCryptographicHash::Sha256).toHex() + ' ' +
                    QByteArray::number(e.data.size()) + ' ' + QByteArray::number(e.mode, 8) + ' ' +
                    e.name.toUtf8() + '\n';
    }
    return manifest;
}

QByteArray PackageBuilder::signature(const QByteArray& manifest, const QByteArray& secretKey)
{
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(manifest.constData()),
                         quint64(manifest.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}

QByteArray PackageBuilder::signedZip(const QByteArray& secretKey) const
{
    const QByteArray manifest = manifestOf(entries);
    QVector<Entry> all = entries;
    all.append({QStringLiteral("zavix-manifest.txt"), manifest, 0100644});
    all.append({QStringLiteral("zavix-manifest.sig"), signature(manifest, secretKey), 0100644});
    return write(all);
}

QByteArray PackageBuilder::signedZipPlus(const QByteArray& secretKey, const QString& name,
                                         const QByteArray& data) const
{
    const QByteArray manifest = manifestOf(entries);
    QVector<Entry> all = entries;
    all.append({name, data, 0100644});
    all.append({QStringLiteral("zavix-manifest.txt"), manifest, 0100644});
    all.append({QStringLiteral("zavix-manifest.sig"), signature(manifest, secretKey), 0100644});
    return write(all);
}

QByteArray PackageBuilder::tamperedContent(const PackageBuilder& builder, const QByteArray& secretKey)
{
    const QByteArray manifest = manifestOf(builder.entries);
    QVector<Entry> changed = builder.entries;
    for (Entry& e : changed) {
        if (!e.data.isEmpty()) {
            e.data[0] = char(e.data.at(0) ^ 0x01);
            break;
        }
    }
    changed.append({QStringLiteral("zavix-manifest.txt"), manifest, 0100644});
    changed.append({QStringLiteral("zavix-manifest.sig"), signature(manifest, secretKey), 0100644});
    return write(changed);
}

void PackageBuilder::keyPair(QByteArray& publicKey, QByteArray& secretKey)
{
    if (sodium_init() < 0)
        qFatal("PackageBuilder: libsodium unavailable");
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
}
