// The bench tests' instrument readings against the analyzer simulator on loopback and the ammeter
// simulator on a pseudo-terminal: what an answer reads as, and which answers are no reading.
#include "ammeter.h"
#include "ammetersimulator.h"
#include "benchreadings.h"
#include "n9020a.h"
#include "scpisimulator.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// Runs every reading test against one analyzer simulator and one ammeter simulator, both started
// once in initTestCase, so each test sets the answers it needs before it reads.
class TstBenchReadings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void analyzerAnswers_data();
    void analyzerAnswers();
    void bothMarkerReadings_data();
    void bothMarkerReadings();
    void ammeterAnswers_data();
    void ammeterAnswers();
    void stoppedRunAsksForNothingMore();

private:
    // Holds the ammeter simulator's link path; the test case stops if the temporary directory
    // could not be made.
    QTemporaryDir dir;
    std::unique_ptr<ScpiSimulator> analyzerSim;
    std::unique_ptr<AmmeterSimulator> ammeterSim;
};

// The N9020A and Ammeter singletons connect here with a 1000 ms limit, after their simulators have
// started, so every later test talks to these simulators.
void TstBenchReadings::initTestCase()
{
    QVERIFY(dir.isValid());
    analyzerSim = std::make_unique<ScpiSimulator>("ACME,N9020A,MY0001,A.1");
    QVERIFY(analyzerSim->start());
    QVERIFY(N9020A::instance()->manualConnect(analyzerSim->host(), analyzerSim->port(), 1000));
    ammeterSim = std::make_unique<AmmeterSimulator>();
    const QString link = dir.filePath(QStringLiteral("ammeter"));
    QVERIFY(ammeterSim->start(link));
    QVERIFY(Ammeter::instance()->manualConnect(link, 1000));
}

// The instruments are shut down before their simulators are destroyed, while the simulators still
// exist.
void TstBenchReadings::cleanupTestCase()
{
    N9020A::instance()->shutdown(3000);
    Ammeter::instance()->shutdown(3000);
    ammeterSim.reset();
    analyzerSim.reset();
}

void TstBenchReadings::analyzerAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("read");
    QTest::addColumn<float>("value");
    // A plain integer and its exponent form give the same float reading.
    QTest::newRow("plain") << QByteArray("433920000") << true << 433920000.0f;
    QTest::newRow("exponent") << QByteArray("+4.3392E+08") << true << 433920000.0f;
    QTest::newRow("negative") << QByteArray("-12.5") << true << -12.5f;
    // These answer codes count as no reading rather than as huge numbers, as do a trailing unit, a
    // word and a list of values.
    QTest::newRow("not a number code") << QByteArray("9.91E37") << false << 0.0f;
    QTest::newRow("infinity code") << QByteArray("-9.9E37") << false << 0.0f;
    QTest::newRow("with unit") << QByteArray("-12.5 dBm") << false << 0.0f;
    QTest::newRow("word") << QByteArray("NAN") << false << 0.0f;
    QTest::newRow("two values") << QByteArray("1,2") << false << 0.0f;
}

void TstBenchReadings::analyzerAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, read);
    QFETCH(float, value);
    // Both marker queries get the same bytes, so one row checks frequency and power alike.
    analyzerSim->setAnswer(":CALC:MARK1:X?", answer);
    analyzerSim->setAnswer(":CALC:MARK1:Y?", answer);
    // The 7.0f seeds are compared only when the row expects a reading.
    float hz = 7.0f;
    float dbm = 7.0f;
    QCOMPARE(BenchReadings::peakFrequency(hz), read);
    QCOMPARE(BenchReadings::peakPower(dbm), read);
    if (read) {
        QCOMPARE(hz, value);
        QCOMPARE(dbm, value);
    }
}

// Frequency and power read in one hand-over send what the two single reads would: the same bytes,
// and no power query after a frequency that is no reading.
void TstBenchReadings::bothMarkerReadings_data()
{
    QTest::addColumn<QByteArray>("frequency");
    QTest::addColumn<QByteArray>("power");
    QTest::addColumn<int>("read");
    // The read column counts readings: 2 for both, 1 for frequency only, 0 for none.
    QTest::newRow("both numbers") << QByteArray("433920000") << QByteArray("-12.5") << 2;
    QTest::newRow("power not a number") << QByteArray("433920000") << QByteArray("9.91E37") << 1;
    QTest::newRow("frequency not a number") << QByteArray("9.91E37") << QByteArray("-12.5") << 0;
    QTest::newRow("frequency a word") << QByteArray("NAN") << QByteArray("-12.5") << 0;
}

