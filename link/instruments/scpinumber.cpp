/*
 * Reads instrument answers as numbers in one strict format. The text is trimmed, checked character
 * by character against a decimal grammar, then converted by the C library in the C locale, and
 * values of magnitude 9.9e37 or more are refused. parseFloat and parseInt narrow the result of
 * parse. reading turns a failed reading into NaN and a log line.
 */
#include "scpinumber.h"

#include "logfile.h"

#include <QObject>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace {

// Instruments answer 9.91E37 for "not a number" and +/-9.9E37 for infinity.
constexpr double kMissingValueCode = 9.9e37;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The whole text is [sign] digits [. digits] [(E|e) [sign] digits], with at least one mantissa digit.
bool isDecimalNumber(const QString& text)
{
    // Traces: "-.5E3" has a sign, no integer digits, a point and one digit (mantissaDigits 1),
    // then an exponent with digit "3", so i reaches n and it passes. "." fails with mantissaDigits
    // 0, and "1.E" fails with no exponent digits.
    const int n = text.size();
    int i = 0;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int mantissaDigits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        int exponentDigits = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

} // namespace

bool ScpiNumber::parse(const QString& answer, double* value)
{
    const QString text = answer.trimmed();
    if (!isDecimalNumber(text))
        return false;
    // The C library in the C locale, whatever the process's locale: a value too small for a double
    // reads as 0 (or the nearest tiny value), where QLocale would refuse it.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // cLocale is static, so a failed newlocale makes this and every later call refuse the answer
    // rather than read it in the process locale.
    if (!cLocale)
        return false;
    const QByteArray latin = text.toLatin1();
    char* end = nullptr;
    const double number = strtod_l(latin.constData(), &end, cLocale);
    // The grammar admits "1E400", which strtod reads as infinity, so isfinite refuses it. The
    // magnitude check refuses the codes: "9.91E37" gives 9.91e37 >= 9.9e37 and "-9.9E37" gives
    // 9.9e37, so both fail.
    if (end != latin.constData() + latin.size() || !std::isfinite(number) || std::fabs(number) >= kMissingValueCode)
        return false;
    *value = number;
    return true;
}

bool ScpiNumber::parseFloat(const QString& answer, float* value)
{
    double number = 0;
    if (!parse(answer, &number) || std::fabs(number) > double(std::numeric_limits<float>::max()))
        return false;
    *value = float(number);
    return true;
}

bool ScpiNumber::parseInt(const QString& answer, int* value)
{
    double number = 0;
    if (!parse(answer, &number))
        return false;
    // std::round rounds halves away from zero: "2.5" gives 3 and "-2.5" gives -3. The range check
    // is made after rounding, so "2147483647.4" fits, while "2147483647.5" rounds to 2147483648
    // and fails.
    const double rounded = std::round(number);
    if (rounded < double(std::numeric_limits<int>::min()) || rounded > double(std::numeric_limits<int>::max()))
        return false;
    *value = int(rounded);
    return true;
}

float ScpiNumber::reading(const QString& answer, const QObject* instrument, const char* function, int line,
                          float scale)
{
    float value = 0;
    // The product is checked as well, since scale can push a valid float out of range: 3e38 with
    // scale 10 is infinite, so it is logged and NaN is returned.
    if (parseFloat(answer, &value) && std::isfinite(value * scale))
        return value * scale;
    // The instrument must not be null, because its class name is read through metaObject for the
    // log line.
    logFailure(line, QString::fromLatin1(instrument->metaObject()->className()),
               QString::fromLatin1(function), QObject::tr("Answer is not a number[%1]").arg(answer));
    return std::numeric_limits<float>::quiet_NaN();
}
