// A point's readings against a close of the power window: closed while the analyzer answers one of
// its two marker queries, the window sends nothing after the query under way, neither the other
// marker query nor the ammeter's, and it is freed once the run has returned.
#include "busyscope.h"
#include "powerbenchfixture.h"
#include "powertestdialog.h"
#include "progressbutton.h"

#include <QPointer>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kCid = 101;
const QString kFrequencyQuery = QStringLiteral(":CALC:MARK1:X?");
const QString kPowerQuery = QStringLiteral(":CALC:MARK1:Y?");

} // namespace

class TstPowerMarkerReads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void closeWhileAMarkerIsRead_data();
    void closeWhileAMarkerIsRead();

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

void TstPowerMarkerReads::closeWhileAMarkerIsRead_data()
{
    QTest::addColumn<QString>("closingQuery");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("markerQueries");
    QTest::newRow("frequency under way") << kFrequencyQuery << "433920000" << QStringList{kFrequencyQuery};
    // The analyzer's two queries are sent; the ammeter, the next instrument, is not asked.
    QTest::newRow("power under way") << kPowerQuery << "-12.5" << QStringList{kFrequencyQuery, kPowerQuery};
}

void TstPowerMarkerReads::closeWhileAMarkerIsRead()
{
    QFETCH(QString, closingQuery);
    QFETCH(QString, answer);
    QFETCH(QStringList, markerQueries);
    PowerBenchFixture::Settings settings;
    settings.rules = {{0x1A, 0, 3}};
    PowerBenchFixture::storeSettings(kCid, settings);
    auto* dialog = new PowerTestDialog(PowerBenchFixture::chipRow(kCid), fixture.instruments());
    QPointer<PowerTestDialog> guard(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // The query's answer closes the window from the event loop its wait runs, and comes late
    // enough for the close to be taken first.
    const QByteArray query = closingQuery.toLatin1();
    fixture.analyzerSim->setAnswerSource(query, [guard, answer] {
        QMetaObject::invokeMethod(
            guard.data(), [guard] { guard->close(); }, Qt::QueuedConnection);
        QThread::msleep(200);
        return answer.toLatin1();
    });
    fixture.analyzerSim->clearLog();
    fixture.ammeterSim->clearLog();
    bool hiddenAfterTheRun = false;
    bool aliveAfterTheRun = false;
    // As the main window does with its test windows.
    connect(dialog, &QDialog::finished, this, [&] {
        aliveAfterTheRun = true;
        hiddenAfterTheRun = !guard->isVisible();
        BusyScope::deleteWhenIdle(guard);
    });
    dialog->startButton()->click();
    fixture.analyzerSim->setAnswer(query, answer.toLatin1());

    QVERIFY(aliveAfterTheRun);
    QVERIFY(hiddenAfterTheRun);
    QTRY_VERIFY(guard.isNull());
    QStringList markers;
    for (const QString& command : fixture.analyzerSim->commands())
        if (command.endsWith(QLatin1Char('?')))
            markers.append(command);
    QCOMPARE(markers, markerQueries);
    QCOMPARE(fixture.ammeterSim->commands(), QStringList());
}

QTEST_MAIN(TstPowerMarkerReads)
#include "tst_powermarkerreads.moc"
