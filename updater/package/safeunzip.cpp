/*
 * Extracts an in-memory zip below one folder in two passes over the same QuaZip handle. The first
 * pass reads every directory entry and refuses the whole archive on a bad name, type, encryption
 * flag, path escape, duplicate, or a total size above PackageVerifier's unpacked bound; it records
 * one Planned record per entry. The second pass walks the entries again in the same order and
 * pairs each with its record by position. It creates folders one level at a time and streams each
 * file into a new file. Files and folders made in the second pass are tracked, so a failure there
 * removes them again, deepest folders last.
 */
#include "safeunzip.h"

#include "memoryzip.h"
#include "packageverifier.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>

namespace {
// File-type bits of a Unix mode as stored in the upper 16 bits of a zip entry's external
// attributes; extract lets a type of 0 through, as from archives made without Unix modes.
constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kTypeRegular = 0100000;
constexpr quint32 kTypeDirectory = 0040000;

// Callers may pass a null error pointer; the text is then dropped.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// One entry as judged by the first pass; the second pass finds it by the entry's position, so both
// passes must visit the entries in the same order.
struct Planned
{
    QString name;
    QString path; // absolute target
    bool isDir = false;
    bool executable = false;
    quint64 size = 0;
};

// Creates the folders from base down to dir one at a time, refusing to pass through an existing
// link or file. created receives each folder made here.
bool makeFolders(const QString& base, const QString& dir, QStringList& created)
{
    // A file at the top of base needs no folder. mid below assumes dir starts with base and a
    // slash, which extract's prefix test guarantees. Example: base /t and dir /t/a/b give rel a/b,
    // so /t/a is checked or made, then /t/a/b.
    if (dir == base)
        return true;
    const QString rel = dir.mid(base.size() + 1);
    QString current = base;
    for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        const QFileInfo fi(current);
        // Tested before exists(), which follows links, so a link to a folder elsewhere is never
        // walked through.
        if (fi.isSymLink())
            return false;
        if (fi.exists()) {
            if (!fi.isDir())
                return false;
            continue;
        }
        if (!QDir().mkdir(current))
            return false;
        created.append(current);
    }
    return true;
}

// Files go first so the folders can be empty; folders go in reverse order of creation, deepest
// first, since rmdir leaves a non-empty folder in place.
void undo(const QStringList& files, const QStringList& folders)
{
    for (const QString& f : files)
        QFile::remove(f);
    for (int i = folders.size() - 1; i >= 0; --i)
        QDir().rmdir(folders.at(i));
}
} // namespace

