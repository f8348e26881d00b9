/*
 * Tests the thread that decides whether the network can be reached. Each case writes a server.ini
 * that points a LAN server and a public server at two local FakeUpdateServer instances. It injects
 * a FakePinger that answers only the hosts it is given, starts the thread and waits for its one
 * statusChanged signal. The outcome is then read back from NetworkSettings (network_status,
 * network_auth, zor_url), along with how many "10" probes each server received and which hosts
 * were pinged. The rows pin down the order: the LAN host is pinged first, and the public server is
 * probed only when the LAN one fails its ping or its probe.
 */
#include "checknetworkthread.h"
#include "fakeupdateserver.h"
#include "networksettings.h"
#include "pinger.h"
#include "systempinger.h"
#include "testappfolder.h"

#include <QMutex>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Answers the ping for the hosts it is told; records every host asked.
class FakePinger : public Pinger
{
public:
    // The set of answering hosts is fixed here; any host outside it fails the ping.
    explicit FakePinger(QStringList answering) : answering(std::move(answering)) {}
    // Runs on the checking thread, so both this method and askedHosts take the mutex.
    bool ping(const QString& host) override
    {
        QMutexLocker lock(&mutex);
        // Every host is recorded before the answer is decided, so failed pings also show up in the
        // order they were asked.
        asked << host;
        return answering.contains(host);
    }
    QStringList askedHosts()
    {
        QMutexLocker lock(&mutex);
        // Returns a copy taken under the lock, in the order the thread asked.
        return asked;
    }

private:
    QMutex mutex;
    QStringList answering, asked;
};
} // namespace

using Fault = FakeUpdateServer::Fault;

class TestCheckNetworkThread : public QObject
{
    Q_OBJECT
private slots:
    // With no proxy, loopback requests reach the fake servers directly instead of going through
    // any system proxy.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // The LAN server and the public server are two stand-ins on loopback; the host names the pinger
    // sees stand for the LAN address and the public ping address.
    void decisions_data()
    {
        QTest::addColumn<QStringList>("answeringPings");
        QTest::addColumn<bool>("lanProbeOk");
        QTest::addColumn<bool>("publicProbeOk");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QString>("server"); // "lan", "public" or ""
        // Number of "10" requests the LAN server received; the next column counts the same for the
        // public server.
        QTest::addColumn<int>("lanProbes");
        QTest::addColumn<int>("publicProbes");
        const QStringList both{"127.0.0.1", "public-ping"};
        // Both pings answer and the LAN probe passes, so the role is "admin", zor_url is the LAN
        // URL and the public server is never probed.
        QTest::newRow("lan answers") << both << true << true << true << "admin"
                                     << "lan" << 1 << 0;
        // The LAN probe gets HTTP 500, so the thread falls back to the public server: both are
        // probed once and the role becomes "user".
        QTest::newRow("lan probe fails") << both << false << true << true << "user"
                                         << "public" << 1 << 1;
        // The LAN host does not answer the ping, so the LAN server is never probed (0) and the
        // public one is probed once.
        QTest::newRow("lan ping fails") << QStringList{"public-ping"} << true << true << true << "user"
                                        << "public" << 0 << 1;
        // Both probes fail, so the result is offline and both network_auth and zor_url hold empty
        // strings.
        QTest::newRow("all fail") << both << false << false << false << ""
                                  << "" << 1 << 1;
        // No ping answers, so no probe is sent at all, even though both servers would answer.
        QTest::newRow("no ping answers") << QStringList() << true << true << false << ""
                                         << "" << 0 << 0;
    }
    void decisions()
    {
        QFETCH(QStringList, answeringPings);
        QFETCH(bool, lanProbeOk);
        QFETCH(bool, publicProbeOk);
        QFETCH(bool, online);
        QFETCH(QString, auth);
        QFETCH(QString, server);
        QFETCH(int, lanProbes);
        QFETCH(int, publicProbes);

        FakeUpdateServer lan, pub;
        FakeUpdateServer::Answer failing;
        // A 500 status on command "10" makes the probe fail while the server still accepts the
        // connection.
        failing.status = 500;
        if (!lanProbeOk)
            lan.setAnswer("10", failing);
        if (!publicProbeOk)
            pub.setAnswer("10", failing);
        TestAppFolder app;
        // Both servers listen on loopback on different ports; publicPingHost is a name that only
        // FakePinger knows, so no real host is ever pinged.
        QVERIFY(app.writeFile("server.ini", QString("[server]\nlanHost=127.0.0.1\nlanPort=%1\n"
                                                    "publicPingHost=public-ping\npublicHost=127.0.0.1\n"
                                                    "publicPort=%2\nprobeTimeoutMs=2000\n")
                                                .arg(lan.port())
                                                .arg(pub.port())
                                                .toUtf8()));
        // Clearing the settings keeps values from an earlier row from satisfying this row's
        // comparisons.
        NetworkSettings::instance()->clear();

        auto pinger = std::make_shared<FakePinger>(answeringPings);
        // A QPointer is used because the thread deletes itself after its pass; it turns null
        // instead of dangling, which the check further down relies on.
        QPointer<CheckNetworkThread> thread = new CheckNetworkThread;
        thread->setPinger(pinger);
        // The spy is attached before start so that a fast pass cannot emit before anyone is
        // listening.
        QSignalSpy spy(thread.data(), &CheckNetworkThread::statusChanged);
        thread->start();
        // The pass may end before a wait could start: count what arrived instead of waiting for a new one.
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 10000);
        // The deferred deletion needs the event loop, which QTRY_VERIFY spins while it polls.
        QTRY_VERIFY(thread.isNull()); // deleted itself after its pass
        // Exactly one signal comes from each pass; a second signal would show up here.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), online);

