#include "benchreadings.h"

#include "ammeter.h"
#include "n9020a.h"
#include "scpinumber.h"

#include <QString>
#include <QStringList>

namespace BenchReadings {

namespace {

constexpr int kQueryTimeoutMs = 1000;

// The instruments' own codes for "no value" (9.91E37 and the like) must not reach a result row as
// a reading, so the answers are read the way the instrument drivers read them.
bool number(const QString& answer, float& value)
{
    return ScpiNumber::parseFloat(answer, &value);
}

QString markerQuery(const char* axis)
{
    return QStringLiteral(":CALC:MARK1:MAX\n; :CALC:MARK1:%1?\n").arg(QLatin1String(axis));
}

bool marker(const char* axis, float& value)
{
    QString answer;
    return N9020A::instance()->query(markerQuery(axis), answer, kQueryTimeoutMs) && number(answer, value);
}

// Frequency, then power.
QStringList markerQueries()
{
    return {markerQuery("X"), markerQuery("Y")};
}

int markersRead(const QStringList& answers, float& hz, float& dbm)
{
    if (answers.isEmpty() || !number(answers.at(0), hz))
        return 0;
    return answers.size() > 1 && number(answers.at(1), dbm) ? 2 : 1;
}

// Range and reading in one hand-over to the meter's thread; a failed range query sends no READ?.
const QStringList& currentQueries()
{
    static const QStringList queries{QStringLiteral("FUNCtion:RANGe:VALue?\n"), QStringLiteral("READ?\n")};
    return queries;
}

bool currentRead(const QStringList& answers, float& microamperes)
{
    if (answers.size() < 2)
        return false;
    // A range named with "B" is read in microamperes already; any other in milliamperes.
    const float factor = answers.at(0).contains(QLatin1Char('B')) ? 1.0f : 1000.0f;
    float value = 0;
    if (!number(answers.at(1), value))
        return false;
    microamperes = value * factor;
    return true;
}

} // namespace

bool peakFrequency(float& hz)
{
    return marker("X", hz);
}

bool peakPower(float& dbm)
{
    return marker("Y", dbm);
}

int peakFrequencyAndPower(float& hz, float& dbm)
{
    QStringList answers;
    N9020A::instance()->queryNumbers(markerQueries(), answers, kQueryTimeoutMs);
    return markersRead(answers, hz, dbm);
}

FollowOnPtr prepareFrequencyAndPower(const FollowOnPtr& next)
{
    // The plain reading in turn logs why the analyzer cannot be asked.
    if (N9020A::instance()->isBusy())
        return nullptr;
    return N9020A::instance()->prepareNumbers(markerQueries(), kQueryTimeoutMs, next);
}

int awaitFrequencyAndPower(FollowOn& reads, float& hz, float& dbm)
{
    QStringList answers;
    N9020A::instance()->awaitNumbers(reads, answers);
    return markersRead(answers, hz, dbm);
}

void stopMarkerReads()
{
    N9020A::instance()->stopNumbers();
}

bool current(float& microamperes)
{
    QStringList answers;
    return Ammeter::instance()->writeReadEach(currentQueries(), answers, kQueryTimeoutMs) &&
           currentRead(answers, microamperes);
}

FollowOnPtr prepareCurrent()
{
    // The plain reading in turn logs why the meter cannot be asked.
    Ammeter* meter = Ammeter::instance();
    if (!meter->isConnected() || meter->isBusy())
        return nullptr;
    return meter->prepareReadEach(currentQueries(), kQueryTimeoutMs);
}

bool awaitCurrent(FollowOn& reads, float& microamperes)
{
    QStringList answers;
    return Ammeter::instance()->awaitReadEach(reads, answers) && currentRead(answers, microamperes);
}

float scaled(float value, int unitIndex)
{
    for (int i = 0; i < unitIndex; ++i)
        value = float(value / 1000.0);
    return value;
}

} // namespace BenchReadings
