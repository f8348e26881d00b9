// Feeds arbitrary text to the VISA resource-name parser and the search-expression matcher: the
// names come from the database, which data updates replace.
#include "visaexpression.h"
#include "visaresourcename.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), int(size));
    const VisaResourceName name = VisaResourceName::parse(text);
    (void)name.serialNumber();
    // The first line is an expression, the rest a name to match against it.
    const int lf = text.indexOf(QLatin1Char('\n'));
    if (lf >= 0) {
        const VisaExpression expression(text.left(lf));
        (void)expression.matches(text.mid(lf + 1));
    }
    return 0;
}
