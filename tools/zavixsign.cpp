// zavix-sign: the publisher's tool for software and data packages.
//   zavix-sign keygen <secret-key-file>        new key pair; prints the public key (hex) for the
//                                               build setting ZAVIX_PACKAGE_PUBLIC_KEY
//   zavix-sign sign <secret-key-file> <zip>     adds the manifest of every entry and its signature
//   zavix-sign verify <public-key-hex> <zip>    checks a package as ZAVIX and update do
#include "packagemanifest.h"
#include "packageverifier.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {
// Prints the text on standard error with the tool's prefix and yields exit code 1, so each command
// can simply return it.
int fail(const QString& text)
{
    QTextStream(stderr) << "zavix-sign: " << text << '\n';
    return 1;
}

bool addEntry(QuaZip& zip, const QString& name, const QByteArray& data)
{
    QuaZipNewInfo info(name);
    // The Unix mode of a regular file, readable by all and writable by the owner, goes into the
    // high 16 bits of the external attributes, where listEntries reads a mode back from.
    info.externalAttr = quint32(0100644) << 16;
    QuaZipFile out(&zip);
    if (!out.open(QIODevice::WriteOnly, info))
        return false;
    const bool ok = out.write(data) == data.size();
    out.close();
    // Success needs every byte written and no zip error after close, which is where the entry is
    // ended.
    return ok && out.getZipError() == ZIP_OK;
}

int keygen(const QString& secretPath)
{
    QByteArray pk, sk;
    if (!PackageVerifier::generateKeyPair(pk, sk))
        return fail(QStringLiteral("cannot generate a key pair"));
    QFile file(secretPath);
    // NewOnly refuses an existing file, so keygen can never overwrite a secret key that is already
    // on disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("cannot create %1 (it must not exist yet)").arg(secretPath));
    // The secret key file is restricted to its owner before the key is written into it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(sk.toHex() + '\n') < 0 || !file.flush())
        return fail(QStringLiteral("cannot write %1").arg(secretPath));
    // The public key is printed only after the secret half has been stored, so a printed key
    // always has its secret on disk.
    QTextStream(stdout) << pk.toHex() << '\n';
    return 0;
}

int sign(const QString& secretPath, const QString& zipPath)
{
    QFile keyFile(secretPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(secretPath));
    // The key is stored as one hex line, as keygen writes it. Trimming drops the newline, and
    // anything that does not decode to exactly kSecretKeyBytes is refused.
    const QByteArray sk = QByteArray::fromHex(keyFile.readAll().trimmed());
    if (sk.size() != PackageVerifier::kSecretKeyBytes)
        return fail(QStringLiteral("%1 holds no secret key").arg(secretPath));

    QByteArray data;
    QString error;
    if (!PackageVerifier::readFile(zipPath, data, &error))
        return fail(error);
    QVector<PackageEntry> entries;
    QByteArray manifest, signature;
    // Entries are listed and hashed by the same reader the verifier uses, so the manifest records
    // exactly what verification will recompute.
    if (!PackageVerifier::readEntries(data, entries, &manifest, &signature, &error))
        return fail(error);
    // A package that already carries a manifest or signature entry is refused rather than signed a
    // second time.
    if (!manifest.isNull() || !signature.isNull())
        return fail(QStringLiteral("%1 is signed already").arg(zipPath));
    // The manifest is line-based, so a name that is empty or holds a line break could not be
    // written into it faithfully.
    for (const PackageEntry& e : entries) {
        if (!PackageManifest::isWritableName(e.name))
            return fail(QStringLiteral("entry name with a line break"));
    }
    manifest = PackageManifest::write(entries);
    signature = PackageVerifier::sign(manifest, sk);

    // The two new entries are appended to the existing archive file with mdAdd. The entries
    // already hashed into the manifest stay as they were read.
    QuaZip zip(zipPath);
    // Names are written as UTF-8, matching MemoryZip, which reads them back as UTF-8.
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdAdd))
        return fail(QStringLiteral("cannot open %1 for adding").arg(zipPath));
    const bool ok = addEntry(zip, PackageManifest::manifestName(), manifest) &&
                    addEntry(zip, PackageManifest::signatureName(), signature);
    zip.close();
    if (!ok || zip.getZipError() != ZIP_OK)
        return fail(QStringLiteral("cannot write %1").arg(zipPath));
    return 0;
}

int verify(const QString& keyHex, const QString& zipPath)
{
    QString error;
    // Runs the full check the updater runs. A key of the wrong length is reported by verify as no
    // publisher key configured.
    if (!PackageVerifier(QByteArray::fromHex(keyHex.toLatin1())).verifyFile(zipPath, nullptr, &error))
        return fail(error);
    QTextStream(stdout) << "signature good\n";
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so args.at(0) is the subcommand and the argument count
    // decides which command applies.
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("keygen"))
        return keygen(args.at(1));
    if (args.size() == 3 && args.at(0) == QLatin1String("sign"))
        return sign(args.at(1), args.at(2));
    if (args.size() == 3 && args.at(0) == QLatin1String("verify"))
        return verify(args.at(1), args.at(2));
    return fail(QStringLiteral("usage: zavix-sign keygen <secret-key-file> | sign <secret-key-file> <zip> | "
                               "verify <public-key-hex> <zip>"));
}
