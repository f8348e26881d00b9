/*
 * Tests removeDirContents, moveDirTree and hasFileInUse from dirutils.h against real trees under
 * one QTemporaryDir. Each data row builds its trees in its own case folder. It may lock one folder
 * so that deletes or renames fail, or plant a link to the case's outside folder. Then it calls the
 * function and compares the returned flag, sorted snapshots of the trees and file contents with
 * the row's expectations. It also checks that nothing outside was touched. The in-use tests start
 * a shell that keeps a file descriptor open until it is killed.
 */
#include "dirutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Creates any missing parent folders first, and returns true only when the file opened and every
// byte was written.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Returns the "<missing>" marker for a file that cannot be opened, so a missing file never matches
// expected content, even when that content is empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below root, hidden ones included, as sorted relative paths ("dir/" for folders).
QStringList snapshot(const QString& root)
{
    // No FollowSymlinks flag is passed, so a link to a folder is listed but never descended into;
    // the outside folder's contents cannot show up here.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        // A link to a folder gets no trailing slash, so a planted link appears as "link" or "doc"
        // rather than "doc/".
        entries << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + '/' : relative);
    }
    entries.sort();
    return entries;
}

// Builds a tree below root from "path=content" (a file) and "path/" (an empty folder) entries.
bool writeTree(const QString& root, const QStringList& entries)
{
    bool ok = QDir().mkpath(root);
    for (const QString& entry : entries) {
        if (entry.endsWith('/')) {
            // The call comes before "&& ok" so that every entry is still created after an earlier
            // failure; only the result is accumulated.
            ok = QDir().mkpath(root + '/' + entry) && ok;
            continue;
        }
        const int equals = entry.indexOf('=');
        ok = writeFile(root + '/' + entry.left(equals), entry.mid(equals + 1).toUtf8()) && ok;
    }
    return ok;
}

// A test case's folder: the trees of the case, and "outside/precious.txt", which a link inside
// the trees may point to but nothing may ever touch.
struct CaseFolder
{
    // The constructor cannot fail, so whether the outside tree was made is kept in prepared, and
    // each test verifies it before going on.
    explicit CaseFolder(const QString& path) : root(path), outside(path + "/outside")
    {
        prepared = writeTree(outside, {QStringLiteral("precious.txt=p")});
    }

    // "path=content" of what each path of the "path=..." entries (below the case folder) holds now.
    QStringList contentsOf(const QStringList& entries) const
    {
        QStringList found;
        for (const QString& entry : entries) {
            // Rebuilds "path=content" from the disk, so comparing the result with the input list
            // passes only if each path holds exactly that content. For example, "root/c.txt=c"
            // reads root/c.txt and expects "c".
            const QString path = entry.left(entry.indexOf('='));
            found << path + '=' + QString::fromUtf8(readFile(root + '/' + path));
        }
        return found;
    }

    QString root;
    QString outside;
    bool prepared = false;
};

// Makes a folder refuse to give up its entries, so that a delete or a rename out of it fails.
// Root ignores permissions, so it gets the immutable attribute instead.
class LockedFolder
{
public:
    // An empty path leaves the object unlocked, so the destructor does nothing; tests pass an
    // empty path when a row has no locked folder.
    explicit LockedFolder(const QString& path) : folder(path)
    {
        if (folder.isEmpty())
            return;
        // Without write permission on the folder, a non-root owner cannot unlink or rename its
        // entries. Root bypasses that, so chattr +i is used instead, and its exit code 0 counts as
        // locked.
        if (geteuid() != 0)
            locked = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        else
            locked = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    }
    // Restores owner write access or clears the immutable flag, so the test can inspect the tree
    // and QTemporaryDir can delete it afterwards.
    ~LockedFolder()
    {
        if (!locked)
            return;
        if (geteuid() != 0)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        else
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    }
    bool isLocked() const { return locked; }

private:
    QString folder;
    bool locked = false;
};

} // namespace

class TstDirUtils : public QObject
{
    Q_OBJECT

private slots:
    void removeDirContents_data();
    void removeDirContents();
    void removeRejectsEmptyPathAndMissingFolder();

    void moveDirTree_data();
    void moveDirTree();

