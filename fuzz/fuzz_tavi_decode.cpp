// Feeds arbitrary bytes to the Tavi frame decoder, as the serial link and the frame analyzer do,
// and checks what a sound frame must give: its items re-encode into the very same frame.
#include "tavipacket.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char*>(data), static_cast<int>(size));
    TaviPacket packet;
    if (!packet.decodeFrame(frame))
        return 0;

    const TaviItemList items = packet.items();
    for (int i = 0; i < items.size(); ++i)
        (void)items.at(i).value();
    (void)packet.resultText();

    // Items whose claimed length did not fit were taken without data, so only frames with all
    // claims honoured round-trip byte for byte; those must stay below the frame soft limit too.
    bool exact = frame.size() <= TaviPacket::kFrameSoftLimit;
    for (int i = 0; i < items.size(); ++i)
        exact = exact && items.at(i).len == items.at(i).data.size();
    if (exact && !items.isEmpty()) {
        TaviPacket again;
        again.setCmd(packet.cmd());
        again.setItems(items);
        QByteArray out;
        if (!again.encodeFrame(out) || out != frame)
            std::abort();
    }
    return 0;
}
