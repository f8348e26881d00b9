/*
 * Steps a voltage by rounding each sum to six significant digits, and counts a sweep's points by
 * walking the same steps the test takes.
 */
#include "voltagesweep.h"

#include <QString>

namespace VoltageSweep {

float next(float volts, float step)
{
    const float sum = volts + step;
    return QString::number(double(sum), 'g', 6).toFloat();
}

bool count(float min, float step, float max, quint64& points)
{
    points = 0;
    if (!(step > 0.0f))
        return false;
    if (min > max)
        return true;
    float volts = min;
    for (;;) {
        ++points;
        const float following = next(volts, step);
        if (following > max)
            return true;
        // If rounding swallows the step, the voltage would never change and the loop would never
        // end.
        if (!(following > volts))
            return false;
        volts = following;
    }
}

} // namespace VoltageSweep
