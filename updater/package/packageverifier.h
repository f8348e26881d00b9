#pragma once

#include "packagemanifest.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Accepts a software or data package only when it carries the publisher's Ed25519 signature over a
// manifest that lists every other entry of the archive with its size, mode and SHA-256, and the
// archive holds nothing else. Packages arrive over plain HTTP, so this is the only thing that
// stands between the update server's answer and code installed over the application folder.
class PackageVerifier
{
public:
    static constexpr qint64 kMaxPackageBytes = qint64(1) << 30;    // archive file
    static constexpr quint64 kMaxUnpackedBytes = quint64(4) << 30; // all entries together
    static constexpr int kPublicKeyBytes = 32;
    static constexpr int kSecretKeyBytes = 64;
    static constexpr int kSignatureBytes = 64;

    explicit PackageVerifier(const QByteArray& publicKey = builtInPublicKey());

    // The publisher's key the build was configured with (empty when none: nothing is accepted).
    // Tests replace it in-process with their own key.
    static QByteArray builtInPublicKey();
    static void setPublicKeyForTesting(const QByteArray& key);

    // In this order, each step before the next may inflate anything: the central directory is
    // listed; only the manifest and its signature are read and the signature is checked; the
    // signed list must equal the directory (names, sizes, modes); then each entry is inflated no
    // further than its signed size and hashed as it streams. An unsigned package, however large it
    // claims to unpack, is refused after reading its directory.
    bool verify(const QByteArray& zipData, QString* error = nullptr) const;
    // Bytes decompressed by the last verify, the manifest and signature included.
    quint64 inflatedBytes() const { return inflated; }
    // Reads the file (bounded) and verifies it; data receives the bytes that were checked, so the
    // caller can unpack exactly those and a file swapped after the check changes nothing.
    bool verifyFile(const QString& path, QByteArray* data = nullptr, QString* error = nullptr) const;

    // Every entry except the manifest and its signature, in archive order, with the contents of
    // those two. False when the archive cannot be read, an entry is encrypted, listed twice or
    // does not decompress to its stated size, or the sizes exceed the bounds above.
    static bool readEntries(const QByteArray& zipData, QVector<PackageEntry>& entries, QByteArray* manifest,
                            QByteArray* signature, QString* error);

    static bool readFile(const QString& path, QByteArray& data, QString* error);

    // For the signing tool and tests: a new key pair, and the detached signature of a manifest.
    static bool generateKeyPair(QByteArray& publicKey, QByteArray& secretKey);
    static QByteArray sign(const QByteArray& manifest, const QByteArray& secretKey);

private:
    QByteArray key;
    mutable quint64 inflated = 0;
};
