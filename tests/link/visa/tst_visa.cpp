/*
 * Exercises the VISA C layer through its public calls. It covers resource-manager and instrument
 * sessions, find lists, reads and writes. The instruments are a registered fake USB supply, a
 * loopback SCPI simulator reached over TCP sockets, and a usbtmc backend pointed at a temporary
 * directory tree. init registers a fresh fake supply before each test and cleanup unregisters it,
 * so each test starts with kSupply answering. socketExchange unregisters the fake for its run and
 * registers it back at the end. Status codes are compared exactly, so the checks pin both the
 * success path and the specific error that a bad call gets.
 */
#include "fakevisainstrument.h"
#include "scpisimulator.h"
#include "visa.h"
#include "visaconnection.h"
#include "visaresourcename.h"
#include "visasystemlibrary.h"
#include "visausbtmcbackend.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Resource name the fake supply answers to from init on; its *IDN? reply carries the same serial.
const char* kSupply = "USB0::0x1234::0x5678::SN000001::INSTR";

// Returns only the n bytes viRead reported, so a timeout with nothing read gives an empty array.
// The status goes out through the pointer because callers check it apart from the bytes.
QByteArray readAnswer(ViSession vi, ViUInt32 count, ViStatus* status)
{
    QByteArray buffer(int(count) + 1, '\0');
    ViUInt32 n = 0;
    *status = viRead(vi, reinterpret_cast<ViByte*>(buffer.data()), count, &n);
    return buffer.left(int(n));
}

// Folds a short write into VI_ERROR_IO, so VI_SUCCESS here means every byte of text was taken.
// Example: six-byte "*IDN?\n" with n = 4 gives VI_ERROR_IO. Any non-success status passes through
// unchanged.
ViStatus writeText(ViSession vi, const QByteArray& text)
{
    ViUInt32 n = 0;
    const ViStatus status = viWrite(vi, reinterpret_cast<const ViByte*>(text.constData()), ViUInt32(text.size()), &n);
    return status == VI_SUCCESS && n != ViUInt32(text.size()) ? VI_ERROR_IO : status;
}

// True only when the file opened and all of content was written; usbtmcMatching builds its
// attribute and device files with it.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace

class TestVisa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sessionsAndClose();
    void badArguments();
    void gpibNeedsSystemLibrary();
    void findAndFindNext();
    void findTruncatesDescription();
    void findNothing();
    void fakeReadCountLimit();

    void socketExchange();
    void socketTimeoutAndLateAnswer();
    void socketPartialAnswer();
    void socketRefused();

    void usbtmcMatching();

private:
    // Fake instrument registered as a VISA backend for one test; cleanup unregisters it before
    // dropping the pointer.
    std::shared_ptr<FakeVisaInstrument> supply;
};

void TestVisa::init()
{
    supply = FakeVisaInstrument::create({kSupply});
    visaRegisterBackend(supply);
}

void TestVisa::cleanup()
{
    visaUnregisterBackend(supply);
    supply.reset();
}

