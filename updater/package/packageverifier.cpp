/*
 * Checks signed package archives in memory and provides the signing side for the publisher tool. A
 * package is read whole under a size bound. verify walks the central directory and reads only the
 * manifest and its detached signature. It checks the Ed25519 signature with libsodium, compares
 * the signed list with the directory, then inflates and hashes the remaining entries against their
 * signed hashes. readEntries yields the listing with hashes that the signing tool turns into a
 * manifest. The built-in key comes from a build-time hex setting unless a test replaced it under a
 * mutex.
 */
#include "packageverifier.h"

#include "memoryzip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <sodium.h>

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSet>

#ifndef ZAVIX_PACKAGE_PUBLIC_KEY_HEX
#define ZAVIX_PACKAGE_PUBLIC_KEY_HEX ""
#endif

namespace {
// 16 << 20 is 16 MiB, a bound on the manifest that is checked against the stated size before
// anything is inflated.
constexpr int kMaxManifestBytes = 16 << 20;

// The test override is shared by builtInPublicKey and setPublicKeyForTesting. Once set, the
// build-time key is no longer returned in this process.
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
    // The function-local static runs sodium_init once, even across threads. Its result, a failure
    // included, is kept for every later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isManifestOrSignature(const PackageEntry& entry)
{
    // These two entries travel in the archive but are not listed in the manifest itself.
    return entry.name == PackageManifest::manifestName() || entry.name == PackageManifest::signatureName();
}

// The central directory alone: names, stated sizes and modes, each name once, nothing encrypted,
// the sizes within the bounds. Nothing is inflated.
bool listEntries(QuaZip& zip, QVector<PackageEntry>& listing, QString* error)
{
    // seen rejects duplicate names. total sums the stated sizes, so the limit covers the whole
    // package as well as each entry.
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
        // Bit 0 of the general-purpose flags marks an encrypted entry.
        if (info.flags & 0x1) {
            setError(error, QStringLiteral("encrypted entry: %1").arg(info.name));
            return false;
        }
        // Each size is checked alone and as part of the running sum. Because the sum is checked
        // after every entry, it never grows far enough past kMaxUnpackedBytes to wrap.
        total += info.uncompressedSize;
        if (info.uncompressedSize > PackageVerifier::kMaxUnpackedBytes ||
            total > PackageVerifier::kMaxUnpackedBytes) {
            setError(error, QStringLiteral("package unpacks too large"));
            return false;
        }
        PackageEntry e;
        e.name = info.name;
        e.size = info.uncompressedSize;
        // The high 16 bits of the external attributes hold the Unix type and permissions.
        e.mode = info.externalAttr >> 16;
        listing.append(e);
    }
    // goToNextFile returns false both at the end and on failure; the zip error tells the two
    // apart.
    if (zip.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("damaged archive"));
        return false;
    }
    return true;
}

// Inflates the current entry no further than its stated size, hashing and keeping what streams by;
// inflated counts every byte decompressed. False when it yields fewer bytes or fails its check.
bool readCurrentEntry(QuaZip& zip, const PackageEntry& entry, QCryptographicHash* hash, QByteArray* kept,
                      quint64& inflated, QString* error)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read entry %1").arg(entry.name));
        return false;
    }
    quint64 count = 0;
    char chunk[65536];
    // Each read is capped at what remains of the stated size, so a stream that would inflate
    // further is never read beyond it. With size 100000, reads of 65536 and 34464 bytes follow.
    while (count < entry.size) {
        const qint64 n = file.read(chunk, qint64(qMin<quint64>(sizeof chunk, entry.size - count)));
        // A zero or negative read ends the loop. A short entry is then caught by the count check
        // below.
        if (n <= 0)
            break;
        count += quint64(n);
        // inflated keeps adding across entries and calls, so the caller sees the total
        // decompressed.
        inflated += quint64(n);
        if (hash)
            hash->addData(chunk, int(n));
        if (kept)
            kept->append(chunk, int(n));
    }
    file.close();
    // The zip error is checked after close, so a failure reported when the entry is closed also
    // rejects it.
    if (count != entry.size || file.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("entry %1 is damaged").arg(entry.name));
        return false;
    }
    return true;
}
} // namespace

