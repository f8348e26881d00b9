/*
 * Drives UpdateDataDialog against a FakeUpdateServer and a new application folder for each test,
 * which holds an old database and an old document. Network settings are cleared and pointed online
 * at that server. Some tests run the whole path from start() through download, signature check,
 * unpacking into the folder and a restart request. Others call single steps such as
 * onUpdatePrepare, onUpdateDownloadProgress and isDataInUse directly. LaunchRecorder's programs,
 * arguments and quits tell whether a restart was asked for. The secret key from initTestCase signs
 * every package the dialog is expected to accept, and a check-start hook on PackageDownload can
 * hold the worker-thread check while a test acts.
 */
#include "fakeupdateserver.h"
#include "networksettings.h"
#include "packagedownload.h"
#include "packagebuilder.h"
#include "packageverifier.h"
#include "testappfolder.h"
#include "updatedatadialog.h"
#include "updatetesthelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>

#include <atomic>

using Fault = FakeUpdateServer::Fault;

class TestUpdateDataDialog : public QObject
{
    Q_OBJECT
private:
    QByteArray pk, sk;
    QScopedPointer<TestAppFolder> app;
    QScopedPointer<FakeUpdateServer> server;

    static QString status(UpdateDataDialog& d) { return d.findChild<QLabel*>("statusLabel")->text(); }

    // Lists every file and folder below rel, hidden ones included, as paths relative to rel. The
    // list is sorted so that comparing it with a fixed list does not depend on iteration order. An
    // empty list means the folder holds nothing or does not exist.
    QStringList tree(const QString& rel) const
    {
        QStringList out;
        QDirIterator it(app->filePath(rel), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(app->filePath(rel)).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    // Only the first top folder's tree should reach the application folder. endToEnd sees "new db"
    // rather than the zother copy, and loose.txt stays absent.
    static PackageBuilder dataPackage()
    {
        PackageBuilder b;
        b.file("ZAVIX-data/data/zavix.db", "new db")
            .file("ZAVIX-data/document/new.pdf", "new document")
            .file("zother/data/zavix.db", "second folder: never installed")
            .file("loose.txt", "loose");
        return b;
    }

private slots:
    void initTestCase() { prepareUpdateTests(pk, sk); }
    void init()
    {
        // Every test starts from the same state: an old db and old document in a new folder, a new
        // server, and cleared network settings before going online as admin. Without this,
        // network_status set by offlineFails would reach later tests.
        app.reset(new TestAppFolder);
        QVERIFY(app->writeFile("data/zavix.db", "old db"));
        QVERIFY(app->writeFile("document/old.pdf", "old document"));
        server.reset(new FakeUpdateServer);
        NetworkSettings::instance()->clear();
        goOnline(server->baseUrl(), "admin");
    }
    void cleanup()
    {
        server.reset();
        app.reset();
    }

    void endToEnd()
    {
        server->setPackage("35", dataPackage().signedZip(sk), "attachment;filename=\"data_V3.zip\"");
        LaunchRecorder launches;
        UpdateDataDialog dialog;
        dialog.open();
        dialog.start();
        // The restart request arrives from the dialog's own events, so the test waits up to 10 s
        // for the single quit before looking at the folder.
        QTRY_COMPARE_WITH_TIMEOUT(launches.quits, 1, 10000);
        QCOMPARE(status(dialog), QString("Decompressing"));
        QVERIFY(!dialog.findChild<QPushButton*>("cancelBtn")->isEnabled());
        QCOMPARE(app->readFile("data/zavix.db"), QByteArray("new db"));
        QCOMPARE(app->readFile("document/new.pdf"), QByteArray("new document"));
        // The old document survives: the package adds to the document folder rather than replacing
        // it.
        QCOMPARE(app->readFile("document/old.pdf"), QByteArray("old document"));
        QVERIFY(!QFile::exists(app->filePath("loose.txt")));
        // After a successful install, tempFile holds neither the package nor its unpacked copy.
        QCOMPARE(tree("tempFile"), QStringList());
        // Restarted as it was started: its own program with its own arguments.
        QCOMPARE(launches.programs, QStringList{QCoreApplication::applicationFilePath()});
        QCOMPARE(launches.arguments.value(0), QCoreApplication::arguments().mid(1));

        // Exactly one request goes to the download servlet, carrying command 35, the value and the
        // user set by goOnline.
        const auto requests = server->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).path, QByteArray("/zor/DataDownloadServlet"));
        QVERIFY(requests.at(0).body.contains("\"cmd\": \"35\""));
        QVERIFY(requests.at(0).body.contains("\"value\": \"S0001\""));
        QVERIFY(requests.at(0).body.contains("\"user\": \"admin\""));
    }

