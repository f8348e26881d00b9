// The board link's automatic scan and presence check over two listed ports, with the stored
// auto-connect flag on: a silent port first, the board on the second.
#include "autoconnectflag.h"
#include "boardsimulator.h"
#include "serialmanager.h"
#include "serialports.h"
#include "testappfolder.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstSerialScan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void scanFindsBoardOnSecondPort();
    void removedLinkIsReportedAndRescanned();
    void autoConnectWhileConnectedDropsFirst();
    void manualConnectSwitchesScanOff();
    void idleScanListsPortsOncePerTick();

private:
    int countLines(const QString& text) const;
    QList<bool> states() const;

    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<BoardSimulator> silent;
    std::unique_ptr<BoardSimulator> board;
    std::unique_ptr<QSignalSpy> changes;
    // One port is tried per second; machines list system ports of their own before ours.
    int scanTimeoutMs() const { return (availableSerialPorts().size() + 2) * 1500 + 3000; }
    QString silentPort;
    QString boardPort;
    SerialManager* link = nullptr;
};

void TstSerialScan::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabase());
    QVERIFY(folder->enableFileLog("admin", "141421"));
    QVERIFY(storeAutoConnectFlag(SerialManager::kDeviceKind, true));

    QDir().mkpath(folder->filePath("ports"));
    const qint64 pid = QCoreApplication::applicationPid();
    silentPort = folder->filePath(QStringLiteral("ports/zxscan-%1-a").arg(pid));
    boardPort = folder->filePath(QStringLiteral("ports/zxscan-%1-b").arg(pid));
    silent = std::make_unique<BoardSimulator>(silentPort);
    silent->setFault(BoardSimulator::Fault::Silence);
    board = std::make_unique<BoardSimulator>(boardPort);
    board->setCapabilities(0x0E);
    QVERIFY(silent->isValid() && board->isValid());
    qputenv("ZAVIX_SERIAL_PORTS", (silentPort + ':' + boardPort).toLocal8Bit());

    link = SerialManager::instance();
    changes = std::make_unique<QSignalSpy>(link, &SerialManager::connectChanged);
}

void TstSerialScan::cleanupTestCase()
{
    QVERIFY(link->shutdown(5000));
}

int TstSerialScan::countLines(const QString& text) const
{
    int n = 0;
    const QList<QByteArray> lines = folder->readFile("log/debugLog.txt").split('\n');
    for (const QByteArray& line : lines)
        n += QString::fromUtf8(line).contains(text) ? 1 : 0;
    return n;
}

QList<bool> TstSerialScan::states() const
{
    QList<bool> out;
    for (const QList<QVariant>& args : *changes)
        out.append(args.at(0).toBool());
    return out;
}

void TstSerialScan::scanFindsBoardOnSecondPort()
{
    // One port per second: any system port, then the silent one, then the board.
    QTRY_VERIFY_WITH_TIMEOUT(link->isConnected(boardPort), scanTimeoutMs());
    QVERIFY(silent->frameCount() >= 1);
    QCOMPARE(silent->frames().first().raw.toHex(), QByteArray("bb01000c00050001ff00050009ff719655"));
    QTRY_COMPARE(silent->slaveCloseCount(), silent->slaveOpenCount());
    // The silent port's failed try was announced but, with the scan on, not logged.
    QTRY_COMPARE(states().last(), true);
    QVERIFY(states().count(false) >= 1);
    QCOMPARE(changes->last().at(1).toInt(), 0x0E);
    QCOMPARE(countLines("Write and read is timeout"), 0);
    QCOMPARE(countLines("find tavi protocol data is timeout"), 0);
    QCOMPARE(board->frameCount(), 1);
}

void TstSerialScan::removedLinkIsReportedAndRescanned()
{
    QVERIFY(link->isConnected(boardPort));
    changes->clear();
    // Unplugging: the link disappears while the terminal itself stays.
    QVERIFY(QFile::remove(boardPort));
    QTRY_VERIFY_WITH_TIMEOUT(!link->isConnected(), 3000);
    QTRY_VERIFY(!changes->isEmpty());
    QCOMPARE(states().first(), false);
    QCOMPARE(changes->first().at(1).toInt(), 1);
    QTRY_COMPARE(board->slaveCloseCount(), board->slaveOpenCount());

    // Plugged in again, the scan comes back to it.
    QVERIFY(QFile::link(board->slavePath(), boardPort));
    QTRY_VERIFY_WITH_TIMEOUT(link->isConnected(boardPort), scanTimeoutMs());
    QTRY_COMPARE(states().last(), true);
}

void TstSerialScan::autoConnectWhileConnectedDropsFirst()
{
    QVERIFY(link->isConnected(boardPort));
    changes->clear();
    link->autoConnect();
    QTRY_VERIFY(!changes->isEmpty());
    QCOMPARE(states().first(), false);
    QTRY_VERIFY_WITH_TIMEOUT(link->isConnected(boardPort), scanTimeoutMs());
    QTRY_COMPARE(states().last(), true);
    QVERIFY(loadAutoConnectFlag(SerialManager::kDeviceKind));
}

void TstSerialScan::manualConnectSwitchesScanOff()
{
    QVERIFY(link->isConnected(boardPort));
    changes->clear();
    QVERIFY(link->manualConnect(boardPort)); // the connected port's entry disconnects
    QVERIFY(!loadAutoConnectFlag(SerialManager::kDeviceKind));
    QTRY_VERIFY(!link->isConnected());
    const int silentFrames = silent->frameCount();
    const int boardFrames = board->frameCount();
    // Later presence checks leave the ports alone.
    QTest::qWait(2500);
    QVERIFY(!link->isConnected());
    QCOMPARE(silent->frameCount(), silentFrames);
    QCOMPARE(board->frameCount(), boardFrames);
    QCOMPARE(states(), QList<bool>{false});
}

void TstSerialScan::idleScanListsPortsOncePerTick()
{
    // No board anywhere: the board's port is a silent one now too.
    board.reset();
    board = std::make_unique<BoardSimulator>(boardPort);
    QVERIFY(board->isValid());
    board->setFault(BoardSimulator::Fault::Silence);
    QVERIFY(!link->isConnected());
    link->autoConnect();
    // The drop that autoConnect() announces is among the first two announcements.
    QTRY_VERIFY_WITH_TIMEOUT(changes->count() >= 2, scanTimeoutMs());
    changes->clear();

    // Every tick of the idle scan tries one port and announces the failure once.
    const quint64 before = serialPortListings();
    QTest::qWait(4500);
    const quint64 listings = serialPortListings() - before;
    const int ticks = changes->count();
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QCOMPARE(states().count(true), 0);
    QVERIFY(silent->frameCount() > 1 && board->frameCount() >= 1);
    // One listing per tick; the tick running as the wait ended may not have announced yet.
    QVERIFY2(listings <= quint64(ticks) + 1,
             qPrintable(QStringLiteral("%1 listings in %2 ticks").arg(listings).arg(ticks)));

    link->manualConnect(silentPort); // scan off
    QTRY_VERIFY(!link->isConnected());
}

QTEST_MAIN(TstSerialScan)
#include "tst_serialscan.moc"
