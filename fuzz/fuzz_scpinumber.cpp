// Feeds arbitrary bytes to the reader of numeric instrument answers (as UTF-8, as the drivers decode
// them) and holds it to an independent reading: a number is a text of digits, signs, points and
// exponent letters that the C library's strtod reads whole, to a finite value below the codes.
#include "scpinumber.h"

#include <QString>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    double value = 7;
    const bool parsed = ScpiNumber::parse(answer, &value);

    const std::string text = answer.trimmed().toStdString();
    bool expected = !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
    double reference = 0;
    if (expected) {
        std::setlocale(LC_NUMERIC, "C");
        char* end = nullptr;
        reference = std::strtod(text.c_str(), &end);
        // 9.91E37 and +/-9.9E37 are the instruments' codes for a missing value.
        expected = end == text.c_str() + text.size() && std::isfinite(reference) && std::fabs(reference) < 9.9e37;
    }
    if (parsed != expected)
        std::abort();
    if (!parsed) {
        float f = 7;
        int i = 7;
        if (value != 7 || ScpiNumber::parseFloat(answer, &f) || ScpiNumber::parseInt(answer, &i) || f != 7 || i != 7)
            std::abort();
        return 0;
    }
    if (value != reference)
        std::abort();
    float f = 0;
    if (ScpiNumber::parseFloat(answer, &f) && (!std::isfinite(f) || f != float(value)))
        std::abort();
    int i = 0;
    if (ScpiNumber::parseInt(answer, &i) && std::fabs(double(i) - value) > 0.5)
        std::abort();
    return 0;
}
