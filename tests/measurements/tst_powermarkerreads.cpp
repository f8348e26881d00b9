// The power window reads the analyzer's frequency and power in one hand-over: closing the window
// while the frequency is awaited still sends no power query, as reading them in turn would not.
#include "n9020a.h"
#include "powerbenchfixture.h"
#include "powertestdialog.h"
#include "progressbutton.h"

#include <QPointer>
#include <QtTest>

namespace {

constexpr int kCid = 101;
const QString kPowerQuery = QStringLiteral(":CALC:MARK1:Y?");

} // namespace

class TstPowerMarkerReads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void closeWhileTheFrequencyIsAwaited();

private:
    PowerBenchFixture fixture;
};

void TstPowerMarkerReads::initTestCase()
{
    QVERIFY(fixture.start());
    QVERIFY(fixture.connectBoard());
}

void TstPowerMarkerReads::cleanupTestCase()
{
    fixture.stop();
}

void TstPowerMarkerReads::closeWhileTheFrequencyIsAwaited()
{
    PowerBenchFixture::Settings settings;
    settings.rules = {{0x1A, 0, 3}};
    PowerBenchFixture::storeSettings(kCid, settings);
    auto* dialog = new PowerTestDialog(PowerBenchFixture::chipRow(kCid), fixture.instruments());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PowerTestDialog> guard(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // The analyzer takes its time; the window is closed from the event loop the frequency's wait runs.
    fixture.analyzerSim->setMode(ScpiSimulator::Late, 300);
    fixture.analyzerSim->clearLog();
    int handOvers = 0;
    QObject context;
    connect(N9020A::instance(), &N9020A::writeReadNumbers, &context, [&] {
        if (++handOvers == 1)
            QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
    });
    dialog->startButton()->click();
    fixture.analyzerSim->setMode(ScpiSimulator::Normal);

    QCOMPARE(handOvers, 1);
    QTRY_VERIFY(guard.isNull());
    const QStringList sent = fixture.analyzerSim->commands();
    QVERIFY2(sent.contains(QStringLiteral(":CALC:MARK1:X?")), qPrintable(sent.join(QLatin1Char('|'))));
    QVERIFY2(!sent.contains(kPowerQuery), qPrintable(sent.join(QLatin1Char('|'))));
}

QTEST_MAIN(TstPowerMarkerReads)
#include "tst_powermarkerreads.moc"
