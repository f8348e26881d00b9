// The board link's costs next to the wire it drives:
//  (a) encoding a 256-register Set into frames and decoding them again (pure codec work);
//  (b) a 256-register Set round trip through the real SerialManager against the simulated board,
//      which paces requests and answers at 115200 baud (86.8 us per byte). The figure of merit is
//      the ratio of the measured round trip to the pure wire time of all request and answer frames.

#include "appfolder.h"
#include "boardsimulator.h"
#include "serialmanager.h"
#include "taviprotocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr double kByteTimeUs = 86.806; // 10 bits per byte at 115200 baud

bool linkCreated = false;

// What a chip page sends on Set: chip id, operation, Set bit, File CRC, then one item per register.
TaviPacket setPacket()
{
    QMap<quint8, quint8> registers;
    for (int a = 0; a < 256; ++a)
        registers.insert(static_cast<quint8>(a), static_cast<quint8>((a * 37) & 0xFF));
    return TaviProtocol::setRequest(5, 0xBEEF, registers);
}

// Bytes on the wire for the request frames and the board's answers (one item of 5 bytes per
// request item, no data, in a frame of 7 bytes of framing).
int wireBytes(const TaviPacket& request)
{
    TaviPacket copy = request;
    int bytes = 0;
    while (!copy.items().isEmpty()) {
        const int before = copy.items().size();
        QByteArray frame;
        copy.encodeFrame(frame);
        const int items = before - copy.items().size();
        bytes += frame.size() + 7 + 5 * items;
    }
    return bytes;
}

void BM_EncodeDecodeSet256(benchmark::State& state)
{
    const TaviPacket request = setPacket();
    for (auto _ : state) {
        TaviPacket work = request;
        TaviPacket decoded;
        while (!work.items().isEmpty()) {
            QByteArray frame;
            work.encodeFrame(frame);
            decoded.decodeFrame(frame);
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["wire_ms"] = wireBytes(request) * kByteTimeUs / 1000.0;
}
BENCHMARK(BM_EncodeDecodeSet256)->Unit(benchmark::kMicrosecond);

void BM_Set256RoundTrip(benchmark::State& state)
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        setAppFolder(dir.path());
        return QDir(dir.path()).mkpath(QStringLiteral("data"));
    }();
    if (!ready) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const QString port = dir.filePath(QStringLiteral("zxbench-%1").arg(QCoreApplication::applicationPid()));
    BoardSimulator board(port);
    board.setByteTime(static_cast<int>(kByteTimeUs * 1000));
    qputenv("ZAVIX_SERIAL_PORTS", port.toLocal8Bit());
    SerialManager* link = SerialManager::instance();
    linkCreated = true;
    if (!link->manualConnect(port)) {
        state.SkipWithError("the simulated board did not answer the handshake");
        return;
    }

    const TaviPacket request = setPacket();
    const double wireMs = wireBytes(request) * kByteTimeUs / 1000.0;
    double totalMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TaviPacket response;
        if (!link->writeReadTavi(request, response, 3, 3000)) {
            state.SkipWithError("round trip failed");
            break;
        }
        totalMs += clock.nsecsElapsed() / 1e6;
        ++rounds;
    }
    link->disconnectPort();
    if (rounds > 0) {
        state.counters["wire_ms"] = wireMs;
        state.counters["round_trip_ms"] = totalMs / rounds;
        state.counters["ratio"] = totalMs / rounds / wireMs;
    }
}
BENCHMARK(BM_Set256RoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (linkCreated)
        SerialManager::instance()->shutdown(5000);
    return 0;
}
