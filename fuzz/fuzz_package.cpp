// Feeds arbitrary bytes to the package reader: entry listing, signature check and safe unpacking
// into a scratch folder. Anything unpacked outside that folder is a crash.
#include "packageverifier.h"
#include "safeunzip.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz_package";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir scratch;
    static const QByteArray key(PackageVerifier::kPublicKeyBytes, '\x42');
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;

    const QByteArray zip(reinterpret_cast<const char*>(data), int(size));
    QVector<PackageEntry> entries;
    QByteArray manifest, signature;
    PackageVerifier::readEntries(zip, entries, &manifest, &signature, nullptr);
    PackageVerifier(key).verify(zip);

    const QString target = scratch.path() + QStringLiteral("/target");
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
