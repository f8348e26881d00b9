#pragma once

#include "httppacket.h"

#include <QByteArray>

// Request bodies and reply bodies of the update server. Stateless.
class JsonCodec
{
public:
    // The indented JSON text of the packet; always true.
    bool packetToJson(QByteArray& json, const HttpPacket& packet) const;
    // Lenient: false only for an empty body or one that is not JSON; every other shape is read with
    // empty texts and zeros where members are missing or of another type.
    bool packetFromJson(HttpPacket& packet, const QByteArray& json) const;
};