    void inUseWhileAnotherProcessHoldsFile();
    void inUseIgnoresSubFoldersAndOwnProcess();
    void closedFilesNamedAAreNotInUse();
    void inUseOnMissingFolder();

private:
    // Shared by all test functions and removed with the test object; each test or row works in a
    // differently named subfolder of it.
    QTemporaryDir tmp;
};

void TstDirUtils::removeDirContents_data()
{
    QTest::addColumn<QStringList>("tree");
    // An empty string means no folder is locked.
    QTest::addColumn<QString>("lockedFolder"); // refuses deletions during the call
    QTest::addColumn<QString>("linkedFolder"); // a link to the case's outside folder
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("contents"); // below the case folder

    // The folder holding a hidden file cannot be removed; that is no failure.
    QTest::newRow("empties the tree, keeps the top and hidden files")
        << QStringList({"one.txt=1", "Two.bin=2", "sub/three.txt=3", "sub/deeper/four.txt=4",
                        "keep/.hidden=h", "keep/visible=v", ".dotfile=d", "empty/"})
        << QString() << QString() << true << QStringList({".dotfile", "keep/", "keep/.hidden"})
        << QStringList({"root/.dotfile=d"});
    // Sorted ignoring case: a.txt, B, c.txt. The file before the failure is gone, the rest stays.
    QTest::newRow("stops at the first failure")
        << QStringList({"a.txt=a", "B/stuck.txt=s", "c.txt=c"}) << QStringLiteral("B") << QString() << false
        << QStringList({"B/", "B/stuck.txt", "c.txt"}) << QStringList({"root/c.txt=c"});
    // The link points at the case's outside folder; the tree must end empty while precious.txt
    // survives.
    QTest::newRow("does not follow folder links")
        << QStringList({"plain.txt=x"}) << QString() << QStringLiteral("link") << true << QStringList()
        << QStringList();
}

void TstDirUtils::removeDirContents()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, lockedFolder);
    QFETCH(QString, linkedFolder);
    QFETCH(bool, removed);
    QFETCH(QStringList, after);
    QFETCH(QStringList, contents);

    // The data tag is part of the folder name, so every row starts from a fresh, separate case
    // folder.
    const CaseFolder folder(tmp.filePath(QStringLiteral("remove ") + QTest::currentDataTag()));
    QVERIFY(folder.prepared);
    const QString root = folder.root + "/root";
    QVERIFY(writeTree(root, tree));
    if (!linkedFolder.isEmpty())
        QVERIFY(QFile::link(folder.outside, root + '/' + linkedFolder));
    {
        // The lock lives only inside this block, so the folder is writable again before the
        // snapshots below are taken.
        LockedFolder lock(lockedFolder.isEmpty() ? QString() : root + '/' + lockedFolder);
        if (!lockedFolder.isEmpty() && !lock.isLocked())
            QSKIP("cannot make a folder refuse deletions here");
        // The leading :: picks the free function from dirutils.h instead of the test slot with the
        // same name.
        QCOMPARE(::removeDirContents(root), removed);
    }
    QCOMPARE(snapshot(root), after);
    QCOMPARE(folder.contentsOf(contents), contents);
    // Whatever happened inside root, the outside folder must still hold exactly precious.txt with
    // its original content.
    QCOMPARE(snapshot(folder.outside), QStringList({"precious.txt"}));
    QCOMPARE(readFile(folder.outside + "/precious.txt"), QByteArray("p"));
}

void TstDirUtils::removeRejectsEmptyPathAndMissingFolder()
{
    // An empty path must be refused rather than treated as some default folder.
    QVERIFY(!::removeDirContents(QString()));
    const QString missing = tmp.filePath(QStringLiteral("not-there"));
    QVERIFY(!::removeDirContents(missing));
    // A failed call on a missing folder must not create it.
    QVERIFY(!QFileInfo::exists(missing));
}

