// Time from a Set click on the page host to the host enabled again, against the simulated board
// pacing requests and answers at 115200 baud (8N1: ten bits per byte), for the fixture chip's
// image (5 registers) and a 256-register image (two request frames). Printed as the ratio of the
// measured time to the time the bytes need on the wire.

#include "appfolder.h"
#include "boardsimulator.h"
#include "dbmanager.h"
#include "pagehost.h"
#include "serialmanager.h"
#include "sqlscript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// 115200 baud at ten bits a byte is 11520 bytes a second, so one byte takes 86805.6 ns, rounded to
// 86806.
constexpr int kByteTimeNs = 86806; // 1e9 / (115200 / 10)
// Chip id 100 comes from the page host fixture script. The label in BM_SetClick treats every other
// id as the large image.
constexpr int kFixtureChip = 100;
// The chip that largeChipRows inserts.
constexpr int kLargeChip = 110;

// Reads the whole file in binary. A file that cannot be opened yields an empty string, so that
// script adds nothing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One group with one item, one Default row, and 256 register rows at addresses 0 to 255, with
// value (addr * 7) % 256 (address 37 gets 259 % 256 = 3). BEGIN and COMMIT make it one
// transaction.
std::string largeChipRows()
{
    std::ostringstream sql;
    sql << "BEGIN;\n";
    sql << "INSERT INTO chipsTable VALUES (" << kLargeChip
        << ", 1, 'ZX110', 'Bench', '', '', '', '', 31, '', 0, '', 1);\n";
    sql << "INSERT INTO groupTable VALUES (" << kLargeChip << ", 1, 1, 'Main', '', '', 1, 0);\n";
    sql << "INSERT INTO itemsTable VALUES (" << kLargeChip
        << ", 1, 257, 0, 0, 0, 1, 'Level', '0', '10', '5', '', '', 1);\n";
    sql << "INSERT INTO paramTable VALUES (" << kLargeChip << ", 0, 0, 1, 0, 'Default');\n";
    for (int addr = 0; addr < 256; ++addr)
        sql << "INSERT INTO paramTable VALUES (" << kLargeChip << ", 1, 0, " << addr << ", "
            << (addr * 7) % 256 << ", '');\n";
    sql << "COMMIT;\n";
    return sql.str();
}

// Builds a fresh database from the schema, base data, page host fixture and large chip, then
// starts the board simulator. ok is false if any step fails, and the board is not created when the
// scripts fail.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<BoardSimulator> board;
    bool ok = false;

    Fixture()
    {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        setAppFolder(dir.path());
        std::string error;
        ok = runSqlScripts(
            (dir.path() + QStringLiteral("/data/zavix.db")).toStdString(),
            {readFile(ZAVIX_SOURCE_DIR "/data/schema.sql"), readFile(ZAVIX_SOURCE_DIR "/data/base.sql"),
             readFile(ZAVIX_SOURCE_DIR "/tests/support/fixtures/pagehost.sql"), largeChipRows()},
            error);
        if (!ok)
            return;
        board = std::make_unique<BoardSimulator>(dir.path() + QStringLiteral("/board"));
        ok = board->isValid();
        // Points the serial code at the simulator's link path through the environment.
        qputenv("ZAVIX_SERIAL_PORTS", board->linkPath().toLocal8Bit());
    }
};

// Set by main only after the Fixture reports ok. wireBytes and BM_SetClick dereference it without
// a check.
Fixture* fixture = nullptr;

// With no matching row, value(0) returns a default-constructed S_ChipsTable.
S_ChipsTable chipRow(int cid)
{
    QVector<S_ChipsTable> chips;
    DbManager db;
    db.findChipsTable(chips, cid, QString());
    return chips.value(0);
}

// Bytes of the requests received since `from` and of their answers (one data-less item each).
qint64 wireBytes(int from)
{
    // Each request counts its raw bytes plus an answer of 7 bytes and 5 per item. For example, 20
    // raw bytes with 3 items count 20 + 7 + 15 = 42.
    const QVector<SimFrame> frames = fixture->board->frames();
    qint64 bytes = 0;
    for (int i = from; i < frames.size(); ++i)
        bytes += frames.at(i).raw.size() + 7 + 5 * frames.at(i).items.size();
    return bytes;
}

void BM_SetClick(benchmark::State& state)
{
    const int cid = int(state.range(0));
    PageHost host(chipRow(cid));
    SerialManager* link = SerialManager::instance();
    QObject::connect(link, &SerialManager::connectChanged, &host,
                     qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    // The host dropped the link as it was built; connect again once the worker has done so.
    fixture->board->setByteTime(0);
    if (!QTest::qWaitFor([link]() { return !link->isConnected(); }, 3000) ||
        !link->manualConnect(fixture->board->linkPath())) {
        state.SkipWithError("no board link");
        return;
    }
    fixture->board->setByteTime(kByteTimeNs);
    QPushButton* set = nullptr;
    // If several buttons read Set, the last one found wins.
    for (QPushButton* button : host.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Set"))
            set = button;
    }
    // The button may stay disabled until the host has seen the connect, so wait up to 3 s.
    if (!set || !QTest::qWaitFor([set]() { return set->isEnabled(); }, 3000)) {
        state.SkipWithError("Set never enabled");
        return;
    }

    QElapsedTimer clock;
    qint64 finishedNs = 0;
    bool ok = false;
    // finishedNs and ok are read right after click(), so the finish signal must arrive before
    // click() returns. Otherwise ok stays false and the run is skipped.
    QObject::connect(&host, &PageHost::setBtnClickedFinished, &host, [&](int, bool result) {
        finishedNs = clock.nsecsElapsed();
        ok = result;
    });

    double measuredNs = 0;
    double wireNs = 0;
    int frames = 0;
    for (auto _ : state) {
        const int before = fixture->board->frameCount();
        clock.start();
        set->click();
        if (!ok) {
            state.SkipWithError("Set failed");
            return;
        }
        state.SetIterationTime(double(finishedNs) / 1e9);
        measuredNs += double(finishedNs);
        wireNs += double(wireBytes(before)) * kByteTimeNs;
        // Overwritten each iteration, so the counter shows the frame count of the last click.
        frames = fixture->board->frameCount() - before;
    }
    state.counters["frames"] = frames;
    state.counters["wire_ms"] = wireNs / 1e6 / double(state.iterations());
    // A ratio of 1.2 means the click took 20 % longer than its bytes need on the wire.
    state.counters["ratio"] = measuredNs / wireNs;
    state.SetLabel(cid == kFixtureChip ? "fixture chip image" : "256-register image");
}

// Each chip runs 20 clicks per repetition over 5 repetitions, and only the aggregates are
// reported.
BENCHMARK(BM_SetClick)
    ->Arg(kFixtureChip)
    ->Arg(kLargeChip)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen rendering lets the benchmark run without a display unless a platform is already
    // chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture own;
    if (!own.ok)
        return 1;
    fixture = &own;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Stops the serial worker, waiting up to 3000 ms, before the application object is destroyed.
    SerialManager::instance()->shutdown(3000);
    return 0;
}
