#pragma once

#include <QByteArray>
#include <QMetaType>

// One item of a Tavi message.
//
// `len` has two meanings. In an item built by TaviItemList it is the wire length (data + 5).
// In an item that TaviPacket::decodeFrame produced it is the data count the board *claimed*
// (wire length - 5), which may exceed data.size() when the claimed data did not fit the frame.
// Never use a decoded `len` as a data size; the encoder ignores `len` and writes data.size() + 5.
struct TaviItem
{
    int len = 0;
    int oid = 0;
    int reply = 0;
    QByteArray data;

    // The first `len` positions read big-endian; positions past the data still shift but add 0,
    // and only the low 32 bits survive. Meant for decoded items.
    uint value() const;
};

Q_DECLARE_METATYPE(TaviItem)