void TstDirUtils::moveDirTree_data()
{
    QTest::addColumn<QStringList>("fromTree");
    QTest::addColumn<QStringList>("toTree");   // empty: the target folder does not exist
    QTest::addColumn<QString>("target");       // below the case folder
    QTest::addColumn<QString>("lockedFolder"); // below from, refuses renames during the call
    QTest::addColumn<QString>("linkedFolder"); // below to, a link to the case's outside folder
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("fromAfter");
    QTest::addColumn<QStringList>("toAfter");
    QTest::addColumn<QStringList>("contents"); // below the case folder

    const QString to = QStringLiteral("to");
    // An empty string, used for rows without a locked or linked folder.
    const QString none;
    // The source folders stay, emptied of their visible files.
    QTest::newRow("into a new tree")
        << QStringList({"zavix.db=db", "doc/manual.pdf=pdf", "doc/sheets/a.xlsx=x", ".hidden=h"})
        << QStringList() << to << none << none << false << true
        << QStringList({".hidden", "doc/", "doc/sheets/"})
        << QStringList({"doc/", "doc/manual.pdf", "doc/sheets/", "doc/sheets/a.xlsx", "zavix.db"})
        << QStringList({"to/doc/sheets/a.xlsx=x"});
    // Sorted ignoring case: Alpha moved, beta refused, Gamma never reached.
    QTest::newRow("without replace stops at an existing file")
        << QStringList({"Alpha=new A", "beta=new b", "Gamma=new G"}) << QStringList({"beta=old b"}) << to
        << none << none << false << false << QStringList({"Gamma", "beta"}) << QStringList({"Alpha", "beta"})
        << QStringList({"to/beta=old b", "to/Alpha=new A"});
    // No old copy is left behind, hidden or not.
    QTest::newRow("with replace overwrites")
        << QStringList({"zavix.db=new db", "doc/guide.pdf=new guide"})
        << QStringList({"zavix.db=old db", "doc/guide.pdf=old guide", "doc/other.pdf=other", ".keep=k"}) << to
        << none << none << true << true << QStringList({"doc/"})
        << QStringList({".keep", "doc/", "doc/guide.pdf", "doc/other.pdf", "zavix.db"})
        << QStringList({"to/zavix.db=new db", "to/doc/guide.pdf=new guide", "to/doc/other.pdf=other"});
    // b.txt cannot leave its folder, so its move fails after the old target was in the way.
    QTest::newRow("with replace keeps the old file when the move fails")
        << QStringList({"a.txt=new a", "locked/b.txt=new b", "z.txt=new z"})
        << QStringList({"locked/b.txt=old b", "z.txt=old z"}) << to << QStringLiteral("locked") << none
        << true << false << QStringList({"locked/", "locked/b.txt", "z.txt"})
        << QStringList({"a.txt", "locked/", "locked/b.txt", "z.txt"})
        << QStringList({"to/locked/b.txt=old b", "to/z.txt=old z", "to/a.txt=new a"});
    // Only one level is created.
    QTest::newRow("target cannot be created")
        << QStringList({"f.txt=f"}) << QStringList() << QStringLiteral("no/such/to") << none << none << false
        << false << QStringList({"f.txt"}) << QStringList() << QStringList({"from/f.txt=f"});
    // The target's "doc" is a link to the outside folder; the move must fail rather than write
    // through it, so the source stays whole and the target shows only the link.
    QTest::newRow("does not follow linked target folders")
        << QStringList({"doc/manual.pdf=pdf"}) << QStringList() << to << none << QStringLiteral("doc") << true
        << false << QStringList({"doc/", "doc/manual.pdf"}) << QStringList({"doc"})
        << QStringList({"from/doc/manual.pdf=pdf"});
}

void TstDirUtils::moveDirTree()
{
    QFETCH(QStringList, fromTree);
    QFETCH(QStringList, toTree);
    QFETCH(QString, target);
    QFETCH(QString, lockedFolder);
    QFETCH(QString, linkedFolder);
    QFETCH(bool, replace);
    QFETCH(bool, moved);
    QFETCH(QStringList, fromAfter);
    QFETCH(QStringList, toAfter);
    QFETCH(QStringList, contents);

    const CaseFolder folder(tmp.filePath(QStringLiteral("move ") + QTest::currentDataTag()));
    QVERIFY(folder.prepared);
    const QString from = folder.root + "/from";
    // target may be nested, as in "no/such/to", whose parents do not exist.
    const QString to = folder.root + '/' + target;
    QVERIFY(writeTree(from, fromTree));
    // The target is left absent unless it has files or must hold the link, so moveDirTree's own
    // creation of it is what gets tested.
    if (!toTree.isEmpty() || !linkedFolder.isEmpty())
        QVERIFY(writeTree(to, toTree));
    if (!linkedFolder.isEmpty())
        QVERIFY(QFile::link(folder.outside, to + '/' + linkedFolder));
    {
        LockedFolder lock(lockedFolder.isEmpty() ? QString() : from + '/' + lockedFolder);
        if (!lockedFolder.isEmpty() && !lock.isLocked())
            QSKIP("cannot make a folder refuse renames here");
        // The leading :: calls the free function, not this slot.
        QCOMPARE(::moveDirTree(from, to, replace), moved);
    }
    QCOMPARE(snapshot(from), fromAfter);
    QCOMPARE(snapshot(to), toAfter);
    QCOMPARE(folder.contentsOf(contents), contents);
    QCOMPARE(snapshot(folder.outside), QStringList({"precious.txt"}));
    QCOMPARE(readFile(folder.outside + "/precious.txt"), QByteArray("p"));
}

