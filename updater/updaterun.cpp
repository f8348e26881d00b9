/*
 * Runs one update pass: it looks in the application folder's tempFile folder for a package and
 * installs it only when PackageVerifier accepts its bytes. It unpacks exactly those bytes into a
 * staging folder with SafeUnzip and hands each top-level folder to an Installer. It calls finish
 * when every move succeeded and rollback otherwise. The program named by the first argument is
 * started afterwards in every case, and the package is deleted only after a successful install.
 */
#include "updaterun.h"

#include "installer.h"
#include "packageverifier.h"
#include "safeunzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
const QString kStaging = QStringLiteral("zavix-staging");
const QString kRollback = QStringLiteral("zavix-rollback");
} // namespace

UpdateRun::UpdateRun(const QString& appDir, const QByteArray& publicKey)
    : appDir(QDir::cleanPath(appDir)), publicKey(publicKey)
{
}

QString UpdateRun::findPackage(const QString& folder)
{
    // Example: among b.zip, A.zip and c.ZIP, A.zip is picked, since the order ignores case but the
    // suffix test does not; a file named just zip also matches, as its split gives one part.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (name.split(QLatin1Char('.')).last() == QLatin1String("zip"))
            return folder + QLatin1Char('/') + name;
    }
    return QString();
}

void UpdateRun::run(const QStringList& arguments)
{
    const QString tempDir = appDir + QStringLiteral("/tempFile");
    const QFileInfo tempInfo(tempDir);
    // A link in place of tempFile is not followed, and then nothing is installed.
    if (tempInfo.isDir() && !tempInfo.isSymLink()) {
        const QString package = findPackage(tempDir);
        if (!package.isEmpty() && install(tempDir, package))
            QFile::remove(package);
    }
    startProgram(arguments);
}

bool UpdateRun::install(const QString& tempDir, const QString& package)
{
    // The bytes that pass the check are the bytes unpacked: the file may change after this point.
    QByteArray data;
    if (!PackageVerifier(publicKey).verifyFile(package, &data))
        return false;

    const QString staging = tempDir + QLatin1Char('/') + kStaging;
    const QString rollbackDir = tempDir + QLatin1Char('/') + kRollback;
    // exists() is false for a dangling link, hence the second test; clearing leftovers of an
    // earlier run lets mkdir below succeed.
    if (QFileInfo(staging).exists() || QFileInfo(staging).isSymLink())
        removeDirRecursively(staging);
    if (QFileInfo(rollbackDir).exists() || QFileInfo(rollbackDir).isSymLink())
        removeDirRecursively(rollbackDir);
    if (!QDir().mkdir(staging))
        return false;
    if (!SafeUnzip::extract(data, staging)) {
        removeDirRecursively(staging);
        return false;
    }

    // Only the folders at the archive's top level are installed; loose files (the manifest and its
    // signature among them) are not.
    Installer installer(rollbackDir, tempDir);
    bool ok = true;
    // NoSymLinks keeps links out of the list, and SafeUnzip refuses link entries in any case.
    const QFileInfoList tops = QDir(staging).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& top : tops) {
        if (!installer.moveTree(top.absoluteFilePath(), appDir)) {
            ok = false;
            break;
        }
    }
    if (ok)
        installer.finish();
    else
        installer.rollback();
    removeDirRecursively(staging);
    return ok;
}

void UpdateRun::startProgram(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    // The name is joined to appDir as given, so it may name a file in a subfolder.
    const QString program = appDir + QLatin1Char('/') + arguments.first();
    // Packages made on systems without Unix modes lose the executable bit; the program must run.
    const QFileInfo info(program);
    if (info.isFile() && !info.isExecutable())
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ExeUser);
    QProcess::startDetached(program, QStringList());
}
