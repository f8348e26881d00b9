#include "packagebuilder.h"
#include "packageverifier.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPackageVerifier : public QObject
{
    Q_OBJECT
private:
    QByteArray pk, sk;
    static PackageBuilder sample()
    {
        PackageBuilder b;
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
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 definitely not an archive") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void verify()
    {
        QFETCH(QByteArray, zip);
        QFETCH(bool, accepted);
        QString error;
        QCOMPARE(PackageVerifier(pk).verify(zip, &error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }

    // The manifest covers modes: a signed plain file turned executable (or into a link) is refused.
    void modeChangeBreaksSignature_data()
    {
        QTest::addColumn<quint32>("mode");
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
        QVERIFY(PackageVerifier::readEntries(plain.signedZip(sk), entries, &manifest, &signature, nullptr));
        PackageBuilder changed;
        changed.file("top/run", "data", mode)
            .file("zavix-manifest.txt", manifest)
            .file("zavix-manifest.sig", signature);
        QVERIFY(PackageVerifier(pk).verify(plain.signedZip(sk)));
        QVERIFY(!PackageVerifier(pk).verify(changed.zip()));
    }

    void noKeyAcceptsNothing()
    {
        QString error;
        QVERIFY(!PackageVerifier(QByteArray()).verify(sample().signedZip(sk), &error));
        QVERIFY(!error.isEmpty());
    }

    void testSeamReplacesBuiltInKey()
    {
        PackageVerifier::setPublicKeyForTesting(pk);
        QCOMPARE(PackageVerifier::builtInPublicKey(), pk);
        QVERIFY(PackageVerifier().verify(sample().signedZip(sk)));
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
        const QByteArray toolPk = QByteArray::fromHex(keygen.readAllStandardOutput().trimmed());
        QCOMPARE(toolPk.size(), 32);
        QCOMPARE(QFile::permissions(dir.filePath("secret.key")) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        const QString zipPath = dir.filePath("pkg.zip");
        QFile f(zipPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sample().zip());
        f.close();
        QVERIFY(!PackageVerifier(toolPk).verifyFile(zipPath));
        QCOMPARE(QProcess::execute(ZAVIX_SIGN_TOOL, {"sign", dir.filePath("secret.key"), zipPath}), 0);
        QVERIFY(PackageVerifier(toolPk).verifyFile(zipPath));
        QVERIFY(!PackageVerifier(pk).verifyFile(zipPath));
        // Signing twice is refused and leaves the package valid.
        QVERIFY(QProcess::execute(ZAVIX_SIGN_TOOL, {"sign", dir.filePath("secret.key"), zipPath}) != 0);
        QVERIFY(PackageVerifier(toolPk).verifyFile(zipPath));
        QCOMPARE(QProcess::execute(ZAVIX_SIGN_TOOL, {"verify", toolPk.toHex(), zipPath}), 0);
        QVERIFY(QProcess::execute(ZAVIX_SIGN_TOOL, {"verify", pk.toHex(), zipPath}) != 0);
    }
};

QTEST_GUILESS_MAIN(TestPackageVerifier)
#include "tst_packageverifier.moc"
