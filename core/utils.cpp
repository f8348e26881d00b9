#include "utils.h"

int crc16(const char* data, int length, quint16 start)
{
    quint16 crc = start;
    for (int i = 0; i < length; ++i) {
        // Unsigned byte value: a signed char would sign-extend and corrupt every byte >= 0x80.
        quint8 b = static_cast<quint8>(data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            if ((crc ^ b) & 0x01)
                crc = static_cast<quint16>((crc >> 1) ^ 0x8408);
            else
                crc = static_cast<quint16>(crc >> 1);
            b >>= 1;
        }
    }
    return crc;
}

int gcd(int a, int b)
{
    while (b != 0) {
        // x % -1 is 0 for every x, but INT_MIN % -1 overflows and traps, so it is not computed.
        const int r = (b == -1) ? 0 : a % b;
        a = b;
        b = r;
    }
    return a;
}

uint reverseBits8(uint x)
{
    uint result = 0;
    for (int i = 0; i < 8; ++i) {
        if (x & (1u << (7 - i)))
            result |= 1u << i;
    }
    return result;
}

quint32 reverseBitsPerByte(quint32 x)
{
    quint32 result = 0;
    for (int byte = 0; byte < 4; ++byte)
        result |= static_cast<quint32>(reverseBits8((x >> (8 * byte)) & 0xFF)) << (8 * byte);
    return result;
}