void TstDirUtils::inUseWhileAnotherProcessHoldsFile()
{
    const QString root = tmp.filePath(QStringLiteral("in-use"));
    // Three files with sorted names around data.db, so the check has files both before and after
    // the held one.
    QVERIFY(writeFile(root + "/a", "a"));
    QVERIFY(writeFile(root + "/data.db", "db"));
    QVERIFY(writeFile(root + "/zz.txt", "z"));
    const QStringList before = snapshot(root);
    QVERIFY(!hasFileInUse(root));

    QProcess holder;
    // "sh" fills $0 and the path becomes $1. The shell opens it read-only on descriptor 3 and
    // prints ready. It then execs sleep, which inherits descriptor 3 and keeps the file open for
    // up to 30 seconds.
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; echo ready; exec sleep 30"),
                  QStringLiteral("sh"), root + "/data.db"});
    QVERIFY(holder.waitForStarted(10000));
    // Waiting for "ready" guarantees the descriptor is open before hasFileInUse is asked.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAll().trimmed(), QByteArray("ready"));

    QVERIFY(hasFileInUse(root));
    // Checking must not alter the tree: the snapshot still equals the one taken before the holder
    // started.
    QCOMPARE(snapshot(root), before);

    // Killing the sleeper and waiting for it to finish closes its descriptor, so the next check
    // must report the folder as free.
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(!hasFileInUse(root));
    QCOMPARE(snapshot(root), before);
}

void TstDirUtils::inUseIgnoresSubFoldersAndOwnProcess()
{
    const QString root = tmp.filePath(QStringLiteral("in-use-sub"));
    QVERIFY(writeFile(root + "/top.txt", "t"));
    QVERIFY(writeFile(root + "/sub/held.txt", "h"));

    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$1\"; echo ready; exec sleep 30"),
                  QStringLiteral("sh"), root + "/sub/held.txt"});
    QVERIFY(holder.waitForStarted(10000));
    QVERIFY(holder.waitForReadyRead(10000));
    // The held file counts when its own folder is checked, but not when its parent is checked, so
    // the lookup does not descend into subfolders.
    QVERIFY(hasFileInUse(root + "/sub"));
    QVERIFY(!hasFileInUse(root));
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));

    // Only other processes count.
    QFile own(root + "/top.txt");
    // This test process holds top.txt open read-write, and that alone must not mark the folder as
    // in use.
    QVERIFY(own.open(QIODevice::ReadWrite));
    QVERIFY(!hasFileInUse(root));
}

void TstDirUtils::closedFilesNamedAAreNotInUse()
{
    const QString root = tmp.filePath(QStringLiteral("closed"));
    QVERIFY(writeFile(root + "/a", "first"));
    QVERIFY(writeFile(root + "/b", "second"));
    QVERIFY(writeFile(root + "/.hidden", "h"));
    const QStringList before = snapshot(root);

    // None of the three files is open anywhere, and the check must leave their names and contents
    // as they were.
    QVERIFY(!hasFileInUse(root));
    QCOMPARE(snapshot(root), before);
    QCOMPARE(readFile(root + "/a"), QByteArray("first"));
    QCOMPARE(readFile(root + "/b"), QByteArray("second"));
}

void TstDirUtils::inUseOnMissingFolder()
{
    // A folder that does not exist is reported as not in use.
    QVERIFY(!hasFileInUse(tmp.filePath(QStringLiteral("nowhere"))));
}

QTEST_GUILESS_MAIN(TstDirUtils)
#include "tst_dirutils.moc"
