// Feeds arbitrary bytes to the answer-frame search as the serial link runs it: the stream arrives in
// pieces (sizes taken from the first bytes of the input), passed-over bytes are trimmed between
// reads, and the frame found goes to the decoder. The frame must not depend on how the bytes were
// split, must have a sound outline, and every start byte before it must have been a false start.
// Only a frame of a protocol command whose length holds its CRC and whole items is taken.
#include "taviframesearch.h"
#include "tavipacket.h"

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray searchInPieces(const QByteArray& stream, const QByteArray& pieces, int* passes)
{
    QByteArray buffer;
    int start = 0;
    int at = 0;
    for (int n = 0; at < stream.size(); ++n) {
        const int piece = pieces.isEmpty() ? stream.size() : 1 + quint8(pieces.at(n % pieces.size())) % 64;
        buffer.append(stream.mid(at, piece));
        at += piece;
        QByteArray frame;
        if (TaviFrameSearch::find(buffer, start, frame, [passes] { return ++*passes < 0; }))
            return frame;
        buffer.remove(0, start);
        start = 0;
    }
    return QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000)
        return 0;
    const int pieceCount = data[0] % 5;
    if (size < size_t(1 + pieceCount))
        return 0;
    const QByteArray pieces(reinterpret_cast<const char*>(data) + 1, pieceCount);
    const QByteArray stream(reinterpret_cast<const char*>(data) + 1 + pieceCount, int(size) - 1 - pieceCount);

    int passes = 0;
    const QByteArray frame = searchInPieces(stream, pieces, &passes);
    if (passes > stream.size())
        std::abort(); // every pass moves past one byte

    int wholeStart = 0;
    QByteArray whole;
    const bool found = TaviFrameSearch::find(stream, wholeStart, whole);
    if (found != !frame.isEmpty() || whole != frame)
        std::abort();
    if (!found)
        return 0;

    if (stream.mid(wholeStart, frame.size()) != frame || frame.size() < 7 || quint8(frame.at(0)) != 0xBB ||
        quint8(frame.at(frame.size() - 1)) != 0x55 ||
        frame.size() != ((quint8(frame.at(2)) << 8) | quint8(frame.at(3))) + 5 || quint8(frame.at(1)) < 1 ||
        quint8(frame.at(1)) > 3)
        std::abort();
    for (int i = 0; i < wholeStart; ++i) {
        if (quint8(stream.at(i)) != 0xBB)
            continue;
        // A start byte before the frame: its header cannot be a board frame's (no command 1 to 3, or
        // a length without room for the CRC and whole items), or its outline was complete and closed
        // on another byte.
        if (i + 6 > stream.size())
            std::abort();
        const int command = quint8(stream.at(i + 1));
        const int length = (quint8(stream.at(i + 2)) << 8) | quint8(stream.at(i + 3));
        if ((command < 1 || command > 3) || (length != 2 && length < 7))
            continue;
        if (i + length + 5 > stream.size() || quint8(stream.at(i + length + 4)) == 0x55)
            std::abort();
    }
    TaviPacket packet;
    if (packet.decodeFrame(frame))
        (void)packet.resultText();
    return 0;
}
