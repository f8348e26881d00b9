/*
 * Maps key byte Eids to registers and lists every Eid an encoder model converts. Both functions
 * count the key bytes from Eid 0x3410: 15 for the long key, 3 for the short.
 */
#include "encodermodel.h"

namespace {
constexpr int kFirstKeyByte = 0x3410;
}

std::optional<quint8> EncoderModel::keyByteRegister(int eid) const
{
    // Example: Eid 0x3412 gives k 2, which is register 50 for the long key and 54 for the short
    // one.
    const int k = eid - kFirstKeyByte;
    if (key == Key::Long) {
        if (k >= 0 && k < 15)
            return static_cast<quint8>(48 + k);
        return std::nullopt;
    }
    switch (k) {
    case 0:
        return quint8(48);
    case 1:
        return quint8(50);
    case 2:
        return quint8(54);
    default:
        return std::nullopt;
    }
}

QSet<int> EncoderModel::frameEids(Key key)
{
    QSet<int> eids = {0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x3007, 0x3008, 0x3009, 0x300A, 0x300B,
                      0x300C, 0x300D, 0x300E, 0x3101, 0x3102, 0x3103, 0x3104, 0x3201, 0x3202, 0x3203,
                      0x3204, 0x3301, 0x3302, 0x3401, 0x3402, 0x3404, 0x3405, 0x3406, 0x3501, 0x3502,
                      0x3503, 0x3601, 0x3602, 0x3603, 0x3604};
    // This count matches keyByteRegister, so every key byte Eid in the set has a register.
    const int keyBytes = key == Key::Long ? 15 : 3;
    for (int k = 0; k < keyBytes; ++k)
        eids.insert(kFirstKeyByte + k);
    return eids;
}
