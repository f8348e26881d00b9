/*
 * Tests HttpManager's JSON query and file download against a local FakeUpdateServer. Before each
 * test, init gives it a fresh app folder whose server.ini sets long timeouts, a fresh server and
 * cleared NetworkSettings. Tests call goOnline with the server URL, and some also pass a role. The
 * checks cover several behaviours: nothing is sent unless network_status is exactly "1", the
 * posted body matches JsonCodec's encoding, and a failed query leaves the reply's cmd at "FF".
 * Download names are cut down to a single name inside tempFile, progress values are checked for
 * their range, and a size cap refuses oversized downloads.
 */
#include "fakeupdateserver.h"
#include "httpmanager.h"
#include "jsoncodec.h"
#include "networksettings.h"
#include "testappfolder.h"
#include "updatetesthelpers.h"

#include <QDir>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using Fault = FakeUpdateServer::Fault;

class TestHttpManager : public QObject
{
    Q_OBJECT
private:
    // Rebuilt in init and dropped in cleanup, so no file or server state carries over from one
    // test to the next.
    QScopedPointer<TestAppFolder> app;
    QScopedPointer<FakeUpdateServer> server;

    // A query for command "21" with a single pair under key 0 and user "user"; several tests
    // compare against its encoding.
    static HttpPacket versionQuery() { return HttpPacket("21", "1000", "S0001", 0, "user"); }

private slots:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    void init()
    {
        app.reset(new TestAppFolder);
        // The long timeouts keep normal tests from flaking; the stall tests overwrite this file
        // with short ones.
        QVERIFY(app->writeFile("server.ini", "[server]\nqueryTimeoutMs=10000\ndownloadTimeoutMs=10000\n"));
        server.reset(new FakeUpdateServer);
        // Without this, a network_status set by an earlier test would still count as online.
        NetworkSettings::instance()->clear();
    }
    void cleanup()
    {
        server.reset();
        app.reset();
    }