void TstBenchReadings::bothMarkerReadings()
{
    QFETCH(QByteArray, frequency);
    QFETCH(QByteArray, power);
    QFETCH(int, read);
    analyzerSim->setAnswer(":CALC:MARK1:X?", frequency);
    analyzerSim->setAnswer(":CALC:MARK1:Y?", power);

    // What the single reads send, frequency first, the power only after a frequency reading.
    analyzerSim->clearLog();
    float hz = 7.0f;
    float dbm = 7.0f;
    // Mirrors the rule the combined read must keep: power is queried only after a frequency
    // reading.
    if (BenchReadings::peakFrequency(hz))
        BenchReadings::peakPower(dbm);
    const QByteArray singleBytes = analyzerSim->received();
    const QStringList singleCommands = analyzerSim->commands();

    analyzerSim->clearLog();
    float bothHz = 7.0f;
    float bothDbm = 7.0f;
    // A default StopToken is not stopped, so only the answers decide how far the read gets.
    QCOMPARE(BenchReadings::peakFrequencyAndPower(bothHz, bothDbm, StopToken()), read);
    QCOMPARE(analyzerSim->received(), singleBytes);
    QCOMPARE(analyzerSim->commands(), singleCommands);
    // Example: "power not a number" has read 1, so Y? went out once; "frequency a word" has read
    // 0, so Y? never went out.
    QCOMPARE(singleCommands.count(QStringLiteral(":CALC:MARK1:Y?")), read == 0 ? 0 : 1);
    if (read >= 1)
        QCOMPARE(bothHz, hz);
    if (read == 2)
        QCOMPARE(bothDbm, dbm);
}

void TstBenchReadings::ammeterAnswers_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<bool>("read");
    QTest::addColumn<float>("microamperes");
    // With the 200mA range, a reading of 12.5 becomes 12500 microamperes; with the "2000uB" range
    // the same 12.5 stays 12.5.
    QTest::newRow("milliampere range") << QByteArray("200mA") << QByteArray("12.5") << true << 12500.0f;
    QTest::newRow("range in the reading's unit") << QByteArray("2000uB") << QByteArray("12.5") << true << 12.5f;
    QTest::newRow("overload code") << QByteArray("200mA") << QByteArray("9.9E37") << false << 0.0f;
    QTest::newRow("overload word") << QByteArray("200mA") << QByteArray("OL") << false << 0.0f;
    // An empty reading counts as no reading, like the overload code and word.
    QTest::newRow("empty") << QByteArray("200mA") << QByteArray("") << false << 0.0f;
}

void TstBenchReadings::ammeterAnswers()
{
    QFETCH(QByteArray, range);
    QFETCH(QByteArray, reading);
    QFETCH(bool, read);
    QFETCH(float, microamperes);
    ammeterSim->setRange(range);
    ammeterSim->setReading(reading);
    float value = 7.0f;
    QCOMPARE(BenchReadings::current(value, StopToken()), read);
    if (read)
        QCOMPARE(value, microamperes);
}

// The run's stop reaches the instruments' threads: once it is stopped, a reading's first query
// still goes out, the one after it does not.
void TstBenchReadings::stoppedRunAsksForNothingMore()
{
    analyzerSim->setAnswer(":CALC:MARK1:X?", "433920000");
    analyzerSim->setAnswer(":CALC:MARK1:Y?", "-12.5");
    ammeterSim->setRange("200mA");
    ammeterSim->setReading("12.5");
    // The token is stopped before any read starts.
    StopToken stop;
    stop.stop();

    analyzerSim->clearLog();
    float hz = 7.0f;
    float dbm = 7.0f;
    // The combined read returns 1: MAX and X? still go out and give the frequency, but the power
    // query after them does not.
    QCOMPARE(BenchReadings::peakFrequencyAndPower(hz, dbm, stop), 1);
    QCOMPARE(hz, 433920000.0f);
    QCOMPARE(analyzerSim->commands(), (QStringList{":CALC:MARK1:MAX", ":CALC:MARK1:X?"}));

    ammeterSim->clearLog();
    float microamperes = 7.0f;
    // For the ammeter only the range query goes out; current returns false and leaves the 7.0f
    // seed untouched.
    QVERIFY(!BenchReadings::current(microamperes, stop));
    QCOMPARE(microamperes, 7.0f);
    QCOMPARE(ammeterSim->commands(), QStringList{"FUNCtion:RANGe:VALue?"});
}

QTEST_MAIN(TstBenchReadings)
#include "tst_benchreadings.moc"
