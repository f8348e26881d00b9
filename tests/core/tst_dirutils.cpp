#include "dirutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below root, hidden ones included, as sorted relative paths ("dir/" for folders).
QStringList snapshot(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        entries << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + '/' : relative);
    }
    entries.sort();
    return entries;
}

// Makes a folder refuse to give up its entries, so that a delete or a rename out of it fails.
// Root ignores permissions, so it gets the immutable attribute instead.
class LockedFolder
{
public:
    explicit LockedFolder(const QString& path) : folder(path)
    {
        if (geteuid() != 0)
            locked = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        else
            locked = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    }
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
    void removeEmptiesTreeKeepsTopAndHidden();
    void removeRejectsEmptyPathAndMissingFolder();
    void removeStopsAtFirstFailure();
    void removeDoesNotFollowFolderLinks();

    void moveIntoNewTree();
    void moveWithoutReplaceStopsAtExistingFile();
    void moveWithReplaceOverwrites();
    void moveWithReplaceKeepsOldFileWhenMoveFails();
    void moveFailsWhenTargetCannotBeCreated();
    void moveDoesNotFollowLinkedTargetFolders();

    void inUseWhileAnotherProcessHoldsFile();
    void inUseIgnoresSubFoldersAndOwnProcess();
    void closedFilesNamedAAreNotInUse();
    void inUseOnMissingFolder();

private:
    QTemporaryDir tmp;
};

void TstDirUtils::removeEmptiesTreeKeepsTopAndHidden()
{
    const QString root = tmp.filePath(QStringLiteral("remove-tree"));
    QVERIFY(writeFile(root + "/one.txt", "1"));
    QVERIFY(writeFile(root + "/Two.bin", "2"));
    QVERIFY(writeFile(root + "/sub/three.txt", "3"));
    QVERIFY(writeFile(root + "/sub/deeper/four.txt", "4"));
    QVERIFY(writeFile(root + "/keep/.hidden", "h"));
    QVERIFY(writeFile(root + "/keep/visible", "v"));
    QVERIFY(writeFile(root + "/.dotfile", "d"));
    QVERIFY(QDir().mkpath(root + "/empty"));

    QVERIFY(removeDirContents(root));
    // The folder holding a hidden file cannot be removed; that is no failure.
    QCOMPARE(snapshot(root), QStringList({".dotfile", "keep/", "keep/.hidden"}));
    QCOMPARE(readFile(root + "/.dotfile"), QByteArray("d"));
}

void TstDirUtils::removeRejectsEmptyPathAndMissingFolder()
{
    QVERIFY(!removeDirContents(QString()));
    const QString missing = tmp.filePath(QStringLiteral("not-there"));
    QVERIFY(!removeDirContents(missing));
    QVERIFY(!QFileInfo::exists(missing));
}

void TstDirUtils::removeStopsAtFirstFailure()
{
    const QString root = tmp.filePath(QStringLiteral("remove-fail"));
    QVERIFY(writeFile(root + "/a.txt", "a"));
    QVERIFY(writeFile(root + "/B/stuck.txt", "s"));
    QVERIFY(writeFile(root + "/c.txt", "c"));
    {
        LockedFolder lock(root + "/B");
        if (!lock.isLocked())
            QSKIP("cannot make a folder refuse deletions here");
        QVERIFY(!removeDirContents(root));
    }
    // Sorted ignoring case: a.txt, B, c.txt. The file before the failure is gone, the rest stays.
    QCOMPARE(snapshot(root), QStringList({"B/", "B/stuck.txt", "c.txt"}));
}

void TstDirUtils::removeDoesNotFollowFolderLinks()
{
    const QString outside = tmp.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + "/precious.txt", "p"));
    const QString root = tmp.filePath(QStringLiteral("remove-link"));
    QVERIFY(writeFile(root + "/plain.txt", "x"));
    QVERIFY(QFile::link(outside, root + "/link"));

    QVERIFY(removeDirContents(root));
    QCOMPARE(snapshot(root), QStringList());
    QCOMPARE(readFile(outside + "/precious.txt"), QByteArray("p"));
}

