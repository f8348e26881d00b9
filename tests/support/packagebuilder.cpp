/*
 * Builds zip archives in memory with QuaZip from a list of entries, each with a name, a content
 * and a Unix mode in the high 16 bits of the external attributes. Folders and symlinks are
 * ordinary entries whose mode marks their type. Zero entries are written raw with a stated size
 * and CRC, so the directory and the data can disagree. The signed variants append the manifest
 * text and its detached libsodium signature as the last two entries. sodium_init is called only in
 * keyPair, so signing relies on a key pair made first.
 */
#include "packagebuilder.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <sodium.h>
#include <zlib.h>

#include <QBuffer>
#include <QCryptographicHash>

PackageBuilder& PackageBuilder::file(const QString& name, const QByteArray& data, quint32 mode)
{
    entries.append({name, data, mode});
    return *this;
}

PackageBuilder& PackageBuilder::folder(const QString& name)
{
    // A trailing slash is added when missing; 040755 marks a directory, rwxr-xr-x.
    entries.append({name.endsWith('/') ? name : name + '/', QByteArray(), 040755});
    return *this;
}

PackageBuilder& PackageBuilder::symlink(const QString& name, const QString& target)
{
    // The link target is stored as the entry's content; 0120777 marks a symbolic link.
    entries.append({name, target.toUtf8(), 0120777});
    return *this;
}

namespace {

// Raw deflate data of count zero bytes: a block of 1 MiB zeros, flushed to a byte boundary so it
// can be repeated, as often as it fits, then the rest, then an empty final block.
QByteArray deflatedZeros(quint64 count)
{
    // Each call is its own raw deflate stream (windowBits -15, no zlib header) at level 9, so
    // outputs of separate calls can be concatenated. The output buffer gets deflateBound plus
    // slack, so a single deflate call consumes all input.
    auto compress = [](uInt size, int flush) {
        z_stream zs{};
        if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            qFatal("PackageBuilder: deflateInit2 failed");
        const QByteArray in(int(size), '\0');
        QByteArray out(int(deflateBound(&zs, size)) + 64, '\0');
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        zs.avail_in = size;
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, flush);
        out.resize(int(out.size() - int(zs.avail_out)));
        deflateEnd(&zs);
        return out;
    };
    // For 2.5 MiB: two copies of the 1 MiB block, one 0.5 MiB block, then the empty Z_FINISH block
    // that carries the final-block bit.
    const quint64 block = 1 << 20;
    const QByteArray full = compress(uInt(block), Z_FULL_FLUSH);
    QByteArray data;
    data.reserve(int((count / block + 1) * quint64(full.size())) + 64);
    for (quint64 i = 0; i < count / block; ++i)
        data += full;
    if (count % block)
        data += compress(uInt(count % block), Z_FULL_FLUSH);
    // Only this last piece uses Z_FINISH, so the stream ends exactly once, also for count 0.
    return data + compress(0, Z_FINISH);
}

// Computes the CRC-32 of count zero bytes without allocating them all. The 1 MiB block CRC is
// combined once per whole block, then the remainder is added. Count 0 stays at crc32's initial
// value, 0.
quint32 zerosCrc(quint64 count)
{
    const quint64 block = 1 << 20;
    const QByteArray zeros(int(block), '\0');
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(block));
    uLong crc = crc32(0, nullptr, 0);
    for (quint64 i = 0; i < count / block; ++i)
        crc = crc32_combine(crc, blockCrc, z_off_t(block));
    if (count % block)
        crc = crc32_combine(crc,
                            crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(count % block)),
                            z_off_t(count % block));
    return quint32(crc);
}

} // namespace

PackageBuilder& PackageBuilder::zeros(const QString& name, quint64 stated, quint64 actual)
{
    // A regular rw-r--r-- file whose data stays empty, since write deflates the zeros itself.
    Entry e{name, QByteArray(), 0100644};
    e.zeros = true;
    e.stated = stated;
    e.actual = actual;
    entries.append(e);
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
        // The Unix mode goes in the high 16 bits of the external attributes, where unzip tools
        // read file types and permissions.
        info.externalAttr = e.mode << 16;
        QuaZipFile out(&zip);
        if (e.zeros) {
            // Written raw: the directory carries the stated size and the CRC of that many zeros.
            info.uncompressedSize = ulong(e.stated);
            // The final true opens the file raw, so QuaZip neither compresses nor computes a CRC.
            // The stated size and the given CRC go into the headers as they are.
            if (!out.open(QIODevice::WriteOnly, info, nullptr, zerosCrc(e.stated), Z_DEFLATED, 9, true))
                qFatal("PackageBuilder: cannot add a raw entry");
            // The deflate data holds actual zeros, which may be more or fewer than stated.
            out.write(deflatedZeros(e.actual));
            out.close();
            continue;
        }
        if (!out.open(QIODevice::WriteOnly, info))
            qFatal("PackageBuilder: cannot add an entry");
        out.write(e.data);
        out.close();
    }
    zip.close();
    // The archive is complete only after zip.close has written the central directory.
    return buffer.data();
}

QByteArray PackageBuilder::zip() const
{
    return write(entries);
}

QByteArray PackageBuilder::manifestLine(const QString& name, const QByteArray& content, quint32 mode)
{
    // Hex SHA-256, decimal size, octal mode and UTF-8 name, separated by spaces and ending in a
    // newline; an empty regular file gives the digest, then 0 100644 and the name.
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ' ' +
           QByteArray::number(content.size()) + ' ' + QByteArray::number(mode, 8) + ' ' + name.toUtf8() +
           '\n';
}

QByteArray PackageBuilder::manifestOf(const QVector<Entry>& list)
{
    QByteArray manifest = "ZAVIX-PACKAGE-MANIFEST 1\n";
    for (const Entry& e : list)
        manifest += manifestLine(e.name, e.zeros ? QByteArray(int(e.stated), '\0') : e.data, e.mode);
    return manifest;
}

QByteArray PackageBuilder::zipWithManifest(const QByteArray& manifest, const QByteArray& secretKey) const
{
    QVector<Entry> all = entries;
    // The manifest is used as given, so a test can sign a list that differs from the archive.
    all.append({QStringLiteral("zavix-manifest.txt"), manifest, 0100644});
    all.append({QStringLiteral("zavix-manifest.sig"), signature(manifest, secretKey), 0100644});
    return write(all);
}

QByteArray PackageBuilder::signature(const QByteArray& manifest, const QByteArray& secretKey)
{
    // The 64-byte Ed25519 signature covers the manifest text byte for byte.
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
    // The extra entry is placed before the manifest but left out of it, since the manifest was
    // computed from the builder's entries alone.
    all.append({name, data, 0100644});
    all.append({QStringLiteral("zavix-manifest.txt"), manifest, 0100644});
    all.append({QStringLiteral("zavix-manifest.sig"), signature(manifest, secretKey), 0100644});
    return write(all);
}

QByteArray PackageBuilder::tamperedContent(const PackageBuilder& builder, const QByteArray& secretKey)
{
    // The manifest comes from the unchanged entries before one bit of the first non-empty content
    // is flipped, so the signature verifies but a digest no longer matches. Zero entries have
    // empty data and are skipped; with no non-empty content, nothing changes.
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
    // sodium_init returns 1 when already initialised, so repeated calls pass; only a negative
    // result is fatal.
    if (sodium_init() < 0)
        qFatal("PackageBuilder: libsodium unavailable");
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
}