        NetworkSettings* s = NetworkSettings::instance();
        // The status is stored as the text "1" or "0".
        QCOMPARE(s->value("network_status"), QString(online ? "1" : "0"));
        QCOMPARE(s->value("network_auth"), auth);
        // The expected URL follows the chosen server; with no server chosen it is an empty string.
        const QString expectedUrl = server == "lan"      ? lan.baseUrl()
                                    : server == "public" ? pub.baseUrl()
                                                         : QString("");
        QCOMPARE(s->value("zor_url"), expectedUrl);
        QCOMPARE(lan.count("10"), lanProbes);
        QCOMPARE(pub.count("10"), publicProbes);
        // The LAN host is asked first in every row, including those where it does not answer.
        QVERIFY(pinger->askedHosts().startsWith("127.0.0.1"));

        // Every probe is the fixed text with the role "admin", on the web path.
        for (const auto& r : lan.requests() + pub.requests()) {
            QCOMPARE(r.path, QByteArray("/zor/WebServlet"));
            QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
            // Each probe body is the same whatever the outcome: role "admin", empty data and len
            // 0.
            QCOMPARE(r.body,
                     QByteArray(
                         "{\"cmd\": \"10\",\"data\":[],\"len\": 0,\"result\": \"255\",\"user\": \"admin\"}"));
        }
    }

    // The LAN server stalls on the probe and publicPingHost is empty, so there is no public route.
    // The 300 ms probeTimeoutMs must end the probe long before the 10 s wait runs out.
    void probeTimesOut()
    {
        FakeUpdateServer lan;
        FakeUpdateServer::Answer stall;
        stall.fault = Fault::Stall;
        lan.setAnswer("10", stall);
        TestAppFolder app;
        QVERIFY(
            app.writeFile("server.ini", QString("[server]\nlanHost=127.0.0.1\nlanPort=%1\npublicPingHost=\n"
                                                "probeTimeoutMs=300\n")
                                            .arg(lan.port())
                                            .toUtf8()));
        NetworkSettings::instance()->clear();
        auto* thread = new CheckNetworkThread;
        thread->setPinger(std::make_shared<FakePinger>(QStringList{"127.0.0.1"}));
        QSignalSpy spy(thread, &CheckNetworkThread::statusChanged);
        thread->start();
        // The pass may end before a wait could start: count what arrived instead of waiting for a new one.
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 10000);
        // A timed-out probe counts as a failure, so the thread reports offline.
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(NetworkSettings::instance()->value("network_status"), QString("0"));
    }

    // A server whose port server.ini gives out of range is neither pinged nor probed; the other
    // server is still tried.
    void outOfRangePortIsNotUsed_data()
    {
        // An empty string means the server's real port is used.
        QTest::addColumn<QString>("lanPort");    // "" the stand-in's port
        QTest::addColumn<QString>("publicPort"); // "" the stand-in's port
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QStringList>("pinged");
        // LAN port 0 means the LAN host is not even pinged; the public server is pinged and
        // chosen, so the role is "user".
        QTest::newRow("lan port 0") << "0" << "" << "user" << QStringList{"public-ping"};
        QTest::newRow("lan port past 65535") << "70000" << "" << "user" << QStringList{"public-ping"};
        // The LAN route passes first, so the public host with port -1 is never pinged.
        QTest::newRow("public port negative") << "" << "-1" << "admin" << QStringList{"127.0.0.1"};
        // A non-numeric port and 65536 are both rejected, so nothing is pinged or probed and the
        // result is offline with an empty role.
        QTest::newRow("both unusable") << "x" << "65536" << "" << QStringList();
    }
    void outOfRangePortIsNotUsed()
    {
        QFETCH(QString, lanPort);
        QFETCH(QString, publicPort);
        QFETCH(QString, auth);
        QFETCH(QStringList, pinged);

        FakeUpdateServer lan, pub;
        TestAppFolder app;
        QVERIFY(app.writeFile("server.ini",
                              QString("[server]\nlanHost=127.0.0.1\nlanPort=%1\npublicPingHost=public-ping\n"
                                      "publicHost=127.0.0.1\npublicPort=%2\nprobeTimeoutMs=2000\n")
                                  .arg(lanPort.isEmpty() ? QString::number(lan.port()) : lanPort,
                                       publicPort.isEmpty() ? QString::number(pub.port()) : publicPort)
                                  .toUtf8()));
        NetworkSettings::instance()->clear();
        auto pinger = std::make_shared<FakePinger>(QStringList{"127.0.0.1", "public-ping"});
        auto* thread = new CheckNetworkThread;
        thread->setPinger(pinger);
        QSignalSpy spy(thread, &CheckNetworkThread::statusChanged);
        thread->start();
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 10000);
        // The thread reports online exactly when a role was stored.
        QCOMPARE(spy.at(0).at(0).toBool(), !auth.isEmpty());
        QCOMPARE(NetworkSettings::instance()->value("network_auth"), auth);
        // The exact list proves that the ping host of a server with a rejected port is never
        // asked.
        QCOMPARE(pinger->askedHosts(), pinged);
        // Each server receives a probe only in the rows where it ends up chosen.
        QCOMPARE(pub.count("10"), auth == "user" ? 1 : 0);
        QCOMPARE(lan.count("10"), auth == "admin" ? 1 : 0);
    }

    // The system's ping: loopback answers, an empty or unresolvable host does not.
    void systemPinger()
    {
        // Uses the real system pinger. If loopback cannot be pinged, the environment cannot send
        // echo requests and the negative checks would prove nothing, so the test is skipped.
        SystemPinger pinger;
        if (!pinger.ping("127.0.0.1"))
            QSKIP("ping cannot send echo requests in this environment");
        QVERIFY(!pinger.ping(""));
        // Names under the reserved .invalid top-level domain never resolve, so this ping has to
        // fail.
        QVERIFY(!pinger.ping("host.invalid"));
    }
};

// Gives the test a QCoreApplication event loop, which the signals, deferred deletion and
// networking need.
QTEST_GUILESS_MAIN(TestCheckNetworkThread)
#include "tst_checknetworkthread.moc"
