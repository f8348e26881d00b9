// Export of a result table through ExcelThread and reading it back with ExcelEngine::readAll,
// against openpyxl doing the same in the same run. Prints times, the ratio and the peak memory.
#include "excelengine.h"
#include "excelthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The same two counts are passed to the openpyxl script, so both sides write a table of the same
// shape.
constexpr int kRows = 10000;
constexpr int kColumns = 8;

// Points at the QTemporaryDir on main's stack and is set before any benchmark runs, so ourFile
// works only while main is running.
QTemporaryDir* workDir = nullptr;
// The best run of each: the machine may be busy with other work, and the peer is judged the same way.
double writeSeconds = 1e9;
// Starting high makes the first measured run always replace the value through std::min.
double readSeconds = 1e9;

QString ourFile()
{
    return workDir->filePath(QStringLiteral("ours.xlsx"));
}

// Each cell holds its own position; for example, row 2 and column 5 give "r2c5". The table is
// built once, outside the timed loop.
QList<QStringList> makeTable()
{
    QList<QStringList> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        QStringList row;
        for (int c = 0; c < kColumns; ++c)
            row << QStringLiteral("r%1c%2").arg(r).arg(c);
        rows << row;
    }
    return rows;
}

void BM_ExportThread(benchmark::State& state)
{
    const QList<QStringList> rows = makeTable();
    // The timed span covers making, starting and waiting for the thread, so thread start-up is
    // part of the write time. Each run overwrites ours.xlsx.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ExcelThread thread;
        thread.setFileName(ourFile());
        thread.setSheetName(QStringLiteral("Sheet1"));
        thread.setRows(rows);
        thread.start(QThread::InheritPriority);
        // wait blocks until the thread's run has returned, so the file is complete when the time
        // is taken.
        thread.wait();
        writeSeconds = std::min(writeSeconds, timer.nsecsElapsed() / 1e9);
    }
}

// Reads the file that BM_ExportThread wrote. It is registered second, so with no filter it runs
// after the export.
void BM_ReadAll(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ExcelEngine engine;
        engine.open(ourFile(), false);
        const QList<QList<QVariant>> rows = engine.readAll();
        engine.close();
        readSeconds = std::min(readSeconds, timer.nsecsElapsed() / 1e9);
        // A wrong row count marks the benchmark as failed, but the time is already counted in
        // readSeconds.
        if (rows.size() != kRows)
            state.SkipWithError("read back the wrong number of rows");
        // Keeps the result alive so the read cannot be optimised away.
        benchmark::DoNotOptimize(rows);
    }
}

// A fixed five iterations each, so writeSeconds and readSeconds are the best of five.
BENCHMARK(BM_ExportThread)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It covers the whole
    // process, including both benchmarks.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double ourWrite = writeSeconds;
    const double ourRead = readSeconds;
    std::printf("\n%d rows x %d texts, best of each: ours write %.3f s, read %.3f s; file %lld bytes; peak memory %.1f MB\n",
                kRows, kColumns, ourWrite, ourRead, QFileInfo(ourFile()).size(), usage.ru_maxrss / 1024.0);

    QProcess peer;
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // The script gets a mode, its own output file in the same temporary directory, and the row and
    // column counts.
    peer.start(python, {QStringLiteral(ZAVIX_SOURCE_DIR "/tests/support/xlsx_oracle.py"), QStringLiteral("rows"),
                        dir.filePath(QStringLiteral("peer.xlsx")), QString::number(kRows),
                        QString::number(kColumns)});
    // Waits up to 600000 ms, which is ten minutes. If the peer fails, the program still returns 0,
    // so the figures above still stand.
    if (!peer.waitForFinished(600000) || peer.exitCode() != 0) {
        std::printf("openpyxl peer did not run: %s\n", peer.readAllStandardError().constData());
        return 0;
    }
    // Expects a JSON object with "write" and "read" in seconds. A missing key or bad output reads
    // as 0.
    const QJsonObject figures = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
    const double peerWrite = figures.value(QStringLiteral("write")).toDouble();
    const double peerRead = figures.value(QStringLiteral("read")).toDouble();
    std::printf("openpyxl write %.3f s, read %.3f s\n", peerWrite, peerRead);
    // Guards the divisions. The ratios are above 1 when openpyxl is slower.
    if (ourWrite > 0 && ourRead > 0)
        std::printf("ratio (openpyxl / ours): write %.1fx, read %.1fx\n", peerWrite / ourWrite, peerRead / ourRead);
    return 0;
}