PackageVerifier::PackageVerifier(const QByteArray& publicKey) : key(publicKey) {}

QByteArray PackageVerifier::builtInPublicKey()
{
    // The lock pairs with setPublicKeyForTesting, so a key replaced from another thread is read
    // whole.
    QMutexLocker lock(&keyMutex);
    if (keyOverridden)
        return overrideKey;
    const QByteArray key = QByteArray::fromHex(QByteArrayLiteral(ZAVIX_PACKAGE_PUBLIC_KEY_HEX));
    // A build-time key of the wrong length gives an empty array, which verify refuses as no
    // publisher key configured.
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
    // The size is checked before reading. Reading one byte past the limit then catches a file that
    // grew after the check.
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
    // entries is cleared first. The manifest and signature outputs are set only when those entries
    // exist in the archive.
    entries.clear();
    MemoryZip archive(zipData);
    if (!archive.open(error))
        return false;
    QuaZip& zip = archive.zip();
    QVector<PackageEntry> listing;
    if (!listEntries(zip, listing, error))
        return false;
    // The manifest and signature sizes are bounded from the directory before either is inflated
    // into memory.
    for (const PackageEntry& e : qAsConst(listing)) {
        if (isManifestOrSignature(e) && e.size > quint64(kMaxManifestBytes)) {
            setError(error, QStringLiteral("manifest too large"));
            return false;
        }
    }
    quint64 inflated = 0;
    int index = 0;
    // The second walk visits entries in the same order as listEntries, so index selects the
    // matching listing entry.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        PackageEntry e = listing.at(index);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray kept;
        const bool keep = isManifestOrSignature(e);
        if (!readCurrentEntry(zip, e, &hash, keep ? &kept : nullptr, inflated, error))
            return false;
        if (keep) {
            QByteArray* target = e.name == PackageManifest::manifestName() ? manifest : signature;
            if (target)
                *target = kept;
            continue;
        }
        e.sha256 = hash.result();
        entries.append(e);
    }
    // An index short of the listing size means the walk stopped on an error rather than at the
    // end.
    if (index != listing.size() || zip.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("damaged archive"));
        return false;
    }
    return true;
}