void TstDirUtils::moveDoesNotFollowLinkedTargetFolders()
{
    const QString outside = tmp.filePath(QStringLiteral("move-link-outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString from = tmp.filePath(QStringLiteral("move-link/from"));
    const QString to = tmp.filePath(QStringLiteral("move-link/to"));
    QVERIFY(writeFile(from + "/doc/manual.pdf", "pdf"));
    QVERIFY(QDir().mkpath(to));
    QVERIFY(QFile::link(outside, to + "/doc"));

    QVERIFY(!moveDirTree(from, to, true));
    QCOMPARE(snapshot(outside), QStringList());
    QCOMPARE(readFile(from + "/doc/manual.pdf"), QByteArray("pdf"));
}

void TstDirUtils::moveIntoNewTree()
{
    const QString from = tmp.filePath(QStringLiteral("move-new/from"));
    const QString to = tmp.filePath(QStringLiteral("move-new/to"));
    QVERIFY(writeFile(from + "/zavix.db", "db"));
    QVERIFY(writeFile(from + "/doc/manual.pdf", "pdf"));
    QVERIFY(writeFile(from + "/doc/sheets/a.xlsx", "x"));
    QVERIFY(writeFile(from + "/.hidden", "h"));

    QVERIFY(moveDirTree(from, to, false));
    QCOMPARE(snapshot(to),
             QStringList({"doc/", "doc/manual.pdf", "doc/sheets/", "doc/sheets/a.xlsx", "zavix.db"}));
    QCOMPARE(readFile(to + "/doc/sheets/a.xlsx"), QByteArray("x"));
    // The source folders stay, emptied of their visible files.
    QCOMPARE(snapshot(from), QStringList({".hidden", "doc/", "doc/sheets/"}));
}

void TstDirUtils::moveWithoutReplaceStopsAtExistingFile()
{
    const QString from = tmp.filePath(QStringLiteral("move-keep/from"));
    const QString to = tmp.filePath(QStringLiteral("move-keep/to"));
    QVERIFY(writeFile(from + "/Alpha", "new A"));
    QVERIFY(writeFile(from + "/beta", "new b"));
    QVERIFY(writeFile(from + "/Gamma", "new G"));
    QVERIFY(writeFile(to + "/beta", "old b"));

    QVERIFY(!moveDirTree(from, to, false));
    // Sorted ignoring case: Alpha moved, beta refused, Gamma never reached.
    QCOMPARE(snapshot(from), QStringList({"Gamma", "beta"}));
    QCOMPARE(snapshot(to), QStringList({"Alpha", "beta"}));
    QCOMPARE(readFile(to + "/beta"), QByteArray("old b"));
    QCOMPARE(readFile(to + "/Alpha"), QByteArray("new A"));
}

void TstDirUtils::moveWithReplaceOverwrites()
{
    const QString from = tmp.filePath(QStringLiteral("move-replace/from"));
    const QString to = tmp.filePath(QStringLiteral("move-replace/to"));
    QVERIFY(writeFile(from + "/zavix.db", "new db"));
    QVERIFY(writeFile(from + "/doc/guide.pdf", "new guide"));
    QVERIFY(writeFile(to + "/zavix.db", "old db"));
    QVERIFY(writeFile(to + "/doc/guide.pdf", "old guide"));
    QVERIFY(writeFile(to + "/doc/other.pdf", "other"));
    QVERIFY(writeFile(to + "/.keep", "k"));

    QVERIFY(moveDirTree(from, to, true));
    QCOMPARE(readFile(to + "/zavix.db"), QByteArray("new db"));
    QCOMPARE(readFile(to + "/doc/guide.pdf"), QByteArray("new guide"));
    QCOMPARE(readFile(to + "/doc/other.pdf"), QByteArray("other"));
    // No old copy is left behind, hidden or not.
    QCOMPARE(snapshot(to), QStringList({".keep", "doc/", "doc/guide.pdf", "doc/other.pdf", "zavix.db"}));
    QCOMPARE(snapshot(from), QStringList({"doc/"}));
}

void TstDirUtils::moveWithReplaceKeepsOldFileWhenMoveFails()
{
    const QString from = tmp.filePath(QStringLiteral("move-replace-fail/from"));
    const QString to = tmp.filePath(QStringLiteral("move-replace-fail/to"));
    QVERIFY(writeFile(from + "/a.txt", "new a"));
    QVERIFY(writeFile(from + "/locked/b.txt", "new b"));
    QVERIFY(writeFile(from + "/z.txt", "new z"));
    QVERIFY(writeFile(to + "/locked/b.txt", "old b"));
    QVERIFY(writeFile(to + "/z.txt", "old z"));
    {
        // b.txt cannot leave its folder, so its move fails after the old target was in the way.
        LockedFolder lock(from + "/locked");
        if (!lock.isLocked())
            QSKIP("cannot make a folder refuse renames here");
        QVERIFY(!moveDirTree(from, to, true));
    }
    QCOMPARE(readFile(to + "/locked/b.txt"), QByteArray("old b"));
    QCOMPARE(readFile(to + "/z.txt"), QByteArray("old z"));
    QCOMPARE(readFile(to + "/a.txt"), QByteArray("new a"));
    QCOMPARE(snapshot(to), QStringList({"a.txt", "locked/", "locked/b.txt", "z.txt"}));
    QCOMPARE(snapshot(from), QStringList({"locked/", "locked/b.txt", "z.txt"}));
}

void TstDirUtils::moveFailsWhenTargetCannotBeCreated()
{
    const QString from = tmp.filePath(QStringLiteral("move-deep/from"));
    QVERIFY(writeFile(from + "/f.txt", "f"));
    // Only one level is created.
    QVERIFY(!moveDirTree(from, tmp.filePath(QStringLiteral("move-deep/no/such/to")), false));
    QCOMPARE(snapshot(from), QStringList({"f.txt"}));
}

void TstDirUtils::inUseWhileAnotherProcessHoldsFile()
{
    const QString root = tmp.filePath(QStringLiteral("in-use"));
    QVERIFY(writeFile(root + "/a", "a"));
    QVERIFY(writeFile(root + "/data.db", "db"));
    QVERIFY(writeFile(root + "/zz.txt", "z"));
    const QStringList before = snapshot(root);
    QVERIFY(!hasFileInUse(root));

    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; echo ready; exec sleep 30"),
                  QStringLiteral("sh"), root + "/data.db"});
    QVERIFY(holder.waitForStarted(10000));
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAll().trimmed(), QByteArray("ready"));

    QVERIFY(hasFileInUse(root));
    QCOMPARE(snapshot(root), before);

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
    QVERIFY(hasFileInUse(root + "/sub"));
    QVERIFY(!hasFileInUse(root));
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));

    // Only other processes count.
    QFile own(root + "/top.txt");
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

    QVERIFY(!hasFileInUse(root));
    QCOMPARE(snapshot(root), before);
    QCOMPARE(readFile(root + "/a"), QByteArray("first"));
    QCOMPARE(readFile(root + "/b"), QByteArray("second"));
}

void TstDirUtils::inUseOnMissingFolder()
{
    QVERIFY(!hasFileInUse(tmp.filePath(QStringLiteral("nowhere"))));
}

QTEST_GUILESS_MAIN(TstDirUtils)
#include "tst_dirutils.moc"