    void rejectedDownload_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("fault");
        QByteArray otherPk, otherSk;
        PackageBuilder::keyPair(otherPk, otherSk);
        // Five ways a package must fail: no signature, a signature by an unrelated key, content
        // changed after signing, a body cut short by the server, and an HTTP 500 status with an
        // otherwise valid package.
        QTest::newRow("unsigned") << dataPackage().zip() << 200 << int(Fault::None);
        QTest::newRow("other key") << dataPackage().signedZip(otherSk) << 200 << int(Fault::None);
        QTest::newRow("tampered") << PackageBuilder::tamperedContent(dataPackage(), sk) << 200
                                  << int(Fault::None);
        QTest::newRow("truncated") << dataPackage().signedZip(sk) << 200 << int(Fault::Truncate);
        QTest::newRow("http 500") << dataPackage().signedZip(sk) << 500 << int(Fault::None);
    }
    void rejectedDownload()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(int, fault);
        FakeUpdateServer::Answer a;
        a.body = body;
        a.status = httpStatus;
        a.fault = Fault(fault);
        a.contentDisposition = "attachment;filename=data.zip";
        server->setAnswer("35", a);
        LaunchRecorder launches;
        UpdateDataDialog dialog;
        dialog.start();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Download failed"), 10000);
        // For the tampered row the failure must still hold later, so a failed check is never
        // followed by an unpack that would change the status.
        if (QByteArray(QTest::currentDataTag()) == "tampered") {
            QTest::qWait(1200); // past the moment an accepted package would be unpacked
            QCOMPARE(status(dialog), QString("Download failed"));
        }
        // In every row there is no restart and the old database is untouched.
        QCOMPARE(launches.programs.size(), 0);
        QCOMPARE(app->readFile("data/zavix.db"), QByteArray("old db"));
        QVERIFY(!QFile::exists(app->filePath("document/new.pdf")));
    }

    // A server announcing a package past the download cap: refused before anything is written,
    // and the dialog says why.
    void oversizedPackageIsRefused()
    {
        FakeUpdateServer::Answer a;
        a.body = dataPackage().signedZip(sk);
        // 10 << 30 bytes is 10 GiB, well past the 1 GB cap named in the message, so the refusal
        // rests on the announced length alone.
        a.declaredLength = qint64(10) << 30;
        a.contentDisposition = "attachment;filename=data.zip";
        server->setAnswer("35", a);
        LaunchRecorder launches;
        UpdateDataDialog dialog;
        dialog.start();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog),
                                  QString("Download failed: The download is larger than 1 GB and was stopped"),
                                  10000);
        QCOMPARE(tree("tempFile"), QStringList());
        QCOMPARE(launches.programs.size(), 0);
        QCOMPARE(app->readFile("data/zavix.db"), QByteArray("old db"));
    }

    // The package is checked again before unpacking, on a worker thread: held there, the stop
    // question is answered, and after "OK" nothing is unpacked, moved or restarted.
    void stopWhileCheckingBeforeUnpacking()
    {
        server->setPackage("35", dataPackage().signedZip(sk), "attachment;filename=data.zip");
        LaunchRecorder launches;
        QSemaphore entered, gate;
        std::atomic<int> checks{0};
        // The hook runs at the start of each check. The first call, right after the download,
        // passes through. The second signals entered and blocks on gate for up to 10 s, parking
        // the worker thread while the dialog is closed.
        PackageDownload::setCheckStartHookForTesting([&] {
            if (++checks < 2)
                return; // the check after the download passes
            entered.release();
            gate.tryAcquire(1, 10000);
        });
        // Removes the hook on every way out of the test, a failed check included, so later tests
        // run unhooked.
        auto restore = qScopeGuard([] { PackageDownload::setCheckStartHookForTesting({}); });
        UpdateDataDialog dialog;
        dialog.open();
        // The check waits inside the dialog's own event loop: the answer comes from a timer there.
        QString statusDuringCheck;
        bool closedDuringCheck = false;
        QTimer poll;
        poll.setInterval(10);
        // The timer belongs to the dialog, so its slot runs inside the dialog's loop while the
        // worker is held. gate opens only after the close, so the check cannot finish before the
        // stop is confirmed.
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!entered.tryAcquire())
                return;
            poll.stop();
            statusDuringCheck = status(dialog);
            answerNextMessageBox("OK");
            dialog.close();
            closedDuringCheck = !dialog.isVisible();
            gate.release();
        });
        poll.start();
        dialog.start();
        QTRY_VERIFY_WITH_TIMEOUT(closedDuringCheck, 10000);
        QCOMPARE(statusDuringCheck, QString("Decompressing"));
        // Gives the released check time to finish. Afterwards exactly two checks have run, and
        // tempFile holds only the downloaded data.zip, never unpacked.
        QTest::qWait(300);
        QCOMPARE(checks.load(), 2);
        QCOMPARE(launches.programs.size(), 0);
        QCOMPARE(launches.quits, 0);
        QCOMPARE(app->readFile("data/zavix.db"), QByteArray("old db"));
        QCOMPARE(tree("tempFile"), QStringList{"data.zip"});
    }

    void offlineFails()
    {
        // With network_status at 0, the dialog fails without sending any request to the server.
        NetworkSettings::instance()->setValue("network_status", "0");
        UpdateDataDialog dialog;
        dialog.start();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Download failed"), 5000);
        QCOMPARE(server->requests().size(), 0);
    }

    // The unpacking step on its own, with what lies in tempFile.
    void candidates_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("contents");
        QTest::addColumn<bool>("installed");
        // Signed with the right key, yet one path climbs out of the unpack folder. The whole
        // package is refused, and escape.txt must not appear in the application folder.
        PackageBuilder hostile;
        hostile.file("ZAVIX-data/data/zavix.db", "new db").file("../escape.txt", "x");
        // A file that is not a zip is passed over and the next candidate is installed.
        QTest::newRow("invalid first, valid second")
            << QStringList{"a.zip", "b.zip"} << QList<QByteArray>{"not a zip", dataPackage().signedZip(sk)}
            << true;
        // A .ZIP suffix is not taken as a package, so nothing is unpacked.
        QTest::newRow("upper-case suffix only")
            << QStringList{"update.ZIP"} << QList<QByteArray>{dataPackage().signedZip(sk)} << false;
        QTest::newRow("unsigned only")
            << QStringList{"a.zip"} << QList<QByteArray>{dataPackage().zip()} << false;
        QTest::newRow("signed hostile")
            << QStringList{"a.zip"} << QList<QByteArray>{hostile.signedZip(sk)} << false;
        // A signed archive with no entries still counts as installed and leads to a restart.
        QTest::newRow("empty archive")
            << QStringList{"a.zip"} << QList<QByteArray>{PackageBuilder().signedZip(sk)} << true;
        QTest::newRow("nothing") << QStringList() << QList<QByteArray>() << false;
    }
    void candidates()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, contents);
        QFETCH(bool, installed);
        QDir(app->path()).mkpath("tempFile");
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(app->writeFile("tempFile/" + names.at(i), contents.at(i)));
        LaunchRecorder launches;
        UpdateDataDialog dialog;
        // The unpack step runs to its end before returning, so status and launches can be checked
        // right after it.
        dialog.onUpdatePrepare();
        QVERIFY(!QFile::exists(app->filePath("escape.txt")));
        if (!installed) {
            // Nothing unpacked: a failure, not an endless "Decompressing", and no restart.
            QCOMPARE(status(dialog), QString("Decompression failed"));
            QCOMPARE(launches.programs.size(), 0);
            QCOMPARE(app->readFile("data/zavix.db"), QByteArray("old db"));
            return;
        }
        QCOMPARE(launches.programs.size(), 1);
        QCOMPARE(launches.quits, 1);
    }

    void moveFailureKeepsTempFileAndDoesNotRestart()
    {
        // A folder where the package has a file: the move stops there.
        QVERIFY(QDir(app->path()).mkpath("document/new.pdf/blocking"));
        QVERIFY(app->writeFile("tempFile/p.zip", dataPackage().signedZip(sk)));
        LaunchRecorder launches;
        UpdateDataDialog dialog;
        dialog.onUpdatePrepare();
        QCOMPARE(status(dialog), QString("Installation failed"));
        QCOMPARE(launches.programs.size(), 0);
        // After the failed move, the unpacked entries are left in tempFile rather than removed.
        QVERIFY(tree("tempFile").contains("ZAVIX-data/document/new.pdf"));
    }

    void stopQuestion()
    {
        FakeUpdateServer::Answer slow;
        slow.body = dataPackage().signedZip(sk);
        slow.contentDisposition = "attachment;filename=data.zip";
        slow.fault = Fault::Slow;
        // The 700 ms delay keeps the download waiting when the timer fires at 300 ms.
        slow.delayMs = 700;
        server->setAnswer("35", slow);
        LaunchRecorder launches;
        UpdateDataDialog dialog;
        dialog.open();
        // The download blocks in its own event loop; the close requests arrive from inside it.
        QString seen;
        bool visibleAfterCancel = false, visibleAfterOk = true;
        // Both closes happen in one callback while the download still waits: "Cancel" keeps the
        // window open and "OK" closes it.
        QTimer::singleShot(300, &dialog, [&] {
            seen = status(dialog);
            answerNextMessageBox("Cancel");
            dialog.close();
            visibleAfterCancel = dialog.isVisible();
            answerNextMessageBox("OK");
            dialog.close();
            visibleAfterOk = dialog.isVisible();
        });
        dialog.start();
        QTRY_VERIFY(!seen.isEmpty());
        QCOMPARE(seen, QString("Downloading..."));
        QVERIFY(visibleAfterCancel);
        QVERIFY(!visibleAfterOk);
        // Exactly one download request was made; stopping does not send another.
        QTRY_COMPARE_WITH_TIMEOUT(server->count("35"), 1, 5000);
        QTest::qWait(2000); // the download ends meanwhile; nothing may follow it
        // The status is still "Downloading..." after the download ends, because a stopped dialog
        // never moves on to checking or unpacking.
        QCOMPARE(status(dialog), QString("Downloading..."));
        QCOMPARE(launches.programs.size(), 0);
        QCOMPARE(app->readFile("data/zavix.db"), QByteArray("old db"));
    }

    void progress()
    {
        UpdateDataDialog dialog;
        auto* bar = dialog.findChild<QProgressBar*>("progressBar");
        // 99.5 is cut to 99, and 150 is out of range so 99 stays. A negative value makes the bar
        // busy (maximum 0), and a later valid value restores the 0..100 range, showing 37.9 as 37.
        dialog.onUpdateDownloadProgress(99.5f);
        QCOMPARE(bar->value(), 99);
        dialog.onUpdateDownloadProgress(150.0f);
        QCOMPARE(bar->value(), 99);
        dialog.onUpdateDownloadProgress(-1.0f);
        QCOMPARE(bar->maximum(), 0); // busy
        dialog.onUpdateDownloadProgress(37.9f);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 37);
    }

    void dataInUse()
    {
        UpdateDataDialog dialog;
        QVERIFY(!dialog.isDataInUse());
        QProcess holder;
        // The shell opens the database on descriptor 3, prints ready, then replaces itself with
        // sleep, which keeps that descriptor open. isDataInUse must see the file held by another
        // process and stop seeing it once that process is killed.
        holder.start("sh",
                     {"-c", "exec 3<\"$0\"; echo ready; exec sleep 20", app->filePath("data/zavix.db")});
        QVERIFY(holder.waitForReadyRead(5000));
        QVERIFY(dialog.isDataInUse());
        holder.kill();
        holder.waitForFinished(5000);
        QVERIFY(!dialog.isDataInUse());
    }
};

QTEST_MAIN(TestUpdateDataDialog)
#include "tst_updatedatadialog.moc"