void TestVisa::sessionsAndClose()
{
    ViSession rm = 0, rm2 = 0, vi = 0, vi2 = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpenDefaultRM(&rm2), VI_SUCCESS);
    QVERIFY(rm != 0 && rm2 != 0 && rm != rm2);
    QCOMPARE(viOpen(rm, kSupply, VI_NULL, 0, &vi), VI_SUCCESS);
    QCOMPARE(viOpen(rm, kSupply, VI_NULL, 0, &vi2), VI_SUCCESS);
    QVERIFY(vi != 0 && vi2 != 0 && vi != vi2 && vi != rm);
    QCOMPARE(supply->openSessions(), 2);
    // The timeout set on the session reaches the fake instrument unchanged.
    QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
    QCOMPARE(supply->timeoutSet(), 5000);

    QCOMPARE(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    ViStatus status;
    QCOMPARE(readAnswer(vi, 255, &status), QByteArray("ACME,DP8-TEST,SN000001,1.0\n"));
    QCOMPARE(status, VI_SUCCESS);

    QCOMPARE(viClose(vi), VI_SUCCESS);
    QCOMPARE(supply->openSessions(), 1);
    // Closing the same handle twice reports an invalid object, while I/O on it reports an invalid
    // session.
    QCOMPARE(viClose(vi), VI_ERROR_INV_OBJECT);
    QCOMPARE(writeText(vi, "*IDN?\n"), VI_ERROR_INV_SESSION);

    // Closing the resource manager closes what was opened through it, and nothing else.
    ViSession other = 0;
    QCOMPARE(viOpen(rm2, kSupply, VI_NULL, 0, &other), VI_SUCCESS);
    // rm owns vi2 and rm2 owns other, so closing rm takes the open count from 2 to 1 and leaves
    // other usable.
    QCOMPARE(viClose(rm), VI_SUCCESS);
    QCOMPARE(supply->openSessions(), 1);
    QCOMPARE(writeText(vi2, "*IDN?\n"), VI_ERROR_INV_SESSION);
    QCOMPARE(writeText(other, "*IDN?\n"), VI_SUCCESS);
    QCOMPARE(viClose(rm2), VI_SUCCESS);
    QCOMPARE(supply->openSessions(), 0);
    ViSession late = 0;
    // A closed resource manager opens nothing, and the output handle is zeroed on the failure.
    QCOMPARE(viOpen(rm, kSupply, VI_NULL, 0, &late), VI_ERROR_INV_SESSION);
    QCOMPARE(late, ViSession(0));
}

void TestVisa::badArguments()
{
    // vi starts non-zero so the test sees that a failed open resets it to 0.
    ViSession rm = 0, vi = 123;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "not a resource", VI_NULL, 0, &vi), VI_ERROR_INV_RSRC_NAME);
    QCOMPARE(vi, ViSession(0));
    QCOMPARE(viOpen(rm, "USB0::0x1234::0x5678::OTHER::INSTR", VI_NULL, 0, &vi), VI_ERROR_RSRC_NFOUND);
    // rm + 1000 was never handed out as a session.
    QCOMPARE(viOpen(rm + 1000, kSupply, VI_NULL, 0, &vi), VI_ERROR_INV_SESSION);
    QCOMPARE(viOpen(rm, kSupply, VI_NULL, 0, nullptr), VI_ERROR_USER_BUF);
    // A resource manager is not an instrument.
    QCOMPARE(writeText(rm, "x"), VI_ERROR_INV_SESSION);
    // Setting the timeout on a resource manager gives INV_OBJECT, unlike the INV_SESSION that
    // writing to it gives.
    QCOMPARE(viSetAttribute(rm, VI_ATTR_TMO_VALUE, 1), VI_ERROR_INV_OBJECT);
    QCOMPARE(viOpen(rm, kSupply, VI_NULL, 0, &vi), VI_SUCCESS);
    ViByte byte = 0;
    // A zero count or a null buffer is a user-buffer error, checked here with a null count
    // pointer.
    QCOMPARE(viRead(vi, &byte, 0, nullptr), VI_ERROR_USER_BUF);
    QCOMPARE(viRead(vi, nullptr, 1, nullptr), VI_ERROR_USER_BUF);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