bool PackageVerifier::verify(const QByteArray& zipData, QString* error) const
{
    // inflated is reset here, so after the call it counts only the bytes this verification
    // decompressed.
    inflated = 0;
    if (key.size() != kPublicKeyBytes) {
        setError(error, QStringLiteral("no publisher key configured"));
        return false;
    }
    if (!sodiumReady()) {
        setError(error, QStringLiteral("crypto library unavailable"));
        return false;
    }
    MemoryZip archive(zipData);
    if (!archive.open(error))
        return false;
    QuaZip& zip = archive.zip();

    // 1. The central directory alone: names, stated sizes and modes. Nothing is inflated yet.
    QVector<PackageEntry> listing;
    if (!listEntries(zip, listing, error))
        return false;
    int manifestIndex = -1;
    int signatureIndex = -1;
    for (int i = 0; i < listing.size(); ++i) {
        if (listing.at(i).name == PackageManifest::manifestName())
            manifestIndex = i;
        else if (listing.at(i).name == PackageManifest::signatureName())
            signatureIndex = i;
    }
    // The signature entry must have exactly kSignatureBytes, and the manifest must not be empty.
    if (manifestIndex < 0 || signatureIndex < 0 || listing.at(manifestIndex).size == 0 ||
        listing.at(signatureIndex).size != quint64(kSignatureBytes)) {
        setError(error, QStringLiteral("package is not signed"));
        return false;
    }
    if (listing.at(manifestIndex).size > quint64(kMaxManifestBytes)) {
        setError(error, QStringLiteral("manifest too large"));
        return false;
    }

    // 2. Only the manifest and its signature are read, and the signature decides before anything else.
    QByteArray manifest, signature;
    int index = 0;
    // Only the two signed entries are inflated here; every other entry is skipped without reading.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        QByteArray* target = index == manifestIndex    ? &manifest
                             : index == signatureIndex ? &signature
                                                       : nullptr;
        if (target && !readCurrentEntry(zip, listing.at(index), nullptr, target, inflated, error))
            return false;
    }
    // The signature covers the manifest bytes exactly as stored, checked against the configured
    // public key.
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(manifest.constData()),
                                    quint64(manifest.size()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) != 0) {
        setError(error, QStringLiteral("bad package signature"));
        return false;
    }

    // 3. The signed list against the central directory, names, sizes and modes, still before any
    // other entry is inflated.
    QVector<PackageEntry> listed;
    // Parsing happens only after the signature has passed, so only signed text is ever parsed.
    if (!PackageManifest::parse(manifest, listed, error))
        return false;
    QHash<QString, PackageEntry> byName;
    for (const PackageEntry& e : qAsConst(listed)) {
        if (byName.contains(e.name)) {
            setError(error, QStringLiteral("manifest lists %1 twice").arg(e.name));
            return false;
        }
        byName.insert(e.name, e);
    }
    // Directory names are unique, manifest names are unique, the counts agree, and every directory
    // name is found in the manifest. Together these make the two lists the same set. With 5
    // entries in the directory, the manifest must list exactly 3.
    if (listed.size() != listing.size() - 2) {
        setError(error, QStringLiteral("package entries differ from the manifest"));
        return false;
    }
    for (int i = 0; i < listing.size(); ++i) {
        if (i == manifestIndex || i == signatureIndex)
            continue;
        const PackageEntry& e = listing.at(i);
        const auto it = byName.constFind(e.name);
        // Sizes and modes are compared now; contents are compared by hash in the last pass.
        if (it == byName.constEnd() || it->size != e.size || it->mode != e.mode) {
            setError(error, QStringLiteral("entry %1 does not match the manifest").arg(e.name));
            return false;
        }
    }

    // 4. Each entry inflated no further than its signed size and hashed as it streams.
    index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        if (index == manifestIndex || index == signatureIndex)
            continue;
        const PackageEntry& e = listing.at(index);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!readCurrentEntry(zip, e, &hash, nullptr, inflated, error))
            return false;
        // byName holds every listed name, since the matching pass found each one.
        if (hash.result() != byName.value(e.name).sha256) {
            setError(error, QStringLiteral("entry %1 does not match the manifest").arg(e.name));
            return false;
        }
    }
    // A walk that stopped early or hit a zip error fails the package even if every entry seen so
    // far matched.
    if (index != listing.size() || zip.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("damaged archive"));
        return false;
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
    // Only bytes that passed verification are handed back, and they are the same bytes that were
    // checked.
    if (data)
        *data = bytes;
    return true;
}

bool PackageVerifier::generateKeyPair(QByteArray& publicKey, QByteArray& secretKey)
{
    if (!sodiumReady())
        return false;
    // The arrays are sized to libsodium's key lengths before it fills them.
    publicKey.resize(kPublicKeyBytes);
    secretKey.resize(kSecretKeyBytes);
    return crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                               reinterpret_cast<unsigned char*>(secretKey.data())) == 0;
}

QByteArray PackageVerifier::sign(const QByteArray& manifest, const QByteArray& secretKey)
{
    // An empty result marks failure: no crypto library, or a secret key of the wrong length.
    if (!sodiumReady() || secretKey.size() != kSecretKeyBytes)
        return QByteArray();
    // The detached signature always has kSignatureBytes, so its length output is not needed.
    QByteArray sig(kSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(manifest.constData()),
                         quint64(manifest.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}
