#pragma once

#include <QtGlobal>

// Reflected CRC-16, polynomial 0x8408, no final XOR. Callers start at 0xFFFF (CRC-16/MCRF4XX).
// A running value may be passed as the start of the next call to continue over more data.
int crc16(const char* data, int length, quint16 start);

// Euclid with remainders; the remainder takes the dividend's sign, as C++ '%' does.
int gcd(int a, int b);

// Bit i of the result is bit 7 - i of x; higher input bits are ignored.
uint reverseBits8(uint x);

// reverseBits8 applied to each of the four bytes, each byte kept in its place.
quint32 reverseBitsPerByte(quint32 x);
