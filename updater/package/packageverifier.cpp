#include "packageverifier.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <sodium.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSet>

#ifndef ZAVIX_PACKAGE_PUBLIC_KEY_HEX
#define ZAVIX_PACKAGE_PUBLIC_KEY_HEX ""
#endif

namespace {
constexpr int kMaxManifestBytes = 16 << 20;

QMutex keyMutex;
bool keyOverridden = false;
QByteArray overrideKey;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

PackageVerifier::PackageVerifier(const QByteArray& publicKey) : key(publicKey) {}

QByteArray PackageVerifier::builtInPublicKey()
{
    QMutexLocker lock(&keyMutex);
    if (keyOverridden)
        return overrideKey;
    const QByteArray key = QByteArray::fromHex(QByteArrayLiteral(ZAVIX_PACKAGE_PUBLIC_KEY_HEX));
    return key.size() == kPublicKeyBytes ? key : QByteArray();
}

void PackageVerifier::setPublicKeyForTesting(const QByteArray& key)
{
    QMutexLocker lock(&keyMutex);
    keyOverridden = true;
    overrideKey = key;
}

bool PackageVerifier::readFile(const QString& path, QByteArray& data, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.size() > kMaxPackageBytes) {
        setError(error, QStringLiteral("package too large"));
        return false;
    }
    data = file.read(kMaxPackageBytes + 1);
    if (data.size() > kMaxPackageBytes || file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    return true;
}

bool PackageVerifier::readEntries(const QByteArray& zipData, QVector<PackageEntry>& entries,
                                  QByteArray* manifest, QByteArray* signature, QString* error)
{
    entries.clear();
    QBuffer buffer;
    buffer.setData(zipData);
    QuaZip zip(&buffer);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip)) {
        setError(error, QStringLiteral("not a zip archive"));
        return false;
    }
    QSet<QString> seen;
    quint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            setError(error, QStringLiteral("unreadable entry"));
            return false;
        }
        if (seen.contains(info.name)) {
            setError(error, QStringLiteral("entry listed twice: %1").arg(info.name));
            return false;
        }
        seen.insert(info.name);
        if (info.flags & 0x1) {
            setError(error, QStringLiteral("encrypted entry: %1").arg(info.name));
            return false;
        }
        total += info.uncompressedSize;
        if (info.uncompressedSize > kMaxUnpackedBytes || total > kMaxUnpackedBytes) {
            setError(error, QStringLiteral("package unpacks too large"));
            return false;
        }
        const bool isManifest = info.name == PackageManifest::manifestName();
        const bool isSignature = info.name == PackageManifest::signatureName();
        if ((isManifest || isSignature) && info.uncompressedSize > quint64(kMaxManifestBytes)) {
            setError(error, QStringLiteral("manifest too large"));
            return false;
        }
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("cannot read entry %1").arg(info.name));
            return false;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray kept;
        quint64 count = 0;
        char chunk[65536];
        for (;;) {
            const qint64 n = file.read(chunk, sizeof chunk);
            if (n < 0) {
                setError(error, QStringLiteral("cannot read entry %1").arg(info.name));
                return false;
            }
            if (n == 0)
                break;
            count += quint64(n);
            if (count > info.uncompressedSize) {
                setError(error, QStringLiteral("entry %1 larger than stated").arg(info.name));
                return false;
            }
            hash.addData(chunk, int(n));
            if (isManifest || isSignature)
                kept.append(chunk, int(n));
        }
        file.close();
        if (file.getZipError() != UNZ_OK || count != info.uncompressedSize) {
            setError(error, QStringLiteral("entry %1 is damaged").arg(info.name));
            return false;
        }
        if (isManifest || isSignature) {
            if (isManifest && manifest)
                *manifest = kept;
            if (isSignature && signature)
                *signature = kept;
            continue;
        }
        PackageEntry e;
        e.name = info.name;
        e.size = count;
        e.mode = info.externalAttr >> 16;
        e.sha256 = hash.result();
        entries.append(e);
    }
    if (zip.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("damaged archive"));
        return false;
    }
    return true;
}

bool PackageVerifier::verify(const QByteArray& zipData, QString* error) const
{
    if (key.size() != kPublicKeyBytes) {
        setError(error, QStringLiteral("no publisher key configured"));
        return false;
    }
    if (!sodiumReady()) {
        setError(error, QStringLiteral("crypto library unavailable"));
        return false;
    }
    QVector<PackageEntry> entries;
    QByteArray manifest, signature;
    if (!readEntries(zipData, entries, &manifest, &signature, error))
        return false;
    if (manifest.isEmpty() || signature.size() != kSignatureBytes) {
        setError(error, QStringLiteral("package is not signed"));
        return false;
    }
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(manifest.constData()),
                                    quint64(manifest.size()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) != 0) {
        setError(error, QStringLiteral("bad package signature"));
        return false;
    }
    QVector<PackageEntry> listed;
    if (!PackageManifest::parse(manifest, listed, error))
        return false;
    if (listed.size() != entries.size()) {
        setError(error, QStringLiteral("package entries differ from the manifest"));
        return false;
    }
    QHash<QString, PackageEntry> byName;
    for (const PackageEntry& e : listed) {
        if (byName.contains(e.name)) {
            setError(error, QStringLiteral("manifest lists %1 twice").arg(e.name));
            return false;
        }
        byName.insert(e.name, e);
    }
    for (const PackageEntry& e : entries) {
        const auto it = byName.constFind(e.name);
        if (it == byName.constEnd() || it->size != e.size || it->mode != e.mode || it->sha256 != e.sha256) {
            setError(error, QStringLiteral("entry %1 does not match the manifest").arg(e.name));
            return false;
        }
    }
    return true;
}

bool PackageVerifier::verifyFile(const QString& path, QByteArray* data, QString* error) const
{
    QByteArray bytes;
    if (!readFile(path, bytes, error))
        return false;
    if (!verify(bytes, error))
        return false;
    if (data)
        *data = bytes;
    return true;
}

bool PackageVerifier::generateKeyPair(QByteArray& publicKey, QByteArray& secretKey)
{
    if (!sodiumReady())
        return false;
    publicKey.resize(kPublicKeyBytes);
    secretKey.resize(kSecretKeyBytes);
    return crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                               reinterpret_cast<unsigned char*>(secretKey.data())) == 0;
}

QByteArray PackageVerifier::sign(const QByteArray& manifest, const QByteArray& secretKey)
{
    if (!sodiumReady() || secretKey.size() != kSecretKeyBytes)
        return QByteArray();
    QByteArray sig(kSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(manifest.constData()),
                         quint64(manifest.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}
