// Feeds arbitrary bytes to the update server's reply reader, then writes the packet back out.
#include "httppacket.h"
#include "jsoncodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    HttpPacket packet;
    JsonCodec codec;
    if (!codec.packetFromJson(packet, body))
        return 0;
    packet.findValue(QStringLiteral("1004"), 0);
    packet.findValue(QStringLiteral("1006"), 0);
    QByteArray json;
    codec.packetToJson(json, packet);
    HttpPacket again;
    if (!codec.packetFromJson(again, json))
        __builtin_trap(); // our own output must always read back
    return 0;
}
