/*
 * Tests SafeUnzip::extract and isSafeEntryName with archives built by PackageBuilder. Hostile
 * names, links, special files, garbage and truncated data must fail with an error and leave the
 * target untouched. Good archives must unpack with or without folder entries, with limited
 * permission bits. Links already in the target must not be followed, and a failure part way must
 * remove what was written.
 */
#include "packagebuilder.h"
#include "safeunzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every entry below root, hidden and system ones included, as sorted relative paths, so any stray
// file shows in a comparison.
QStringList treeOf(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}
} // namespace

class TestSafeUnzip : public QObject
{
    Q_OBJECT
private slots:
    void hostileArchiveWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("zip");
        auto withBad = [](const QString& name) {
            PackageBuilder b;
            b.file("top/good.txt", "fine").file(name, "evil");
            return b.zip();
        };
        // The extraction test checks afterwards that this absolute path never appeared.
        QTest::newRow("absolute") << withBad("/tmp/zavix-evil.txt");
        QTest::newRow("parent") << withBad("../evil.txt");
        QTest::newRow("parent inside") << withBad("top/../../evil.txt");
        // Backslash separators spelling parent steps.
        QTest::newRow("backslash") << withBad("top\\..\\..\\evil.txt");
        QTest::newRow("drive letter") << withBad("C:/evil.txt");
        QTest::newRow("dot only") << withBad(".");
        PackageBuilder link;
        link.file("top/good.txt", "fine").symlink("top/link", "/etc");
        QTest::newRow("symlink") << link.zip();
        PackageBuilder fifo;
        // Mode 010644: type bits 010000 mark a FIFO, with rw-r--r-- permissions.
        fifo.file("top/good.txt", "fine").file("top/pipe", "", 010644);
        QTest::newRow("fifo") << fifo.zip();
        QTest::newRow("garbage") << QByteArray("not a zip at all");
        QByteArray cut = PackageBuilder().file("top/a", QByteArray(5000, 'a')).zip();
        // The archive cut to half its bytes.
        QTest::newRow("truncated") << cut.left(cut.size() / 2);
    }
    void hostileArchiveWritesNothing()
    {
        QFETCH(QByteArray, zip);
        QTemporaryDir outer;
        QVERIFY(QDir(outer.path()).mkpath("target"));
        // Seeded with "stale" to show extract empties the list when it fails.
        QStringList extracted{"stale"};
        QString error;
        QVERIFY(!SafeUnzip::extract(zip, outer.filePath("target"), &extracted, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(extracted.isEmpty());
        // The outer folder holds only the empty target: nothing was written inside or beside it.
        QCOMPARE(treeOf(outer.path()), QStringList{"target"});
        QVERIFY(!QFile::exists("/tmp/zavix-evil.txt"));
    }

    void unpacksWithAndWithoutFolderEntries_data()
    {
        QTest::addColumn<bool>("folderEntries");
        QTest::newRow("with folder entries") << true;
        QTest::newRow("without folder entries") << false;
    }
    void unpacksWithAndWithoutFolderEntries()
    {
        QFETCH(bool, folderEntries);
        PackageBuilder b;
        if (folderEntries)
            b.folder("top").folder("top/sub");
        b.file("top/a.txt", "alpha").executable("top/sub/tool", "#!/bin/sh\n").file("loose.txt", "l");
        // 0100777 & ~0111 is 0100666: a regular file writable by everyone, with no execute bits.
        b.file("top/sub/mode.txt", "m", 0100777 & ~0111);
        QTemporaryDir dir;
        QStringList extracted;
        QVERIFY(SafeUnzip::extract(b.zip(), dir.path(), &extracted));
        // With folder entries there are 6 paths, 2 folders plus 4 files; without them only the 4
        // files are listed.
        QCOMPARE(extracted.size(), folderEntries ? 6 : 4);
        QVERIFY(extracted.contains(dir.filePath("top/sub/tool")));
        QFile a(dir.filePath("top/a.txt"));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("alpha"));
        QVERIFY(QFileInfo(dir.filePath("top/sub/tool")).isExecutable());
        QVERIFY(!QFileInfo(dir.filePath("top/a.txt")).isExecutable());
        // Only the 0755/0644 bits: a world-writable entry is not written world-writable.
        QVERIFY(!(QFile::permissions(dir.filePath("top/sub/mode.txt")) & QFile::WriteOther));
    }

    void neverFollowsLinksInTheTarget()
    {
        QTemporaryDir outer;
        QDir(outer.path()).mkpath("target");
        QDir(outer.path()).mkpath("elsewhere");
        // target/top links to a real folder outside; target/file.txt is a dangling link into it.
        QVERIFY(QFile::link(outer.filePath("elsewhere"), outer.filePath("target/top")));
        QVERIFY(QFile::link(outer.filePath("elsewhere/victim"), outer.filePath("target/file.txt")));
        PackageBuilder b;
        b.file("file.txt", "replaced");
        QVERIFY(SafeUnzip::extract(b.zip(), outer.filePath("target")));
        // The link was replaced by a file; nothing appeared at its target.
        QVERIFY(!QFileInfo(outer.filePath("target/file.txt")).isSymLink());
        QVERIFY(!QFile::exists(outer.filePath("elsewhere/victim")));

        PackageBuilder through;
        through.file("top/x.txt", "x");
        // An entry under the linked folder fails instead of writing through the link.
        QVERIFY(!SafeUnzip::extract(through.zip(), outer.filePath("target")));
        QVERIFY(treeOf(outer.filePath("elsewhere")).isEmpty());
    }

    void failureHalfWayRemovesWhatWasWritten()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("top/blocked");
        PackageBuilder b;
        // top/new/a.txt is written before the file entry collides with the existing folder
        // top/blocked. The expected tree shows top/new was removed again.
        b.file("top/new/a.txt", "a").file("top/blocked", "a file where a folder is");
        QVERIFY(!SafeUnzip::extract(b.zip(), dir.path()));
        QCOMPARE(treeOf(dir.path()), (QStringList{"top", "top/blocked"}));
    }

    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "top/a.txt" << true;
        // Dots inside a name are not parent steps.
        QTest::newRow("dots in names") << "top/..a/b..c" << true;
        // Only a leading drive-letter colon is refused, as the hostile "C:/" row shows.
        QTest::newRow("colon later") << "top/a:b" << true;
        QTest::newRow("parent") << "a/../b" << false;
        QTest::newRow("absolute") << "/a" << false;
        QTest::newRow("empty") << "" << false;
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(SafeUnzip::isSafeEntryName(name), safe);
    }
};

QTEST_GUILESS_MAIN(TestSafeUnzip)
#include "tst_safeunzip.moc"
