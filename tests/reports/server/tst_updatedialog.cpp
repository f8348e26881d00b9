/*
 * Exercises UpdateDialog, which asks the server for the newest version and offers an update when
 * it is newer than the version stored in the application database. It then downloads the package,
 * checks it and hands it to an updater program. Each test builds a folder whose database holds
 * V2.68, a server.ini with short timeouts and an old readme, plus a new FakeUpdateServer reached
 * as user. The query and the download block inside nested event loops, so tests wait on the
 * server's count of command 21 and act from timers inside those loops. hasNewVersion is also
 * checked on a dialog destroyed before its delayed query runs, and the seed for the waiting
 * animation is fixed only where the bar's steps are checked.
 */
#include "fakeupdateserver.h"
#include "networksettings.h"
#include "packagebuilder.h"
#include "packagedownload.h"
#include "packageverifier.h"
#include "testappfolder.h"
#include "updatedialog.h"
#include "updatetesthelpers.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTextBrowser>
#include <QtTest>

#include <atomic>
#include <random>

using Fault = FakeUpdateServer::Fault;

class TestUpdateDialog : public QObject
{
    Q_OBJECT
private:
    QByteArray pk, sk;
    QScopedPointer<TestAppFolder> app;
    QScopedPointer<FakeUpdateServer> server;

    // Widgets are looked up by object name, so every check here depends on those names in the
    // dialog.
    template <typename T> static T* child(UpdateDialog& d, const char* name) { return d.findChild<T*>(name); }
    static QString status(UpdateDialog& d) { return child<QLabel>(d, "statusLabel")->text(); }

    // Two files under one top folder; after the updater runs, endToEnd expects readme.txt and
    // lib/core.so at the application folder's root.
    static PackageBuilder release()
    {
        PackageBuilder b;
        b.file("ZAVIX-2.70/readme.txt", "new readme").file("ZAVIX-2.70/lib/core.so", "new lib");
        return b;
    }

    // Until the dialog's own query (100 ms after construction) has run: the query blocks inside the
    // event loop, so once the server has seen it here, it has finished.
    void waitForQuery(UpdateDialog& dialog, int before)
    {
        // before is the count taken before the dialog was built, so any request above it is this
        // dialog's query; the status must then have left "Checking...".
        QTRY_VERIFY_WITH_TIMEOUT(server->count("21") > before, 5000);
        QVERIFY(status(dialog) != "Checking...");
    }

private slots:
    void initTestCase() { prepareUpdateTests(pk, sk); }
    void init()
    {
        app.reset(new TestAppFolder);
        // Stores the installed version as V2.68, which every server version is compared against.
        QVERIFY(app->buildDatabase({"INSERT INTO \"mapTable\" (\"key\", \"value\", \"groups\") VALUES "
                                    "('software_ver', 'V2.68', '');"}));
        QVERIFY(app->writeFile("server.ini", "[server]\nqueryTimeoutMs=3000\ndownloadTimeoutMs=3000\n"));
        QVERIFY(app->writeFile("readme.txt", "old readme"));
        server.reset(new FakeUpdateServer);
        NetworkSettings::instance()->clear();
        goOnline(server->baseUrl(), "user");
        // An empty seed source drops the fixed seed that waitingAnimation or progressTimerSteps
        // may have set.
        UpdateDialog::setSeedSource({});
    }
    void cleanup()
    {
        server.reset();
        app.reset();
    }

    void offered_data()
    {
        QTest::addColumn<QString>("serverVersion");
        QTest::addColumn<bool>("newer");
        // Versions are compared by their numeric parts, not as text. V2.100 is newer because 100 >
        // 68, V2.7 is older because 7 < 68, and an empty version never counts as newer.
        QTest::newRow("V2.70") << "V2.70" << true;
        QTest::newRow("V2.68") << "V2.68" << false;
        QTest::newRow("V2.100 (numeric order)") << "V2.100" << true;
        QTest::newRow("V2.7") << "V2.7" << false;
        QTest::newRow("missing") << "" << false;
    }
    void offered()
    {
        QFETCH(QString, serverVersion);
        QFETCH(bool, newer);
        server->setVersion(serverVersion, "Release <b>notes</b>");
        {
            UpdateDialog silent; // gone before its own query 100 ms later
            // hasNewVersion must answer on its own, without the delayed query having run.
            QCOMPARE(silent.hasNewVersion(), newer);
        }

        const int before = server->count("21");
        UpdateDialog dialog;
        waitForQuery(dialog, before);
        QCOMPARE(child<QLabel>(dialog, "currentVersionLabel")->text(), QString("V2.68"));
        QCOMPARE(child<QLabel>(dialog, "newestVersionLabel")->text(), serverVersion);
        // The update button is enabled exactly when the row's version is newer.
        QCOMPARE(child<QPushButton>(dialog, "updateBtn")->isEnabled(), newer);
        QCOMPARE(status(dialog), QString());
        // The notes are HTML; only their plain text, with the bold tag stripped, is compared.
        QVERIFY(child<QTextBrowser>(dialog, "notesBrowser")->toPlainText().contains("Release notes"));
        QCOMPARE(child<QProgressBar>(dialog, "progressBar")->value(), 0);

        // The first request the server recorded: WebServlet, command 21, oid 1000 and the user
        // from goOnline.
        const auto r = server->requests().at(0);
        QCOMPARE(r.path, QByteArray("/zor/WebServlet"));
        QVERIFY(r.body.contains("\"cmd\": \"21\""));
        QVERIFY(r.body.contains("\"oid\": \"1000\""));
        QVERIFY(r.body.contains("\"user\": \"user\""));
    }