// Judges only the raw name; extract's later cleanPath and prefix test catch what passes here, such
// as a bare ".". Example: "c:x" fails the drive-letter test, "a/../b" fails the part test, "a/./b"
// passes.
bool SafeUnzip::isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return false;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool SafeUnzip::extract(const QByteArray& zipData, const QString& targetDir, QStringList* extracted,
                        QString* error)
{
    if (extracted)
        extracted->clear();
    // cleanPath drops a trailing slash and dot parts so the prefix test below compares like with
    // like; a target that is a link is refused.
    const QString base = QDir::cleanPath(QDir(targetDir).absolutePath());
    const QFileInfo baseInfo(base);
    if (!baseInfo.isDir() || baseInfo.isSymLink()) {
        setError(error, QStringLiteral("target folder missing: %1").arg(targetDir));
        return false;
    }

    MemoryZip archive(zipData);
    if (!archive.open(error))
        return false;
    QuaZip& zip = archive.zip();

    // First pass: judge every entry before a single byte is written.
    QVector<Planned> plan;
    QSet<QString> seen;
    quint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            setError(error, QStringLiteral("unreadable entry"));
            return false;
        }
        if (!isSafeEntryName(info.name)) {
            setError(error, QStringLiteral("unsafe entry name: %1").arg(info.name));
            return false;
        }
        // For archives made on Unix the mode sits in the upper 16 bits of the external attributes;
        // 0111 below tests for any execute bit.
        const quint32 mode = info.externalAttr >> 16;
        const quint32 type = mode & kTypeMask;
        const bool dirEntry = info.name.endsWith(QLatin1Char('/'));
        // Bit 0 of the general-purpose flags marks an encrypted entry. A folder entry is one whose
        // name ends in a slash, and it must hold no data; a folder mode on a name without the
        // slash is refused as well.
        if (info.isSymbolicLink() || (type != 0 && type != kTypeRegular && type != kTypeDirectory) ||
            (type == kTypeDirectory && !dirEntry) || (dirEntry && info.uncompressedSize != 0) ||
            (info.flags & 0x1)) {
            setError(error, QStringLiteral("unsupported entry type: %1").arg(info.name));
            return false;
        }
        // Example: with base /t, the entry "." cleans to /t itself and fails the test for lack of
        // the trailing slash, while "a/./b" cleans to /t/a/b and passes.
        const QString path = QDir::cleanPath(base + QLatin1Char('/') + info.name);
        if (!path.startsWith(base + QLatin1Char('/'))) {
            setError(error, QStringLiteral("entry outside the target: %1").arg(info.name));
            return false;
        }
        // Compared after cleaning, so "a//b" and "a/b" count as the same entry.
        if (seen.contains(path)) {
            setError(error, QStringLiteral("entry listed twice: %1").arg(info.name));
            return false;
        }
        seen.insert(path);
        // Summed from the stated sizes before anything is inflated; the second pass holds each
        // file to its stated size, so the bound also covers what is written.
        total += info.uncompressedSize;
        if (total > PackageVerifier::kMaxUnpackedBytes) {
            setError(error, QStringLiteral("archive unpacks too large"));
            return false;
        }
        Planned p;
        p.name = info.name;
        p.path = path;
        p.isDir = dirEntry;
        p.executable = (mode & 0111) != 0;
        p.size = info.uncompressedSize;
        plan.append(p);
    }
    // A walk that stopped on an error rather than at the end of the list leaves a code other than
    // UNZ_OK here.
    if (zip.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("damaged archive"));
        return false;
    }

    // Second pass: write, undoing everything on the first failure.
    QStringList createdFolders, createdFiles, result;
    int index = 0;
    // Same iteration order as the first pass, so index pairs each entry with its plan.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        const Planned& p = plan.at(index);
        // A file gets its parent folder made; a folder entry gets itself made.
        const QString folder = p.isDir ? p.path : QFileInfo(p.path).path();
        if (!makeFolders(base, folder, createdFolders)) {
            undo(createdFiles, createdFolders);
            setError(error, QStringLiteral("cannot create folder for %1").arg(p.name));
            return false;
        }
        if (p.isDir) {
            result.append(p.path);
            continue;
        }
        const QFileInfo existing(p.path);
        // A link or file already at the path is removed, not written through; a real folder in the
        // way ends the run.
        if (existing.isSymLink() || existing.exists()) {
            if (existing.isDir() && !existing.isSymLink()) {
                undo(createdFiles, createdFolders);
                setError(error, QStringLiteral("a folder is in the way of %1").arg(p.name));
                return false;
            }
            QFile::remove(p.path); // the link itself, never its target
        }
        QuaZipFile in(&zip);
        QFile out(p.path);
        // NewOnly makes the open fail if anything appeared at the path since the removal, rather
        // than opening it.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            undo(createdFiles, createdFolders);
            setError(error, QStringLiteral("cannot unpack %1").arg(p.name));
            return false;
        }
        // Listed only after the open succeeded, so undo removes only files this run opened.
        createdFiles.append(p.path);
        quint64 count = 0;
        char chunk[65536];
        bool ok = true;
        for (;;) {
            const qint64 n = in.read(chunk, sizeof chunk);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            count += quint64(n);
            // Stops as soon as the data passes the stated size, so an entry cannot write more than
            // its directory entry claims.
            if (count > p.size || out.write(chunk, n) != n) {
                ok = false;
                break;
            }
        }
        in.close();
        out.close();
        // Closing lets QuaZip compare the entry's CRC and report a mismatch through getZipError;
        // an entry that ends early fails count != p.size.
        if (!ok || in.getZipError() != UNZ_OK || count != p.size || out.error() != QFileDevice::NoError) {
            undo(createdFiles, createdFolders);
            setError(error, QStringLiteral("cannot unpack %1").arg(p.name));
            return false;
        }
        // Gives 0644, or 0755 when the entry's mode had any execute bit; other mode bits are not
        // carried over.
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                   QFile::ReadGroup | QFile::ReadOther;
        if (p.executable)
            perms |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(p.path, perms);
        result.append(p.path);
    }
    if (extracted)
        *extracted = result;
    return true;
}