    void offlineSendsNothing_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("never checked") << QString();
        QTest::newRow("offline") << "0";
        // A trailing space is enough to count as offline, because the status is matched exactly.
        QTest::newRow("not exactly 1") << "1 ";
    }
    void offlineSendsNothing()
    {
        QFETCH(QString, status);
        NetworkSettings::instance()->setValue("zor_url", server->baseUrl());
        // The null row leaves network_status unset altogether, which differs from storing an empty
        // or "0" value.
        if (!status.isNull())
            NetworkSettings::instance()->setValue("network_status", status);
        // A file already in tempFile has to survive, which shows that a refused download does not
        // clear the folder.
        QVERIFY(app->writeFile("tempFile/earlier.zip", "kept"));
        HttpManager http;
        HttpPacket reply;
        QVERIFY(!http.postJson(versionQuery(), reply, "/zor/WebServlet"));
        QCOMPARE(http.errorString(), QString("Please check the network"));
        QString dir;
        QVERIFY(!http.downloadFile(versionQuery(), dir, "/zor/FileDownloadServlet"));
        QCOMPARE(app->readFile("tempFile/earlier.zip"), QByteArray("kept"));
        // The offline check happens before any connection, so the server receives no request at
        // all.
        QCOMPARE(server->requests().size(), 0);
    }

    void postJsonSendsAndDecodes()
    {
        goOnline(server->baseUrl(), "admin");
        server->setVersion("V2.70", "Fixes");
        HttpManager http;
        HttpPacket reply;
        QVERIFY(http.postJson(versionQuery(), reply, "/zor/WebServlet"));
        QCOMPARE(reply.findValue("1004", 0), QString("V2.70"));
        QCOMPARE(reply.findValue("1006", 0), QString("Fixes"));
        QVERIFY(!http.errorString().isEmpty()); // the transport's text for "no error"

        const auto requests = server->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).method, QByteArray("POST"));
        QCOMPARE(requests.at(0).path, QByteArray("/zor/WebServlet"));
        QCOMPARE(requests.at(0).headers.value("content-type"), QByteArray("application/json"));
        HttpPacket sent = versionQuery();
        // The role passed to goOnline takes the place of the packet's own user in the body that is
        // sent.
        sent.setUser("admin");
        QByteArray expected;
        // The expected bytes come from the same codec, so the body must be exactly JsonCodec's
        // output with nothing added.
        JsonCodec().packetToJson(expected, sent);
        QCOMPARE(requests.at(0).body, expected);
    }

    void emptyRoleKeepsUser()
    {
        goOnline(server->baseUrl(), "");
        server->setVersion("V2.70", "");
        HttpManager http;
        HttpPacket reply;
        QVERIFY(http.postJson(versionQuery(), reply, "/zor/WebServlet"));
        // With an empty role, the packet's own user "user" is sent unchanged.
        QVERIFY(server->requests().at(0).body.contains("\"user\": \"user\""));
    }

    void queryFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("fault");
        QTest::newRow("http 500") << 500 << QByteArray("{}") << int(Fault::None);
        QTest::newRow("not json") << 200 << QByteArray("<html>") << int(Fault::None);
        QTest::newRow("empty body") << 200 << QByteArray() << int(Fault::None);
        // The stall row also needs the short queryTimeoutMs that is written below.
        QTest::newRow("no answer in time") << 200 << QByteArray("{}") << int(Fault::Stall);
    }
    void queryFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, fault);
        goOnline(server->baseUrl());
        FakeUpdateServer::Answer a;
        a.status = status;
        a.body = body;
        a.fault = Fault(fault);
        server->setAnswer("21", a);
        if (a.fault == Fault::Stall)
            QVERIFY(app->writeFile("server.ini", "[server]\nqueryTimeoutMs=400\n"));
        HttpManager http;
        HttpPacket reply;
        QVERIFY(!http.postJson(versionQuery(), reply, "/zor/WebServlet"));
        QVERIFY(!http.errorString().isEmpty());
        // Every failure leaves the reply's cmd at "FF".
        QCOMPARE(reply.cmd(), QString("FF"));
    }

    void refusedConnection()
    {
        // Nothing listens on refusedPort, so the connection is refused and the error text says so.
        goOnline(QString("http://127.0.0.1:%1").arg(FakeUpdateServer::refusedPort()));
        HttpManager http;
        HttpPacket reply;
        QVERIFY(!http.postJson(versionQuery(), reply, "/zor/WebServlet"));
        QVERIFY(http.errorString().contains("refused", Qt::CaseInsensitive));
    }

    void downloadNames_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QByteArray("attachment;filename=pkg.zip") << "pkg.zip";
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"pkg.zip\"") << "pkg.zip";
        // Directory parts are dropped, so "../../evil.zip" lands as "evil.zip" inside tempFile and
        // never above it.
        QTest::newRow("path") << QByteArray("attachment;filename=../../evil.zip") << "evil.zip";
        QTest::newRow("absolute") << QByteArray("attachment;filename=\"/etc/evil.zip\"") << "evil.zip";
        // Backslashes count as separators too.
        QTest::newRow("backslashes") << QByteArray("attachment;filename=..\\..\\evil.zip") << "evil.zip";
        QTest::newRow("no filename") << QByteArray("attachment") << QString();
        QTest::newRow("empty filename") << QByteArray("attachment;filename=\"\"") << QString();
        // When no usable name is left, the download reports failure and the folder holds only
        // "zavix".
        QTest::newRow("dot dot") << QByteArray("attachment;filename=..") << QString();
    }
    void downloadNames()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, name);
        goOnline(server->baseUrl());
        server->setPackage("33", "PK package bytes", disposition);
        // The old subfolder is gone afterwards, because each entry list below holds a single
        // entry, so the download empties tempFile before it writes.
        QVERIFY(app->writeFile("tempFile/old/leftover.txt", "old"));
        HttpManager http;
        QString dir;
        const bool ok =
            http.downloadFile(HttpPacket("33", "1000", "S0001", 0, "user"), dir, "/zor/FileDownloadServlet");
        // An empty dir argument is filled in with the app's tempFile path.
        QCOMPARE(dir, app->filePath("tempFile"));
        QCOMPARE(ok, !name.isEmpty());
        QStringList files = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (name.isEmpty()) {
            QCOMPARE(files, QStringList{"zavix"});
            QVERIFY(http.downloadedFilePath().isEmpty());
        } else {
            QCOMPARE(files, QStringList{name});
            QCOMPARE(app->readFile("tempFile/" + name), QByteArray("PK package bytes"));
            QCOMPARE(http.downloadedFilePath(), dir + "/" + name);
        }
        QVERIFY(!QFile::exists(app->filePath("evil.zip")));
        // Checks both the app folder and its parent, the two places a "../" name could have
        // reached.
        QVERIFY(!QFile::exists(QFileInfo(app->path()).path() + "/evil.zip"));

        const auto request = server->requests().at(0);
        QCOMPARE(request.path, QByteArray("/zor/FileDownloadServlet"));
        // The download is posted as form-encoded, yet its body is still the pretty-printed JSON
        // packet.
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(request.body.startsWith("{\n    \"cmd\": \"33\""));
    }

    void downloadProgress_data()
    {
        QTest::addColumn<bool>("knownSize");
        QTest::newRow("known size") << true;
        QTest::newRow("unknown size") << false;
    }
    void downloadProgress()
    {
        QFETCH(bool, knownSize);
        goOnline(server->baseUrl());
        FakeUpdateServer::Answer a;
        // 3 << 20 = 3,145,728 bytes, large enough to produce several progress signals.
        a.body = QByteArray(3 << 20, 'z');
        a.contentDisposition = "attachment;filename=big.zip";
        // UnknownLength sends the body without announcing its size.
        a.fault = knownSize ? Fault::None : Fault::UnknownLength;
        server->setAnswer("35", a);
        HttpManager http;
        QSignalSpy spy(&http, &HttpManager::downloadProgressChanged);
        // A nested path that does not exist yet; the download creates it.
        QString dir = app->filePath("elsewhere/dl");
        QVERIFY(
            http.downloadFile(HttpPacket("35", "1000", "S0001", 0, "user"), dir, "/zor/DataDownloadServlet"));
        QCOMPARE(QFileInfo(dir + "/big.zip").size(), qint64(3 << 20));
        QVERIFY(!spy.isEmpty());
        int unknown = 0;
        for (const auto& args : spy) {
            const float p = args.at(0).toFloat();
            QVERIFY(!std::isnan(p) && !std::isinf(p));
            // Each value is either a percentage from 0 to 100 or -1 for an unknown size.
            QVERIFY((p >= 0 && p <= 100) || p == -1.0f);
            unknown += p == -1.0f ? 1 : 0;
        }
        // Without a size the bar is told "busy" (-1) until the end; with one, never.
        QCOMPARE(unknown > 0, !knownSize);
        // Both with and without a known size, the last signal is 100.
        QCOMPARE(spy.last().at(0).toFloat(), 100.0f);
    }

    void downloadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("fault");
        QTest::newRow("truncated") << 200 << int(Fault::Truncate);
        QTest::newRow("http 500") << 500 << int(Fault::None);
        QTest::newRow("stalled") << 200 << int(Fault::Stall);
    }
    void downloadFailures()
    {
        QFETCH(int, status);
        QFETCH(int, fault);
        goOnline(server->baseUrl());
        FakeUpdateServer::Answer a;
        a.status = status;
        a.body = QByteArray(100000, 'p');
        a.contentDisposition = "attachment;filename=p.zip";
        a.fault = Fault(fault);
        server->setAnswer("33", a);
        if (a.fault == Fault::Stall)
            QVERIFY(app->writeFile("server.ini", "[server]\ndownloadTimeoutMs=400\n"));
        HttpManager http;
        QString dir;
        QVERIFY(!http.downloadFile(HttpPacket("33", "1000", "S0001", 0, "user"), dir,
                                   "/zor/FileDownloadServlet"));
        QVERIFY(!http.errorString().isEmpty());
    }

    // Above the cap nothing stays in the folder: an announced size is refused before a byte is
    // written, an unannounced body is stopped when it passes the cap.
    void downloadCap_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<qint64>("declared"); // -1: the body's own size
        QTest::addColumn<bool>("accepted");
        // The cap used by these rows is 64 << 10 = 65,536 bytes.
        const int cap = 64 << 10;
        // Exactly 65,536 bytes is accepted and 65,537 is refused, so the cap itself is still
        // allowed.
        QTest::newRow("announced, at the cap") << cap << true << qint64(-1) << true;
        QTest::newRow("announced, one above") << cap + 1 << true << qint64(-1) << false;
        // Announces 10 << 30 bytes but sends only 1024, so the announcement alone is enough to
        // refuse the download.
        QTest::newRow("announced 10 GB, still sending") << 1024 << true << (qint64(10) << 30) << false;
        QTest::newRow("unannounced, within") << cap - 1 << false << qint64(-1) << true;
        // 4 × 65,536 = 262,144 bytes with no size announced, which has to be stopped partway
        // through the stream.
        QTest::newRow("unannounced, past the cap") << 4 * cap << false << qint64(-1) << false;
    }
    void downloadCap()
    {
        QFETCH(int, bodySize);
        QFETCH(bool, announced);
        QFETCH(qint64, declared);
        QFETCH(bool, accepted);
        // The default cap is 1 << 30 bytes. Each row checks it again, which shows that the guard's
        // 0 restores the default after the row before.
        QCOMPARE(HttpManager::downloadCap(), qint64(1) << 30);
        HttpManager::setDownloadCapForTesting(64 << 10);
        // The guard runs on every exit, including a failed QCOMPARE, so the lowered cap never
        // leaks into later rows or tests.
        auto restore = qScopeGuard([] { HttpManager::setDownloadCapForTesting(0); });
        goOnline(server->baseUrl());
        FakeUpdateServer::Answer a;
        a.body = QByteArray(bodySize, 'c');
        a.contentDisposition = "attachment;filename=capped.zip";
        a.fault = announced ? Fault::None : Fault::UnknownLength;
        a.declaredLength = declared;
        server->setAnswer("33", a);
        HttpManager http;
        QString dir;
        QCOMPARE(http.downloadFile(HttpPacket("33", "1000", "S0001", 0, "user"), dir, "/zor/FileDownloadServlet"),
                 accepted);
        QCOMPARE(http.downloadTooLarge(), !accepted);
        if (accepted) {
            QCOMPARE(app->readFile("tempFile/capped.zip"), a.body);
            return;
        }
        // Neither the partial file nor any other file remains after a refusal.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // The message states the cap in KB: 65,536 / 1024 = 64.
        QCOMPARE(http.errorString(), QString("The download is larger than 64 KB and was stopped"));
        // An announced size is refused before anything is written; an unannounced body may have
        // been partly written, but never more than the cap.
        if (announced)
            QCOMPARE(http.bytesWritten(), qint64(0));
        else
            QVERIFY(http.bytesWritten() <= (64 << 10));
    }

    void unwritableFolderFails()
    {
        goOnline(server->baseUrl());
        // A plain file stands where the download folder should be, so the folder cannot be
        // created.
        QVERIFY(app->writeFile("blocker", "a file where the folder should be"));
        HttpManager http;
        QString dir = app->filePath("blocker");
        QVERIFY(!http.downloadFile(HttpPacket("33", "1000", "S0001", 0, "user"), dir,
                                   "/zor/FileDownloadServlet"));
        // The folder is checked before any request goes out, so the server sees nothing.
        QCOMPARE(server->requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHttpManager)
#include "tst_httpmanager.moc"
