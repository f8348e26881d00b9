// The default parameter dialog's reader of user-chosen register headers.
#include "defaultparamdialog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const QMap<quint8, quint8> pairs = DefaultParamDialog::readHeaderPairs(text);
    // Whatever was read must export as a header that reads back to the same pairs.
    if (DefaultParamDialog::readHeaderPairs(DefaultParamDialog::shortHeaderText(pairs).toLatin1()) != pairs)
        __builtin_trap();
    return 0;
}
