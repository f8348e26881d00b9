// Feeds arbitrary bytes to the package reader: entry listing, signature check and safe unpacking
// into a scratch folder. Anything unpacked outside that folder is a crash.
//
// Mutated archives never carry a valid signature, so inputs that start with 'M' or 'A' are built into
// a package here and signed with a key pair made for this run, which the verifier is given: the
// manifest reader and the comparison of the entries with the manifest see every input. After 'M'
// come the manifest (16-bit big-endian length, text) and the entries, after 'A' the entries only and
// the manifest is written here from them. An entry is a name (8-bit length, text), data (16-bit
// length, bytes) and a type byte (regular file, executable, folder, symbolic link). A package the
// verifier accepts must list exactly the entries that went in, and unpacking it must write them.
#include "packagemanifest.h"
#include "packageverifier.h"
#include "safeunzip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct Entry
{
    QString name;
    QByteArray data;
    quint32 mode;
};

constexpr quint32 kModes[] = {0100644, 0100755, 040755, 0120777};

class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : bytes(bytes) {}
    bool atEnd() const { return at >= bytes.size(); }
    int number(int width)
    {
        int value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | (at < bytes.size() ? quint8(bytes.at(at++)) : 0);
        return value;
    }
    QByteArray take(int n)
    {
        const QByteArray part = bytes.mid(at, n);
        at += n;
        return part;
    }

private:
    QByteArray bytes;
    int at = 0;
};

QByteArray manifestOf(const QVector<Entry>& entries)
{
    QByteArray text = "ZAVIX-PACKAGE-MANIFEST 1\n";
    for (const Entry& e : entries)
        text += QCryptographicHash::hash(e.data, QCryptographicHash::Sha256).toHex() + ' ' +
                QByteArray::number(e.data.size()) + ' ' + QByteArray::number(e.mode, 8) + ' ' + e.name.toUtf8() +
                '\n';
    return text;
}

bool addEntry(QuaZip& zip, const QString& name, const QByteArray& data, quint32 mode)
{
    QuaZipNewInfo info(name);
    info.externalAttr = mode << 16;
    QuaZipFile out(&zip);
    if (!out.open(QIODevice::WriteOnly, info))
        return false;
    out.write(data);
    out.close();
    return out.getZipError() == ZIP_OK;
}

QByteArray build(const QVector<Entry>& entries, const QByteArray& manifest, const QByteArray& secretKey)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const Entry& e : entries) {
        if (!addEntry(zip, e.name, e.data, e.mode))
            return QByteArray();
    }
    if (!addEntry(zip, PackageManifest::manifestName(), manifest, 0100644) ||
        !addEntry(zip, PackageManifest::signatureName(), PackageVerifier::sign(manifest, secretKey), 0100644))
        return QByteArray();
    zip.close();
    return buffer.data();
}

void checkAccepted(const QVector<Entry>& entries, const QByteArray& manifest, const QByteArray& zip,
                   const QString& target)
{
    QVector<PackageEntry> listed;
    if (!PackageManifest::parse(manifest, listed, nullptr) || listed.size() != entries.size())
        __builtin_trap();
    QHash<QString, PackageEntry> byName;
    for (const PackageEntry& e : listed)
        byName.insert(e.name, e);
    for (const Entry& e : entries) {
        const auto it = byName.constFind(e.name);
        if (it == byName.constEnd() || it->size != quint64(e.data.size()) || it->mode != e.mode ||
            it->sha256 != QCryptographicHash::hash(e.data, QCryptographicHash::Sha256))
            __builtin_trap();
    }
    if (!SafeUnzip::extract(zip, target))
        return;
    // The last entry for a place wins, as in the archive order.
    QHash<QString, QByteArray> expected;
    for (const Entry& e : entries) {
        if ((e.mode & 0170000) == 0100000 && !e.name.endsWith(QLatin1Char('/')))
            expected.insert(QDir::cleanPath(target + QLatin1Char('/') + e.name), e.data);
    }
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        QFile file(it.key());
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != it.value())
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz_package";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir scratch;
    static QByteArray publicKey, secretKey;
    static const bool ready = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        if (!PackageVerifier::generateKeyPair(publicKey, secretKey))
            return false;
        PackageVerifier::setPublicKeyForTesting(publicKey);
        return true;
    }();
    if (!ready || size > 1024 * 1024)
        return 0;

    QByteArray zip(reinterpret_cast<const char*>(data), int(size));
    QVector<Entry> entries;
    QByteArray manifest;
    const bool built = zip.startsWith('M') || zip.startsWith('A');
    if (built) {
        Reader in(zip.mid(1));
        if (zip.startsWith('M'))
            manifest = in.take(in.number(2));
        while (!in.atEnd() && entries.size() < 32) {
            Entry e;
            e.name = QString::fromUtf8(in.take(in.number(1)));
            e.data = in.take(in.number(2));
            e.mode = kModes[in.number(1) % 4];
            entries.append(e);
        }
        if (zip.startsWith('A'))
            manifest = manifestOf(entries);
        zip = build(entries, manifest, secretKey);
        if (zip.isEmpty())
            return 0;
    }

    QVector<PackageEntry> listedEntries;
    QByteArray readManifest, signature;
    PackageVerifier::readEntries(zip, listedEntries, &readManifest, &signature, nullptr);
    const bool accepted = PackageVerifier(publicKey).verify(zip);

    const QString target = scratch.path() + QStringLiteral("/target");
    QDir().mkpath(target);
    if (built && accepted)
        checkAccepted(entries, manifest, zip, target);
    QDir(target).removeRecursively();
    QDir().mkpath(target);

    QStringList extracted;
    if (SafeUnzip::extract(zip, target, &extracted)) {
        for (const QString& path : extracted) {
            if (!QDir::cleanPath(path).startsWith(target + QLatin1Char('/')))
                __builtin_trap();
        }
    }
    const QStringList outside =
        QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (outside != QStringList{QStringLiteral("target")})
        __builtin_trap();
    QDir(target).removeRecursively();
    return 0;
}
