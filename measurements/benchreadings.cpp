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

} // namespace

bool peakFrequency(float& hz)
{
    return marker("X", hz);
}

bool peakPower(float& dbm)
{
    return marker("Y", dbm);
}

int peakFrequencyAndPower(float& hz, float& dbm, const StopToken& stop)
{
    QStringList answers;
    N9020A::instance()->queryNumbers({markerQuery("X"), markerQuery("Y")}, answers, kQueryTimeoutMs, stop);
    if (answers.isEmpty() || !number(answers.at(0), hz))
        return 0;
    return answers.size() > 1 && number(answers.at(1), dbm) ? 2 : 1;
}

bool current(float& microamperes, const StopToken& stop)
{
    // Range and reading in one hand-over to the meter's thread; a failed range query sends no READ?.
    QStringList answers;
    if (!Ammeter::instance()->writeReadEach(
            {QStringLiteral("FUNCtion:RANGe:VALue?\n"), QStringLiteral("READ?\n")}, answers, kQueryTimeoutMs,
            stop))
        return false;
    // A range named with "B" is read in microamperes already; any other in milliamperes.
    const float factor = answers.at(0).contains(QLatin1Char('B')) ? 1.0f : 1000.0f;
    float value = 0;
    if (!number(answers.at(1), value))
        return false;
    microamperes = value * factor;
    return true;
}

float scaled(float value, int unitIndex)
{
    for (int i = 0; i < unitIndex; ++i)
        value = float(value / 1000.0);
    return value;
}

} // namespace BenchReadings
