#pragma once

#include <QString>

class QObject;

// Numbers in instrument answers, read the same way for every instrument: one decimal number in
// C-locale syntax (an optional sign, digits with an optional decimal point, an optional exponent:
// "12", "-12.5", "+1.0E-3", "4.3392E+08"), white space around it ignored. Anything else is no
// reading: an empty answer, words ("NAN", "OL"), numbers with units ("-12.5 dBm"), several values,
// and the codes instruments send instead of a value (9.91E37 not a number, 9.9E37 and -9.9E37
// infinity, or anything larger).
class ScpiNumber
{
public:
    // The value is set only when the answer reads as a number.
    static bool parse(const QString& answer, double* value);
    // Also false when the number does not fit a float.
    static bool parseFloat(const QString& answer, float* value);
    // The number rounded to the nearest integer; false when that does not fit an int.
    static bool parseInt(const QString& answer, int* value);

    // A measurement: the answer's number times scale. NaN when the answer is no number or the
    // product does not fit a float, logged as a failure of the instrument's function at the
    // caller's line, as its other log lines are.
    static float reading(const QString& answer, const QObject* instrument, const char* function, int line,
                         float scale = 1.0f);
};
