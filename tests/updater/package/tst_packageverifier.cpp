/*
 * Tests PackageVerifier against archives built by PackageBuilder, using one key pair made per run.
 * The cases cover signed, unsigned, foreign-key, tampered and padded packages, and changed file
 * modes. Other cases are archives that must be refused before their data is inflated, measured
 * through inflatedBytes. The rest cover an empty key, the test-key seam, verifyFile, and a round
 * trip through the external signing tool.
 */
#include "packagebuilder.h"
#include "packageverifier.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPackageVerifier : public QObject
{
    Q_OBJECT
private:
    // Public and secret key from initTestCase, shared by every test of the run.
    QByteArray pk, sk;
    static PackageBuilder sample()
    {
        PackageBuilder b;
        // The sample mixes a folder entry, a plain file, an executable and an empty file, so
        // acceptance is checked across each kind.
        b.folder("top")
            .file("top/a.txt", "alpha")
            .executable("top/bin/tool", "#!/bin/sh\n")
            .file("top/empty", "");
        return b;
    }

private slots:
    void initTestCase() { PackageBuilder::keyPair(pk, sk); }

    void verify_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<bool>("accepted");
        QByteArray otherPk, otherSk;
        PackageBuilder::keyPair(otherPk, otherSk);

        QTest::newRow("signed") << sample().signedZip(sk) << true;
        QTest::newRow("unsigned") << sample().zip() << false;
        QTest::newRow("other key") << sample().signedZip(otherSk) << false;
        QTest::newRow("content changed after signing")
            << PackageBuilder::tamperedContent(sample(), sk) << false;
        QTest::newRow("unlisted entry") << sample().signedZipPlus(sk, "top/extra.dll", "x") << false;
        QTest::newRow("unlisted loose file") << sample().signedZipPlus(sk, "readme.txt", "") << false;
        // It begins with the zip local-header signature, so looking only at the first four bytes
        // would not refuse it.
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 definitely not an archive") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void verify()
    {
        QFETCH(QByteArray, zip);
        QFETCH(bool, accepted);
        QString error;
        QCOMPARE(PackageVerifier(pk).verify(zip, &error), accepted);
        // An error text is set exactly when the package is refused.
        QCOMPARE(error.isEmpty(), accepted);
    }

    // The manifest covers modes: a signed plain file turned executable (or into a link) is refused.
    void modeChangeBreaksSignature_data()
    {
        QTest::addColumn<quint32>("mode");
        // Unix modes: 0100000 marks a regular file and 0120000 a symlink; the low bits are the
        // permissions, rwxr-xr-x and rwxrwxrwx.
        QTest::newRow("executable") << quint32(0100755);
        QTest::newRow("symlink") << quint32(0120777);
    }
    void modeChangeBreaksSignature()
    {
        QFETCH(quint32, mode);
        PackageBuilder plain;
        plain.file("top/run", "data", 0100644);
        QVector<PackageEntry> entries;
        QByteArray manifest, signature;
        // The manifest and signature come from the correctly signed plain archive. They are reused
        // in `changed` so that only the entry's mode differs.
        QVERIFY(PackageVerifier::readEntries(plain.signedZip(sk), entries, &manifest, &signature, nullptr));
        PackageBuilder changed;
        changed.file("top/run", "data", mode)
            .file("zavix-manifest.txt", manifest)
            .file("zavix-manifest.sig", signature);
        QVERIFY(PackageVerifier(pk).verify(plain.signedZip(sk)));
        QVERIFY(!PackageVerifier(pk).verify(changed.zip()));
    }

    // Nothing but the manifest and its signature is inflated before the signature holds and the
    // signed list equals the archive's directory.
    void refusedBeforeInflating_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QString>("error");
        QTest::addColumn<quint64>("inflated");
        // First line of every manifest built by hand below.
        const QByteArray header = "ZAVIX-PACKAGE-MANIFEST 1\n";

        // 4 GB of zeros, really deflated, in about 4 MB.
        const quint64 bombSize = 4000000000ull;
        PackageBuilder bomb;
        bomb.zeros("top/zeros", bombSize, bombSize);
        const QByteArray bombZip = bomb.zip();
        // 3 << 20 and 5 << 20 are 3 MiB and 5 MiB.
        QVERIFY(bombZip.size() > (3 << 20) && bombZip.size() < (5 << 20));
        // An unsigned archive is refused before anything is inflated, so the expected count is 0.
        QTest::newRow("unsigned, 4 GB of zeros") << bombZip << "package is not signed" << quint64(0);

        const QByteArray tenZeros = header + PackageBuilder::manifestLine("top/zeros", QByteArray(10, '\0'));
        QTest::newRow("signed 10 bytes, directory says 4 GB")
            << bomb.zipWithManifest(tenZeros, sk) << "entry top/zeros does not match the manifest"
            << quint64(tenZeros.size() + 64);

        PackageBuilder named;
        named.file("top/a.txt", "alpha").file("top/b.txt", "beta");
        const QByteArray otherName =
            header + PackageBuilder::manifestLine("top/a.txt", "alpha") + PackageBuilder::manifestLine("top/c.txt", "beta");
        // The archive holds top/b.txt where the signed list names top/c.txt, so the mismatch is
        // reported on b.txt.
        QTest::newRow("signed name differs") << named.zipWithManifest(otherName, sk)
                                             << "entry top/b.txt does not match the manifest"
                                             << quint64(otherName.size() + 64);
        // "bet" is 3 bytes against the archive's 4-byte "beta".
        const QByteArray otherSize =
            header + PackageBuilder::manifestLine("top/a.txt", "alpha") + PackageBuilder::manifestLine("top/b.txt", "bet");
        QTest::newRow("signed size differs") << named.zipWithManifest(otherSize, sk)
                                             << "entry top/b.txt does not match the manifest"
                                             << quint64(otherSize.size() + 64);
        // The list lacks top/b.txt, so the entry sets differ rather than one entry.
        const QByteArray oneMissing = header + PackageBuilder::manifestLine("top/a.txt", "alpha");
        QTest::newRow("entry the list lacks") << named.zipWithManifest(oneMissing, sk)
                                              << "package entries differ from the manifest"
                                              << quint64(oneMissing.size() + 64);
        // top/a.txt is signed as executable, while the archive holds it as added by file().
        const QByteArray wrongMode = header + PackageBuilder::manifestLine("top/a.txt", "alpha", 0100755) +
                                     PackageBuilder::manifestLine("top/b.txt", "beta");
        QTest::newRow("signed mode differs") << named.zipWithManifest(wrongMode, sk)
                                             << "entry top/a.txt does not match the manifest"
                                             << quint64(wrongMode.size() + 64);
        QByteArray otherPk, otherSk;
        PackageBuilder::keyPair(otherPk, otherSk);
        const QByteArray bombList = header + PackageBuilder::manifestLine("top/zeros", QByteArray(10, '\0'));
        // Even with the wrong key, the manifest and signature are inflated, because checking the
        // signature needs them.
        QTest::newRow("other key") << bomb.zipWithManifest(bombList, otherSk) << "bad package signature"
                                   << quint64(bombList.size() + 64);
    }
    void refusedBeforeInflating()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QString, error);
        QFETCH(quint64, inflated);
        PackageVerifier verifier(pk);
        QString text;
        QVERIFY(!verifier.verify(zip, &text));
        QCOMPARE(text, error);
        QCOMPARE(verifier.inflatedBytes(), inflated);
    }

    // The bomb of the table is what it claims: its entry really inflates to zeros.
    void bombIsReal()
    {
        PackageBuilder bomb;
        bomb.zeros("top/zeros", 4000000000ull, 4000000000ull);
        QBuffer buffer;
        buffer.setData(bomb.zip());
        QuaZip zip(&buffer);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QVERIFY(zip.goToFirstFile());
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // usize is the size the directory declares. Reading only the first 3 MiB proves the zeros
        // without inflating all 4 GB.
        QCOMPARE(entry.usize(), qint64(4000000000ull));
        const QByteArray head = entry.read(3 << 20);
        QCOMPARE(head, QByteArray(3 << 20, '\0'));
    }

    // Every entry of an accepted package is inflated once, to its signed size and no further, even
    // when its deflate data holds more.
    void inflatesNoFurtherThanSignedSize()
    {
        PackageBuilder b = sample();
        // This entry's deflate data holds more than the 10 bytes that end up signed.
        b.zeros("top/short", 10, 1 << 20);
        const QByteArray zip = b.signedZip(sk);
        QVector<PackageEntry> entries;
        QByteArray manifest, signature;
        QVERIFY(PackageVerifier::readEntries(zip, entries, &manifest, &signature, nullptr));
        PackageVerifier verifier(pk);
        QString error;
        QVERIFY2(verifier.verify(zip, &error), qPrintable(error));
        // The total is the manifest plus the 64-byte signature, plus 5 ("alpha"), 10
        // ("#!/bin/sh\n"), 0 (empty) and 10 (top/short). The folder entry adds nothing.
        QCOMPARE(verifier.inflatedBytes(), quint64(manifest.size() + 64 + 5 + 10 + 0 + 10));
    }

    void noKeyAcceptsNothing()
    {
        QString error;
        // An empty key refuses even a properly signed package, and says why.
        QVERIFY(!PackageVerifier(QByteArray()).verify(sample().signedZip(sk), &error));
        QVERIFY(!error.isEmpty());
    }

    void testSeamReplacesBuiltInKey()
    {
        // The seam replaces the key a default-constructed verifier uses.
        PackageVerifier::setPublicKeyForTesting(pk);
        QCOMPARE(PackageVerifier::builtInPublicKey(), pk);
        QVERIFY(PackageVerifier().verify(sample().signedZip(sk)));
        // Clearing it leaves the default verifier refusing, so the test key does not carry into
        // the tests that follow.
        PackageVerifier::setPublicKeyForTesting(QByteArray());
        QVERIFY(!PackageVerifier().verify(sample().signedZip(sk)));
    }

    void verifyFileReturnsTheCheckedBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.zip");
        const QByteArray zip = sample().signedZip(sk);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zip);
        f.close();
        QByteArray data;
        QVERIFY(PackageVerifier(pk).verifyFile(path, &data));
        QCOMPARE(data, zip);
        // A missing file fails.
        QVERIFY(!PackageVerifier(pk).verifyFile(dir.filePath("missing.zip"), &data));
    }

    // The publisher's tool signs an archive made by another zip writer; the verifier accepts it.
    void signingToolRoundTrip()
    {
        QTemporaryDir dir;
        QProcess keygen;
        keygen.start(ZAVIX_SIGN_TOOL, {"keygen", dir.filePath("secret.key")});
        QVERIFY(keygen.waitForFinished(10000));
        QCOMPARE(keygen.exitCode(), 0);
        // keygen prints the public key in hex on standard output; it decodes to 32 bytes.
        const QByteArray toolPk = QByteArray::fromHex(keygen.readAllStandardOutput().trimmed());
        QCOMPARE(toolPk.size(), 32);
        // The secret key file must not be readable by group or others.
        QCOMPARE(QFile::permissions(dir.filePath("secret.key")) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        const QString zipPath = dir.filePath("pkg.zip");
        QFile f(zipPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sample().zip());
        f.close();
        // The archive as written by PackageBuilder::zip() is still unsigned and refused.
        QVERIFY(!PackageVerifier(toolPk).verifyFile(zipPath));
        QCOMPARE(QProcess::execute(ZAVIX_SIGN_TOOL, {"sign", dir.filePath("secret.key"), zipPath}), 0);
        QVERIFY(PackageVerifier(toolPk).verifyFile(zipPath));
        // A different public key refuses the tool's signature.
        QVERIFY(!PackageVerifier(pk).verifyFile(zipPath));
        // Signing twice is refused and leaves the package valid.
        QVERIFY(QProcess::execute(ZAVIX_SIGN_TOOL, {"sign", dir.filePath("secret.key"), zipPath}) != 0);
        QVERIFY(PackageVerifier(toolPk).verifyFile(zipPath));
        // The tool's own verify mode agrees with the verifier for both keys.
        QCOMPARE(QProcess::execute(ZAVIX_SIGN_TOOL, {"verify", toolPk.toHex(), zipPath}), 0);
        QVERIFY(QProcess::execute(ZAVIX_SIGN_TOOL, {"verify", pk.toHex(), zipPath}) != 0);
    }
};

QTEST_GUILESS_MAIN(TestPackageVerifier)
#include "tst_packageverifier.moc"
