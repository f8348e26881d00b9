// The burner dialog's readers of user-chosen files: register headers and custom address lists.
#include "burnerdialog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const BurnerDialog::ConfigFile config = BurnerDialog::parseConfigFile(text);
    BurnerDialog::registerCrc(config.regs);
    BurnerDialog::parseCustomAddrFile(text);
    return 0;
}
