// The updater as a real process in a temporary application folder: <tmp>/update/update (the tests'
// build, which takes the public key from the environment), <tmp>/ZAVIX a stand-in script that
// records how it was started, and packages in <tmp>/tempFile.
#include "packagebuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Parent folders are made first, so nested relative paths can be written directly.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison shows why it failed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT
private:
    QByteArray pk, sk;
    // init recreates it before each test, so every test starts from a fresh installation.
    QScopedPointer<QTemporaryDir> tree;

    QString path(const QString& rel) const { return tree->filePath(rel); }

    // Runs update with the arguments; returns the stand-in's record, or "<not started>".
    QByteArray runUpdater(const QStringList& args, const QString& started = "started.txt")
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tests' build of the updater reads its public key from this variable, in hex.
        env.insert("ZAVIX_TEST_PUBLIC_KEY", pk.toHex());
        p.setProcessEnvironment(env);
        p.start(path("update/update"), args);
        // Each way of failing returns its own marker text, so QCOMPARE shows which one happened.
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
            return "<updater did not end>";
        if (p.exitCode() != 0)
            return "<exit code " + QByteArray::number(p.exitCode()) + ">";
        // Any output on standard output counts as a failure.
        if (!p.readAllStandardOutput().isEmpty())
            return "<updater printed>";
        // The stand-in is started detached; give it a moment to write its record.
        const QString record = path(started);
        // Up to 100 waits of 20 ms, about 2 s. The .done file is touched after the record is
        // written, so the record is complete once it exists.
        for (int i = 0; i < 100 && !QFile::exists(record + ".done"); ++i)
            QTest::qWait(20);
        return QFile::exists(record + ".done") ? readFile(record) : QByteArray("<not started>");
    }

    void putStandIn(const QString& rel, const QString& record = "started.txt")
    {
        const QByteArray script = "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + path(record).toUtf8() +
                                  "\"\ntouch \"" + path(record).toUtf8() + ".done\"\n";
        QVERIFY(writeFile(path(rel), script));
        QFile::setPermissions(path(rel), QFile::permissions(path(rel)) | QFile::ExeOwner | QFile::ExeUser);
    }

    void putPackage(const QString& name, const QByteArray& zip)
    {
        QVERIFY(writeFile(path("tempFile/" + name), zip));
    }

    QStringList tree_(const QString& rel) const
    {
        QStringList out;
        // Sorted relative paths below rel, hidden ones included.
        QDirIterator it(path(rel), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(path(rel)).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    // The application as installed before each test.
    void putOldInstallation()
    {
        // The old lib and readme are replaced by the release; data/zavix.db is not in the package
        // and must survive.
        QVERIFY(writeFile(path("lib/old.so"), "old lib"));
        QVERIFY(writeFile(path("readme.txt"), "old readme"));
        QVERIFY(writeFile(path("data/zavix.db"), "old db"));
        putStandIn("ZAVIX");
    }

    // The release puts its files under ZAVIX-2.70/ and adds notes.txt at the archive's top.
    // installsAndRestarts expects the folder's contents at the installation root and notes.txt not
    // installed.
    static PackageBuilder release(bool folderEntries = false)
    {
        PackageBuilder b;
        if (folderEntries)
            b.folder("ZAVIX-2.70").folder("ZAVIX-2.70/lib").folder("ZAVIX-2.70/plugins");
        b.file("ZAVIX-2.70/readme.txt", "new readme")
            .file("ZAVIX-2.70/lib/old.so", "new lib")
            .file("ZAVIX-2.70/plugins/p.so", "plugin")
            .file("notes.txt", "loose file at the top");
        return b;
    }

private slots:
    void initTestCase() { PackageBuilder::keyPair(pk, sk); }

    void init()
    {
        tree.reset(new QTemporaryDir);
        QVERIFY(QDir(tree->path()).mkpath("update"));
        // The updater binary is copied into the tree, so it runs from <tmp>/update/update.
        QVERIFY(QFile::copy(ZAVIX_TEST_UPDATER, path("update/update")));
        putOldInstallation();
    }

    void installsAndRestarts_data()
    {
        QTest::addColumn<bool>("folderEntries");
        QTest::newRow("folder entries") << true;
        QTest::newRow("no folder entries") << false;
    }
    void installsAndRestarts()
    {
        QFETCH(bool, folderEntries);
        putPackage("ZAVIX_V2.70.zip", release(folderEntries).signedZip(sk));
        // "0|" means ZAVIX was started with no arguments.
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QCOMPARE(readFile(path("readme.txt")), QByteArray("new readme"));
        QCOMPARE(readFile(path("lib/old.so")), QByteArray("new lib"));
        QCOMPARE(readFile(path("plugins/p.so")), QByteArray("plugin"));
        QCOMPARE(readFile(path("data/zavix.db")), QByteArray("old db"));
        QVERIFY(!QFile::exists(path("notes.txt")));
        // Package, staging and rollback copies are gone; nothing else was left in tempFile.
        QCOMPARE(tree_("tempFile"), QStringList());
    }

    void programIsMadeExecutable()
    {
        PackageBuilder b;
        b.file("top/ZAVIX", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started.txt.done\"\n", 0100644);
        putPackage("p.zip", b.signedZip(sk));
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("<missing>")); // the new program ran; it writes no record
        QVERIFY(QFileInfo(path("ZAVIX")).isExecutable());
    }

    void withoutTempFileStillRestarts()
    {
        // No tempFile folder exists in this test.
        QVERIFY(!QFile::exists(path("tempFile")));
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QCOMPARE(readFile(path("readme.txt")), QByteArray("old readme"));
    }

    void withoutArgumentInstallsAndStartsNothing()
    {
        putPackage("p.zip", release().signedZip(sk));
        // With no argument the package is still installed, but nothing is started.
        QCOMPARE(runUpdater({}), QByteArray("<not started>"));
        QCOMPARE(readFile(path("readme.txt")), QByteArray("new readme"));
    }

    void startsSubPathArgument()
    {
        putStandIn("bin/tool", "tool.txt");
        // A relative sub-path is started; the extra argument is not passed on, so the record is
        // "0|".
        QCOMPARE(runUpdater({"bin/tool", "ignored"}, "tool.txt"), QByteArray("0|"));
    }

    void onlyFirstPackageInNameOrder()
    {
        PackageBuilder a, b;
        a.file("top/fromA.txt", "a");
        b.file("top/fromB.txt", "b");
        putPackage("B.zip", b.signedZip(sk));
        putPackage("a.zip", a.signedZip(sk));
        // a.zip is taken ahead of B.zip, so the order ignores case; in byte order B would come
        // first. B.zip is left in tempFile untouched.
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QVERIFY(QFile::exists(path("fromA.txt")));
        QVERIFY(!QFile::exists(path("fromB.txt")));
        QCOMPARE(tree_("tempFile"), QStringList{"B.zip"});
    }

    void notAPackageName_data()
    {
        QTest::addColumn<QString>("name");
        // Only a lower-case ".zip" ending counts; these files stay in tempFile untouched.
        QTest::newRow("upper case") << "update.ZIP";
        QTest::newRow("backup") << "update.zip.bak";
    }
    void notAPackageName()
    {
        QFETCH(QString, name);
        putPackage(name, release().signedZip(sk));
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QCOMPARE(readFile(path("readme.txt")), QByteArray("old readme"));
        QVERIFY(QFile::exists(path("tempFile/" + name)));
    }

    // Packages that must change nothing in the installation; ZAVIX is started all the same.
    void rejectedPackageChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QByteArray otherPk, otherSk;
        PackageBuilder::keyPair(otherPk, otherSk);
        QTest::newRow("unsigned") << release().zip();
        QTest::newRow("other key") << release().signedZip(otherSk);
        QTest::newRow("tampered") << PackageBuilder::tamperedContent(release(), sk);
        QTest::newRow("unlisted entry") << release().signedZipPlus(sk, "ZAVIX-2.70/evil.so", "x");
        const QByteArray whole = release().signedZip(sk);
        // The last 40 bytes are dropped.
        QTest::newRow("truncated") << whole.left(whole.size() - 40);
        // Hostile entries signed with the right key: the unpacking refuses them.
        PackageBuilder abs, up, link;
        // An absolute path under the system temp folder.
        abs.file("ZAVIX-2.70/readme.txt", "new readme").file(QDir::tempPath() + "/zavix-abs-evil", "x");
        up.file("ZAVIX-2.70/readme.txt", "new readme").file("ZAVIX-2.70/../../evil", "x");
        link.file("ZAVIX-2.70/readme.txt", "new readme").symlink("ZAVIX-2.70/data", "/tmp");
        QTest::newRow("signed absolute path") << abs.signedZip(sk);
        QTest::newRow("signed parent path") << up.signedZip(sk);
        QTest::newRow("signed symlink") << link.signedZip(sk);
    }
    void rejectedPackageChangesNothing()
    {
        QFETCH(QByteArray, zip);
        // Snapshot taken before the package is placed.
        const QStringList before = tree_(".");
        putPackage("p.zip", zip);
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QCOMPARE(readFile(path("readme.txt")), QByteArray("old readme"));
        QCOMPARE(readFile(path("lib/old.so")), QByteArray("old lib"));
        QVERIFY(!QFile::exists(QDir::tempPath() + "/zavix-abs-evil"));
        QVERIFY(!QFile::exists(QFileInfo(tree->path()).path() + "/evil"));
        // The records, tempFile and the package itself are the only allowed differences from the
        // snapshot.
        QStringList after = tree_(".");
        after.removeAll("started.txt");
        after.removeAll("started.txt.done");
        after.removeAll("tempFile");
        after.removeAll("tempFile/p.zip");
        QCOMPARE(after, before);
    }

    // Folders that were lying in tempFile did not come out of a verified archive: never installed.
    void leftoverFoldersAreNotInstalled()
    {
        QVERIFY(writeFile(path("tempFile/planted/readme.txt"), "planted"));
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QCOMPARE(readFile(path("readme.txt")), QByteArray("old readme"));
    }

    // A file that cannot be put in place half-way: everything installed so far is undone.
    void failureHalfWayRollsBack()
    {
        // zz/blocking-folder makes zz a non-empty folder, so the top/zz file, added last, cannot
        // replace it. The entries before it have already been installed and must be undone.
        QVERIFY(QDir(tree->path()).mkpath("zz/blocking-folder"));
        PackageBuilder b;
        b.file("top/lib/old.so", "new lib")
            .file("top/newdir/x.txt", "x")
            .file("top/readme.txt", "new readme");
        b.file("top/zz", "a file where the installation has a folder");
        putPackage("p.zip", b.signedZip(sk));
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QCOMPARE(readFile(path("lib/old.so")), QByteArray("old lib"));
        QCOMPARE(readFile(path("readme.txt")), QByteArray("old readme"));
        QVERIFY(!QFile::exists(path("newdir")));
        QVERIFY(QFileInfo(path("zz/blocking-folder")).isDir());
        // The package stays for a later attempt; staging and rollback copies are gone.
        QCOMPARE(tree_("tempFile"), QStringList{"p.zip"});
    }

    void symlinkedTargetFolderIsNotFollowed()
    {
        QTemporaryDir outside;
        // lib is moved aside and replaced by a link to an outside folder. The outside folder stays
        // empty and the readme stays old, so the whole install was refused.
        QDir(tree->path()).rename("lib", "lib.real");
        QVERIFY(QFile::link(outside.path(), path("lib")));
        putPackage("p.zip", release().signedZip(sk));
        QCOMPARE(runUpdater({"ZAVIX"}), QByteArray("0|"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QCOMPARE(readFile(path("readme.txt")), QByteArray("old readme"));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