    // A reply without the version oid (the second element has one, under another key): no update.
    void replyWithoutVersion()
    {
        FakeUpdateServer::Answer a;
        a.body = R"({"cmd":"21","result":"0","user":"user","len":"2","data":[
            {"len":"2","oidData":[{"oid":"1006","value":"notes only"}]},
            {"len":"2","oidData":[{"oid":"1004","value":"V9.99"}]}]})";
        server->setAnswer("21", a);
        {
            UpdateDialog silent;
            QVERIFY(!silent.hasNewVersion());
        }
        const int before = server->count("21");
        UpdateDialog dialog;
        waitForQuery(dialog, before);
        // The label stays empty instead of taking V9.99 from the other oid.
        QCOMPARE(child<QLabel>(dialog, "newestVersionLabel")->text(), QString());
        QVERIFY(!child<QPushButton>(dialog, "updateBtn")->isEnabled());
        QCOMPARE(status(dialog), QString());
    }

    void queryFails()
    {
        // Offline first: the dialog asks the user to check the network and offers no update.
        NetworkSettings::instance()->setValue("network_status", "0");
        {
            UpdateDialog silent;
            QVERIFY(!silent.hasNewVersion());
        }
        UpdateDialog dialog;
        QTRY_COMPARE(status(dialog), QString("Please check the network"));
        QVERIFY(!child<QPushButton>(dialog, "updateBtn")->isEnabled());

        NetworkSettings::instance()->setValue("network_status", "1");
        // Then online but aimed at a port that refuses connections. The status carries the
        // refusal, matched without regard to case, and the bar is back at 0.
        NetworkSettings::instance()->setValue(
            "zor_url", QString("http://127.0.0.1:%1").arg(FakeUpdateServer::refusedPort()));
        UpdateDialog refused;
        QTRY_VERIFY(status(refused).contains("refused", Qt::CaseInsensitive));
        QCOMPARE(child<QProgressBar>(refused, "progressBar")->value(), 0);
    }

    // While the query waits the bar rises in equal steps (one seed), never past 99, and drops to 0
    // when the query ends, also when an update is offered.
    void waitingAnimation()
    {
        UpdateDialog::setSeedSource([] { return 7u; });
        // The test repeats the dialog's draw with std::minstd_rand from the same seed, so it knows
        // the step without reading it from the dialog.
        std::minstd_rand g(7);
        const int step = int(uint(g()) % 12);
        QVERIFY(step > 0);
        FakeUpdateServer::Answer slow = FakeUpdateServer::versionAnswer("V2.70", "n");
        slow.fault = Fault::Slow;
        // The 800 ms delay keeps the query waiting long enough for the 20 ms sampler to record
        // many bar values.
        slow.delayMs = 800;
        server->setAnswer("21", slow);
        const int before = server->count("21");
        UpdateDialog dialog;
        auto* bar = child<QProgressBar>(dialog, "progressBar");
        QList<int> seen;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, [&] { seen << bar->value(); });
        sampler.start(20);
        waitForQuery(dialog, before);
        sampler.stop();
        QVERIFY(child<QPushButton>(dialog, "updateBtn")->isEnabled());
        QCOMPARE(bar->value(), 0);
        int highest = 0;
        for (int v : qAsConst(seen)) {
            QVERIFY(v <= 99);
            QVERIFY(v % step == 0 || v == 99);
            highest = qMax(highest, v);
        }
        // At least one sample taken during the wait shows the bar moved.
        QVERIFY(highest >= step);
    }

    void progressTimerSteps()
    {
        UpdateDialog::setSeedSource([] { return 1234u; });
        // Seed 1234 gives a first draw of 59566414, and 59566414 % 12 is 10. The bar therefore
        // goes from 0 to 10, from 95 to 99 (capped), and stays at 99.
        std::minstd_rand g(1234);
        const int step = int(uint(g()) % 12);
        UpdateDialog dialog;
        auto* bar = child<QProgressBar>(dialog, "progressBar");
        bar->setValue(0);
        dialog.onUpdateProgressTimer();
        QCOMPARE(bar->value(), step);
        bar->setValue(95);
        dialog.onUpdateProgressTimer();
        QCOMPARE(bar->value(), qMin(99, 95 + step));
        bar->setValue(99);
        dialog.onUpdateProgressTimer();
        QCOMPARE(bar->value(), 99);
    }

    void downloadProgressShowsIntegerPart()
    {
        UpdateDialog dialog;
        auto* bar = child<QProgressBar>(dialog, "progressBar");
        dialog.onUpdateDownloadProgress(37.9f);
        QCOMPARE(bar->value(), 37);
        // 101 is out of range, so the previous 37 is kept.
        dialog.onUpdateDownloadProgress(101.0f);
        QCOMPARE(bar->value(), 37);
    }

    // Offered, downloaded, checked, handed to the updater; then the real updater installs it and
    // starts the stand-in program.
    void endToEnd()
    {
        server->setVersion("V2.70", "notes");
        server->setPackage("33", release().signedZip(sk), "attachment;filename=ZAVIX_V2.70.zip");
        LaunchRecorder launches;
        const int before = server->count("21");
        UpdateDialog dialog;
        dialog.open();
        waitForQuery(dialog, before);
        QVERIFY(child<QPushButton>(dialog, "updateBtn")->isEnabled());
        QTest::mouseClick(child<QPushButton>(dialog, "updateBtn"), Qt::LeftButton);
        // The click returns only after download and check, so the status is already "Download
        // completed" and the close button is disabled.
        QCOMPARE(status(dialog), QString("Download completed"));
        QVERIFY(!child<QPushButton>(dialog, "closeBtn")->isEnabled());
        QCOMPARE(launches.programs.size(), 0); // one second later
        QTRY_COMPARE_WITH_TIMEOUT(launches.quits, 1, 5000);
        QCOMPARE(status(dialog), QString("Decompressing"));
        // The hand-over target is update/update in the application folder, with the program name
        // as its only argument. The package stays in tempFile for it.
        QCOMPARE(launches.programs, QStringList{app->filePath("update/update")});
        QCOMPARE(launches.arguments.value(0), QStringList{"ZAVIX"});
        QVERIFY(QFile::exists(app->filePath("tempFile/ZAVIX_V2.70.zip")));

        // The hand-over as it would happen: the updater (tests' build) and a stand-in ZAVIX.
        QVERIFY(QDir(app->path()).mkpath("update"));
        // The real updater is copied to where the dialog pointed, so the recorded program and
        // arguments can be replayed unchanged.
        QVERIFY(QFile::copy(ZAVIX_TEST_UPDATER, app->filePath("update/update")));
        QVERIFY(app->writeFile("ZAVIX", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/restarted.txt\"\n"));
        QFile::setPermissions(app->filePath("ZAVIX"),
                              QFile::permissions(app->filePath("ZAVIX")) | QFile::ExeOwner);
        QProcess updater;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The updater receives the test public key, hex-encoded, through its environment.
        env.insert("ZAVIX_TEST_PUBLIC_KEY", pk.toHex());
        updater.setProcessEnvironment(env);
        updater.start(launches.programs.at(0), launches.arguments.at(0));
        QVERIFY(updater.waitForFinished(20000));
        QCOMPARE(updater.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(app->filePath("restarted.txt")), 5000);
        QCOMPARE(app->readFile("readme.txt"), QByteArray("new readme"));
        QCOMPARE(app->readFile("lib/core.so"), QByteArray("new lib"));
        // Once installed, the package is gone from tempFile.
        QVERIFY(!QFile::exists(app->filePath("tempFile/ZAVIX_V2.70.zip")));
    }

    void rejectedPackage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("fault");
        QByteArray otherPk, otherSk;
        PackageBuilder::keyPair(otherPk, otherSk);
        // Four rejections: no signature, a signature by another key, content changed after
        // signing, and a body cut short.
        QTest::newRow("unsigned") << release().zip() << int(Fault::None);
        QTest::newRow("wrong signature") << release().signedZip(otherSk) << int(Fault::None);
        QTest::newRow("tampered") << PackageBuilder::tamperedContent(release(), sk) << int(Fault::None);
        QTest::newRow("truncated") << release().signedZip(sk) << int(Fault::Truncate);
    }
    void rejectedPackage()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, fault);
        server->setVersion("V2.70", "notes");
        FakeUpdateServer::Answer a;
        a.body = body;
        a.fault = Fault(fault);
        a.contentDisposition = "attachment;filename=p.zip";
        server->setAnswer("33", a);
        LaunchRecorder launches;
        const int before = server->count("21");
        UpdateDialog dialog;
        dialog.open();
        waitForQuery(dialog, before);
        // Calling the slot directly returns only after the download and its check.
        dialog.onClickedUpdateBtn();
        QCOMPARE(status(dialog), QString("Download failed"));
        QVERIFY(!child<QPushButton>(dialog, "updateBtn")->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "closeBtn")->isEnabled());
        // 1.2 s is past the one-second delay before hand-over seen in endToEnd, so an accepted
        // package would have launched by now.
        QTest::qWait(1200);
        QCOMPARE(launches.programs.size(), 0);
        QCOMPARE(launches.quits, 0);
    }

    void closeWhileDownloading()
    {
        server->setVersion("V2.70", "notes");
        FakeUpdateServer::Answer slow;
        slow.body = release().signedZip(sk);
        slow.contentDisposition = "attachment;filename=p.zip";
        slow.fault = Fault::Slow;
        // The 700 ms delay outlasts the 300 ms timer, so both closes land while the download
        // waits.
        slow.delayMs = 700;
        server->setAnswer("33", slow);
        LaunchRecorder launches;
        const int before = server->count("21");
        UpdateDialog dialog;
        dialog.open();
        waitForQuery(dialog, before);
        bool visibleAfterNo = false, visibleAfterYes = true;
        // "No" keeps the window open and "Yes" closes it, both inside the waiting download.
        QTimer::singleShot(300, &dialog, [&] {
            answerNextMessageBox("No");
            dialog.close();
            visibleAfterNo = dialog.isVisible();
            answerNextMessageBox("Yes");
            dialog.close();
            visibleAfterYes = dialog.isVisible();
        });
        dialog.onClickedUpdateBtn(); // returns when the download has ended
        QVERIFY(visibleAfterNo);
        QVERIFY(!visibleAfterYes);
        // Even after the download ends, a closed dialog hands nothing over and asks for no quit.
        QTest::qWait(1300);
        QCOMPARE(launches.programs.size(), 0);
        QCOMPARE(launches.quits, 0);
    }

    // The signature check runs on a worker thread: held there, the window still answers, and a
    // close confirmed meanwhile ends the update with nothing handed over.
    void closeWhileChecking()
    {
        server->setVersion("V2.70", "notes");
        server->setPackage("33", release().signedZip(sk), "attachment;filename=p.zip");
        LaunchRecorder launches;
        QSemaphore entered, gate;
        std::atomic<bool> offGuiThread{false};
        QThread* gui = QThread::currentThread();
        PackageDownload::setCheckStartHookForTesting([&] {
            // Records whether the check runs off the GUI thread, then holds it until the GUI side
            // opens gate, for at most 10 s.
            offGuiThread = QThread::currentThread() != gui;
            entered.release();
            gate.tryAcquire(1, 10000);
        });
        auto restore = qScopeGuard([] { PackageDownload::setCheckStartHookForTesting({}); });
        const int before = server->count("21");
        UpdateDialog dialog;
        dialog.open();
        waitForQuery(dialog, before);
        bool closedDuringCheck = false;
        QTimer poll;
        poll.setInterval(10);
        // This slot runs on the GUI thread while the worker is held, showing the window still
        // handles events. gate opens only after the close.
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!entered.tryAcquire())
                return;
            poll.stop();
            answerNextMessageBox("Yes");
            dialog.close();
            closedDuringCheck = !dialog.isVisible();
            gate.release();
        });
        poll.start();
        dialog.onClickedUpdateBtn(); // returns when the download and its check have ended
        QVERIFY(offGuiThread);
        QVERIFY(closedDuringCheck);
        // The status stays at "Downloading": the confirmed close ended the update before any later
        // status was set.
        QCOMPARE(status(dialog), QString("Downloading"));
        QTest::qWait(1300);
        QCOMPARE(launches.programs.size(), 0);
        QCOMPARE(launches.quits, 0);
    }

    // The owner may delete the dialog while its query waits (the main window closes meanwhile).
    void deletedWhileQuerying()
    {
        FakeUpdateServer::Answer slow = FakeUpdateServer::versionAnswer("V2.70", "n");
        slow.fault = Fault::Slow;
        slow.delayMs = 500;
        server->setAnswer("21", slow);
        // QPointer turns null once the dialog is deleted, which QTRY_VERIFY waits for.
        QPointer<UpdateDialog> dialog = new UpdateDialog;
        QTimer::singleShot(300, [&] { delete dialog.data(); });
        QTRY_VERIFY(dialog.isNull());
        // The slowed query still reaches the server exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(server->count("21"), 1, 5000);
        QTest::qWait(600); // the query ends after its window is gone
    }

    void closeWhenIdleAsksNothing()
    {
        // Same version as installed, so nothing is offered and the dialog is idle when closed.
        server->setVersion("V2.68", "");
        const int before = server->count("21");
        UpdateDialog dialog;
        dialog.open();
        waitForQuery(dialog, before);
        dialog.close(); // a question would block here
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