// Without a loaded system VISA library, GPIB and TCPIP INSTR names fail with
// VI_ERROR_LIBRARY_NFOUND, and the status text names GPIB. The test is skipped where such a
// library is loaded, since the opens could then succeed.
void TestVisa::gpibNeedsSystemLibrary()
{
    if (VisaSystemLibrary::instance()->isLoaded())
        QSKIP("a system VISA library is installed here");
    ViSession rm = 0, vi = 77;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(viOpen(rm, "GPIB0::12::INSTR", VI_NULL, 0, &vi), VI_ERROR_LIBRARY_NFOUND);
    QCOMPARE(vi, ViSession(0));
    QVERIFY(visaStatusText(VI_ERROR_LIBRARY_NFOUND).contains("GPIB"));
    QCOMPARE(viOpen(rm, "TCPIP0::127.0.0.1::inst0::INSTR", VI_NULL, 0, &vi), VI_ERROR_LIBRARY_NFOUND);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void TestVisa::findAndFindNext()
{
    // Three USB names and one GPIB name; the expression must drop the GPIB one and keep the order
    // of the rest.
    const QStringList names = {kSupply, "USB0::0x1234::0x5678::SN000002::INSTR", "GPIB0::5::INSTR",
                               "USB0::0x2345::0x6789::MY0001::INSTR"};
    supply->setResources(names);
    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    ViFindList list = 0;
    ViUInt32 count = 0;
    char description[VI_FIND_BUFLEN];
    // The first match comes back in description and the total in count; viFindNext yields the
    // others one per call, then VI_ERROR_RSRC_NFOUND.
    QCOMPARE(viFindRsrc(rm, "USB?*::INSTR", &list, &count, description), VI_SUCCESS);
    QCOMPARE(count, ViUInt32(3));
    QVERIFY(list != 0);
    QStringList found = {QString::fromLatin1(description)};
    for (ViUInt32 i = 1; i < count; ++i) {
        QCOMPARE(viFindNext(list, description), VI_SUCCESS);
        found << QString::fromLatin1(description);
    }
    QCOMPARE(found, (QStringList{names[0], names[1], names[3]}));
    QCOMPARE(viFindNext(list, description), VI_ERROR_RSRC_NFOUND);
    // An unclosed set is an invalid expression rather than a search with no match.
    QCOMPARE(viFindRsrc(rm, "USB[", &list, &count, description), VI_ERROR_INV_EXPR);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    // The find list belongs to rm and is invalid once rm is closed.
    QCOMPARE(viFindNext(list, description), VI_ERROR_INV_SESSION);
}

void TestVisa::findTruncatesDescription()
{
    // A 300-character serial makes the name longer than VI_FIND_BUFLEN. The description must be
    // cut to VI_FIND_BUFLEN - 1 characters plus a terminator, and the 16 guard bytes after it must
    // stay '#'.
    const QString longName = "USB0::0x1234::0x5678::" + QString(300, 'S') + "::INSTR";
    supply->setResources({longName});
    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QByteArray guarded(VI_FIND_BUFLEN + 16, '#');
    ViUInt32 count = 0;
    // A null list pointer is accepted when only the count and the first name are wanted.
    QCOMPARE(viFindRsrc(rm, "USB?*::INSTR", nullptr, &count, guarded.data()), VI_SUCCESS);
    QCOMPARE(count, ViUInt32(1));
    QCOMPARE(int(qstrlen(guarded.constData())), VI_FIND_BUFLEN - 1);
    QCOMPARE(guarded.mid(VI_FIND_BUFLEN), QByteArray(16, '#'));
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void TestVisa::findNothing()
{
    supply->setResources({});
    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    // Both start at 99 so the test sees them reset to 0 when nothing matches.
    ViFindList list = 99;
    ViUInt32 count = 99;
    char description[VI_FIND_BUFLEN];
    // The built-in backends see no usbtmc device on a build machine either.
    const ViStatus status = viFindRsrc(rm, "USB?*::INSTR", &list, &count, description);
    // The status is only judged when the real usbtmc backend lists no devices, because an attached
    // device would make the find succeed.
    if (!VisaUsbtmcBackend().devices().isEmpty())
        QSKIP("a usbtmc device is attached here");
    QCOMPARE(status, VI_ERROR_RSRC_NFOUND);
    QCOMPARE(count, ViUInt32(0));
    QCOMPARE(list, ViFindList(0));
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void TestVisa::fakeReadCountLimit()
{
    // A 300-byte identity overflows a 255-byte read. The read stops at 255 bytes with
    // VI_SUCCESS_MAX_CNT, and the nine '#' from offset 255 show nothing was written past the
    // count.
    supply->setIdentity(QByteArray(300, 'D'));
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, kSupply, VI_NULL, 0, &vi), VI_SUCCESS);
    QCOMPARE(writeText(vi, "*IDN?"), VI_SUCCESS);
    QByteArray buffer(256 + 8, '#');
    ViUInt32 n = 0;
    QCOMPARE(viRead(vi, reinterpret_cast<ViByte*>(buffer.data()), 255, &n), VI_SUCCESS_MAX_CNT);
    QCOMPARE(n, ViUInt32(255));
    QCOMPARE(buffer.mid(255), QByteArray(9, '#'));
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void TestVisa::socketExchange()
{
    visaUnregisterBackend(supply); // sockets only
    ScpiSimulator sim("ACME,MSO5104,1,2");
    QVERIFY(sim.start());
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    const QByteArray name = "TCPIP0::127.0.0.1::" + QByteArray::number(sim.port()) + "::SOCKET";
    QCOMPARE(viOpen(rm, name.constData(), VI_NULL, 0, &vi), VI_SUCCESS);
    QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 2000), VI_SUCCESS);
    // An attribute the socket connection does not know is reported as unsupported rather than
    // ignored.
    QCOMPARE(viSetAttribute(vi, 0x3FFF0018, 1), VI_ERROR_NSUP_ATTR);

    // An unterminated command gets its line feed; a terminated one keeps exactly one.
    QCOMPARE(writeText(vi, ":SOUR1:VOLT 3.300"), VI_SUCCESS);
    QCOMPARE(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    ViStatus status;
    QCOMPARE(readAnswer(vi, 255, &status), QByteArray("ACME,MSO5104,1,2\n"));
    QCOMPARE(status, VI_SUCCESS);
    QCOMPARE(sim.received(), QByteArray(":SOUR1:VOLT 3.300\n*IDN?\n"));

    // A short buffer takes the first bytes; the rest is the next read.
    QCOMPARE(writeText(vi, "*IDN?"), VI_SUCCESS);
    // Four bytes of the 17-byte reply fill the buffer and give MAX_CNT; the other 13 come with the
    // next read.
    QCOMPARE(readAnswer(vi, 4, &status), QByteArray("ACME"));
    QCOMPARE(status, VI_SUCCESS_MAX_CNT);
    QCOMPARE(readAnswer(vi, 255, &status), QByteArray(",MSO5104,1,2\n"));
    QCOMPARE(status, VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    visaRegisterBackend(supply);
}

void TestVisa::socketTimeoutAndLateAnswer()
{
    ScpiSimulator sim("X");
    QVERIFY(sim.start());
    sim.setAnswer(":A?", "first");
    sim.setAnswer(":B?", "second");
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    // A name without a board number opens as well.
    const QByteArray name = "TCPIP::127.0.0.1::" + QByteArray::number(sim.port()) + "::SOCKET";
    QCOMPARE(viOpen(rm, name.constData(), VI_NULL, 0, &vi), VI_SUCCESS);
    QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 100), VI_SUCCESS);

    // Silent never answers, so the 100 ms read times out with nothing read.
    sim.setMode(ScpiSimulator::Silent);
    QCOMPARE(writeText(vi, ":A?"), VI_SUCCESS);
    ViStatus status;
    QCOMPARE(readAnswer(vi, 255, &status), QByteArray());
    QCOMPARE(status, VI_ERROR_TMO);

    // The answer to :A? arrives after its read gave up; the next exchange must not take it.
    sim.setMode(ScpiSimulator::Late, 250);
    QCOMPARE(writeText(vi, ":A?"), VI_SUCCESS);
    QCOMPARE(readAnswer(vi, 255, &status), QByteArray());
    QCOMPARE(status, VI_ERROR_TMO);
    QTest::qWait(400);
    sim.setMode(ScpiSimulator::Normal);
    QCOMPARE(writeText(vi, ":B?"), VI_SUCCESS);
    QCOMPARE(readAnswer(vi, 255, &status), QByteArray("second\n"));
    QCOMPARE(status, VI_SUCCESS);
    QCOMPARE(viClose(vi), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void TestVisa::socketPartialAnswer()
{
    ScpiSimulator sim("PIECE,BY,PIECE");
    QVERIFY(sim.start());
    sim.setMode(ScpiSimulator::Partial, 100);
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    const QByteArray name = "TCPIP0::127.0.0.1::" + QByteArray::number(sim.port()) + "::SOCKET";
    QCOMPARE(viOpen(rm, name.constData(), VI_NULL, 0, &vi), VI_SUCCESS);
    QCOMPARE(writeText(vi, "*IDN?"), VI_SUCCESS);
    ViStatus status;
    // The reply arrives in pieces, yet one read must return the whole line.
    QCOMPARE(readAnswer(vi, 255, &status), QByteArray("PIECE,BY,PIECE\n"));
    QCOMPARE(status, VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void TestVisa::socketRefused()
{
    // The port comes from a listener that closes at the end of the block, so the later connect
    // finds nobody listening.
    quint16 port;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    ViSession rm = 0, vi = 5;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    const QByteArray name = "TCPIP0::127.0.0.1::" + QByteArray::number(port) + "::SOCKET";
    // Any error status will do; only the zeroed handle is checked exactly.
    QVERIFY(viOpen(rm, name.constData(), VI_NULL, 0, &vi) < VI_SUCCESS);
    QCOMPARE(vi, ViSession(0));
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void TestVisa::usbtmcMatching()
{
    // A class directory with idVendor, idProduct and serial files per device, and a dev directory
    // whose plain files stand in for device nodes; the backend is pointed at both.
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString cls = tree.filePath("class"), dev = tree.filePath("dev");
    QVERIFY(QDir().mkpath(cls + "/usbtmc1/device") && QDir().mkpath(cls + "/usbtmc0/device") &&
            QDir().mkpath(cls + "/lp0/device") && QDir().mkpath(cls + "/usbtmc2/device") && QDir().mkpath(dev));
    // usbtmc1: the supply; usbtmc0: another instrument; usbtmc2: attributes missing; lp0: not usbtmc.
    QVERIFY(writeFile(cls + "/usbtmc1/idVendor", "1234\n") && writeFile(cls + "/usbtmc1/idProduct", "5678\n") &&
            writeFile(cls + "/usbtmc1/serial", "SN000001\n"));
    QVERIFY(writeFile(cls + "/usbtmc0/idVendor", "2345\n") && writeFile(cls + "/usbtmc0/idProduct", "6789\n") &&
            writeFile(cls + "/usbtmc0/serial", "MY0001\n"));
    QVERIFY(writeFile(cls + "/lp0/idVendor", "1234\n") && writeFile(cls + "/lp0/idProduct", "5678\n"));
    QVERIFY(writeFile(dev + "/usbtmc1", "ABCDEFGH") && writeFile(dev + "/usbtmc0", "other"));

    VisaUsbtmcBackend backend(cls, dev);
    // usbtmc2 lacks the attribute files and lp0 is not usbtmc, so only two resources come out,
    // usbtmc0's first.
    QCOMPARE(backend.find("USB?*::INSTR"),
             (QStringList{"USB0::0x2345::0x6789::MY0001::INSTR", "USB0::0x1234::0x5678::SN000001::INSTR"}));

    std::unique_ptr<VisaConnection> c;
    // Ids compare as numbers; the serial number exactly.
    QCOMPARE(backend.open(VisaResourceName::parse("USB1::4660::22136::SN000001::INSTR"), 0, c), VI_SUCCESS);
    QVERIFY(c);
    QByteArray buffer(16, '\0');
    ViUInt32 n = 0;
    // Reads come from the dev file: four of its eight bytes give MAX_CNT, and the next read
    // returns the other four with VI_SUCCESS.
    QCOMPARE(c->read(reinterpret_cast<ViByte*>(buffer.data()), 4, &n), VI_SUCCESS_MAX_CNT);
    QCOMPARE(buffer.left(int(n)), QByteArray("ABCD"));
    QCOMPARE(c->read(reinterpret_cast<ViByte*>(buffer.data()), 255, &n), VI_SUCCESS);
    QCOMPARE(buffer.left(int(n)), QByteArray("EFGH"));
    // One write is one message: no terminator added.
    QCOMPARE(c->write("*IDN?", &n), VI_SUCCESS);
    QCOMPARE(n, ViUInt32(5));
    QCOMPARE(c->setAttribute(VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
    // Dropping the connection lets the file be read back, with the written bytes after the eight
    // original ones.
    c.reset();
    QFile f(dev + "/usbtmc1");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("ABCDEFGH*IDN?"));

    // The serial compares case-sensitively and a product id one off fails, each leaving c empty.
    QCOMPARE(backend.open(VisaResourceName::parse("USB0::0x1234::0x5678::sn000001::INSTR"), 0, c),
             VI_ERROR_RSRC_NFOUND);
    QCOMPARE(backend.open(VisaResourceName::parse("USB0::0x1234::0x5679::SN000001::INSTR"), 0, c),
             VI_ERROR_RSRC_NFOUND);
    QVERIFY(!c);
}

QTEST_GUILESS_MAIN(TestVisa)
#include "tst_visa.moc"
