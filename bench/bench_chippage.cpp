// Cost of a chip page on a generated 200-item chip: reading its rows, building every group box with
// its items and the link replays, and one item change through the change pipeline (tab links, item
// links, a linked target, the hook) followed by the default-preset merge of the one assembly that
// answers the settled change.
// Every shipped model page from the database the build lays out (run/data/zavix.db): opening it
// in the page host, one item change with its chain of coupled items and reassemblies, and on the
// largest design-A page the packet-format switches. The medians are printed beside their goals.

#include "appfolder.h"
#include "chipwidget.h"
#include "dbmanager.h"
#include "edititem.h"
#include "pagehost.h"
#include "sqlscript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCid = 90;
constexpr int kGroups = 20;
constexpr int kItemsPerGroup = 10;

// 16 page groups and 4 tabs of 10 items: option lists, hexadecimal formats and plain numbers;
// the first item of group 1 selects the tabs, the second retunes an item of every page group.
std::string chipRows()
{
    std::ostringstream sql;
    sql << "BEGIN;\n";
    sql << "INSERT INTO chipsTable VALUES (" << kCid
        << ", 1, 'ZX9200', 'Bench', '', '', '', '', 31, '', 0, '', 1);\n";
    sql << "INSERT INTO optionTable VALUES (61441, 16, '', '^(0x)?[0-9A-Fa-f]{0,4}$');\n";
    for (int c = 0; c < 4; ++c)
        sql << "INSERT INTO optionTable VALUES (1, " << c << ", 'Choice " << c << "', '');\n";
    for (int g = 1; g <= kGroups; ++g) {
        const bool tab = g > 16;
        sql << "INSERT INTO groupTable VALUES (" << kCid << ", " << g << ", " << (tab ? 3 : 1) << ", 'Group "
            << g << "', 'Tab', '', 1, 0);\n";
        for (int i = 0; i < kItemsPerGroup; ++i) {
            const int eid = g * 256 + i + 1;
            const int kind = i % 3;
            const int oid = kind == 0 ? 1 : (kind == 1 ? 61441 : 0);
            const char* min = kind == 0 ? "" : "0";
            const char* max = kind == 0 ? "" : (kind == 1 ? "FFFF" : "1000");
            sql << "INSERT INTO itemsTable VALUES (" << kCid << ", " << g << ", " << eid << ", " << oid
                << ", " << i / 2 << ", " << i % 2 << ", 1, 'Item " << eid << "', '" << min << "', '" << max
                << "', '" << (kind == 0 ? "0" : "10") << "', 'dB', '', 1);\n";
        }
    }
    for (int index = 0; index < 4; ++index)
        sql << "INSERT INTO tabLinkTable VALUES (" << kCid << ", 0, 257, " << index << ", " << 17 + index
            << ", '');\n";
    for (int index = 0; index < 4; ++index) {
        for (int g = 2; g <= 16; ++g)
            sql << "INSERT INTO itemsLinkTable VALUES (" << kCid << ", 0, 260, " << index << ", "
                << g * 256 + 3 << ", 0, 2, '', '0', '" << 100 * (index + 1) << "', '', '', '');\n";
    }
    sql << "INSERT INTO paramTable VALUES (" << kCid << ", 0, 0, 2, 0, 'Default');\n";
    for (int addr = 0; addr < 64; ++addr)
        sql << "INSERT INTO paramTable VALUES (" << kCid << ", 2, 0, " << addr << ", " << addr * 3
            << ", '');\n";
    sql << "COMMIT;\n";
    return sql.str();
}

// The shipped database with the generated chip added.
struct Fixture
{
    QTemporaryDir dir;
    bool ok = false;
    Fixture()
    {
        const QString db = dir.path() + QStringLiteral("/data/zavix.db");
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        if (!QFile::copy(QStringLiteral(ZAVIX_RUN_DIR "/data/zavix.db"), db)) {
            std::fprintf(stderr, "no shipped database at %s\n", ZAVIX_RUN_DIR "/data/zavix.db");
            return;
        }
        QFile::setPermissions(db, QFile::permissions(db) | QFileDevice::WriteOwner);
        setAppFolder(dir.path());
        std::string error;
        ok = runSqlScripts(db.toStdString(), {chipRows()}, error);
        if (!ok)
            std::fprintf(stderr, "%s\n", error.c_str());
    }
};

S_ChipsTable benchChip(int cid = kCid)
{
    QVector<S_ChipsTable> chips;
    DbManager db;
    db.findChipsTable(chips, cid, QString());
    return chips.value(0);
}

void buildPage(ChipWidget* page, QWidget* holder)
{
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(page);
    QVector<int> gids;
    for (int g = 1; g <= kGroups; ++g) {
        layout->addWidget(g > 16 ? page->createTabGroupBox(g) : page->createGroupBox(g));
        if (g <= 17)
            gids.append(g);
    }
    page->createExtraWidgets();
    page->emitPacketIndexes();
    page->refreshItemLinks(gids);
}

void BM_PageBuild(benchmark::State& state)
{
    const S_ChipsTable chip = benchChip();
    for (auto _ : state) {
        auto holder = std::make_unique<QWidget>();
        auto* page = new ChipWidget(chip);
        buildPage(page, holder.get());
        benchmark::DoNotOptimize(page->editItems().size());
        // Tearing down and the events a real event loop would have handled are not part of a build.
        state.PauseTiming();
        holder.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_ItemChange(benchmark::State& state)
{
    QWidget holder;
    auto* page = new ChipWidget(benchChip());
    buildPage(page, &holder);
    QObject::connect(page, &ChipWidget::changeSettled, page, [page] {
        page->clearRegData();
        page->loadDefaultRegisters();
    });
    EditItem* source = page->getEditItem(260);
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % 4;
        source->setCurrentIndex(index);
        benchmark::DoNotOptimize(page->regData().regs.size());
        state.PauseTiming();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}

// ---- Every shipped model page, opened in the page host from the shipped database ----

// Figures the pages should stay under; printed beside the medians, never asserted.
constexpr double kOpenGoalMs = 50.0;
constexpr double kChangeGoalMs = 2.0;
constexpr double kSwitchGoalMs = 50.0;

constexpr int kPacketFormat = 0x1000;
constexpr int kPacketFormats = 5;
constexpr int kOpenRepetitions = 7;
constexpr int kChangeRepetitions = 15;
constexpr int kSwitchRepetitions = 7;

// The item change is the one with the longest chain of coupled items a user meets often: the data
// rate (on the transceivers the rate rule rewrites deviation and data filter), and on the encoders
// the SyncWord length (the Stop Bit field follows, both values are cut). The two values alternate;
// they are option indexes on option items and texts on line edits.
struct PageCase
{
    int cid;
    const char* family;
    int changeEid;
    const char* first;
    const char* second;
};

const PageCase kPages[] = {
    {2, "transmitter", 0x0103, "9.6", "38.4"},  // WZ410
    {3, "transmitter", 0x0103, "9.6", "38.4"},  // WZ430
    {8, "transmitter", 0x0103, "9.6", "38.4"},  // WZ451
    {6, "encoder", 0x3202, "16", "24"},         // WZ450
    {4, "encoder", 0x3202, "16", "24"},         // WZ452
    {7, "encoder", 0x3202, "16", "24"},         // WZ470
    {5, "encoder", 0x3202, "16", "24"},         // WZ471
    {11, "receiver", 0x0103, "9.6", "38.4"},    // WZ440
    {10, "receiver", 0x0103, "9.6", "38.4"},    // WZ460
    {13, "design A", 0x0103, "9.6", "38.4"},    // WZ420
    {12, "design A", 0x0103, "9.6", "38.4"},    // WZ421
    {1, "design A", 0x0103, "9.6", "38.4"},     // WZ500
    {9, "design A", 0x0103, "9.6", "38.4"},     // WZ800
    {14, "design B", 0x0103, "9.6", "38.4"},    // WZ510
    {15, "design B", 0x0103, "9.6", "38.4"},    // WZ810
};

using Clock = std::chrono::steady_clock;

// Times one step: the wall time is the figure, the process CPU time (std::clock) goes into the
// "cpu_ms" counter, which says more than the wall time while other jobs load the machine.
class StepTimer
{
public:
    explicit StepTimer(benchmark::State& state) : state(state) {}
    ~StepTimer()
    {
        state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    }
    void start()
    {
        wall = Clock::now();
        cpu = std::clock();
    }
    void stop()
    {
        const std::clock_t cpuEnd = std::clock();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wall).count());
        cpuMs += 1000.0 * double(cpuEnd - cpu) / CLOCKS_PER_SEC;
    }

private:
    benchmark::State& state;
    Clock::time_point wall;
    std::clock_t cpu = 0;
    double cpuMs = 0;
};

// What a running event loop would do between two user actions; never part of a figure.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString valueOf(const EditItem* item)
{
    return item->isOptionMode() ? QString::number(item->currentIndex()) : item->text();
}

void applyValue(EditItem* item, const QString& value)
{
    if (item->isOptionMode())
        item->setCurrentIndex(value.toInt());
    else
        item->setText(value);
}

// Item changes and format switches work on one open page, kept across the repetitions of a chip so
// that every repetition is one sample and not one more page open.
std::unique_ptr<PageHost> keptHost;

PageHost* openHost(const S_ChipsTable& chip)
{
    if (!keptHost || keptHost->chipInfo().cid != chip.cid) {
        keptHost.reset();
        settle();
        keptHost = std::make_unique<PageHost>(chip);
        settle();
    }
    return keptHost.get();
}

// Counts the host's reassemblies of one timed step: a change that never reaches the host measures
// nothing, and the count shows how long the chain of coupled items was.
class AssemblyCounter
{
public:
    explicit AssemblyCounter(PageHost* host)
        : connection(QObject::connect(host, &PageHost::editItemChanged, [this] { ++count; }))
    {
    }
    ~AssemblyCounter() { QObject::disconnect(connection); }
    int take()
    {
        const int taken = count;
        count = 0;
        return taken;
    }

private:
    int count = 0;
    QMetaObject::Connection connection;
};

// The page host's constructor: database reads, group boxes, diagram, link replays, first assembly.
void pageOpen(benchmark::State& state, const S_ChipsTable& chip)
{
    keptHost.reset();
    settle();
    StepTimer timer(state);
    for (auto _ : state) {
        timer.start();
        auto host = std::make_unique<PageHost>(chip);
        timer.stop();
        benchmark::DoNotOptimize(host->editItems().size());
        host.reset();
        settle();
    }
}

// One edit of the page's change item: links, hook, the coupled items, every reassembly.
void pageItemChange(benchmark::State& state, const S_ChipsTable& chip, const PageCase& page)
{
    PageHost* host = openHost(chip);
    EditItem* item = host->editItems().value(page.changeEid);
    if (!item) {
        state.SkipWithError("the page has no such change item");
        return;
    }
    const QString first = QString::fromLatin1(page.first);
    const QString second = QString::fromLatin1(page.second);
    AssemblyCounter assemblies(host);
    int counted = 0;
    StepTimer timer(state);
    for (auto _ : state) {
        const QString next = valueOf(item) == first ? second : first;
        timer.start();
        applyValue(item, next);
        timer.stop();
        const int stepAssemblies = assemblies.take();
        counted += stepAssemblies;
        settle();
        if (valueOf(item) != next || stepAssemblies == 0) {
            state.SkipWithError("the change did not reach the page host");
            return;
        }
    }
    state.counters["assemblies"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

// A packet-format switch of a design-A page: diagram rebuild, tab rebuild, replay of the shown tabs'
// items, reassemblies. Every sample switches from format 4 (format 1 for the switch to 4).
void packetFormatSwitch(benchmark::State& state, const S_ChipsTable& chip)
{
    const int target = static_cast<int>(state.range(0));
    const int from = target == 4 ? 1 : 4;
    PageHost* host = openHost(chip);
    EditItem* format = host->editItems().value(kPacketFormat);
    if (!format || format->count() < kPacketFormats) {
        state.SkipWithError("the page has no packet format item with five formats");
        return;
    }
    AssemblyCounter assemblies(host);
    int counted = 0;
    StepTimer timer(state);
    for (auto _ : state) {
        if (format->currentIndex() != from) {
            format->setCurrentIndex(from);
            settle();
            assemblies.take();
        }
        timer.start();
        format->setCurrentIndex(target);
        timer.stop();
        counted += assemblies.take();
        settle();
    }
    state.counters["assemblies"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

// The design-A page with the most items.
S_ChipsTable largestDesignA()
{
    S_ChipsTable largest;
    int most = -1;
    for (const PageCase& page : kPages) {
        if (std::strcmp(page.family, "design A") != 0)
            continue;
        QVector<S_ItemsTable> items;
        {
            DbManager db;
            db.findItemsTable(items, page.cid, -1, -1);
        }
        if (items.size() > most) {
            most = items.size();
            largest = benchChip(page.cid);
        }
    }
    return largest;
}

std::string openName(const std::string& chip)
{
    return "PageOpen/" + chip;
}

std::string changeName(const std::string& chip)
{
    return "PageItemChange/" + chip;
}

std::string switchName(const std::string& chip)
{
    return "PacketFormatSwitch/" + chip;
}

struct Registered
{
    std::vector<std::pair<PageCase, std::string>> pages;
    S_ChipsTable designA;
};

// Registers the table's benchmarks; the chips in table order.
Registered registerPages()
{
    Registered registered;
    for (const PageCase& page : kPages) {
        const S_ChipsTable chip = benchChip(page.cid);
        if (chip.cid != page.cid) {
            std::printf("chip id %d is missing from the shipped database\n", page.cid);
            continue;
        }
        const std::string name = chip.name.toStdString();
        registered.pages.emplace_back(page, name);
        benchmark::RegisterBenchmark(openName(name).c_str(), pageOpen, chip)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kOpenRepetitions)
            ->DisplayAggregatesOnly();
        benchmark::RegisterBenchmark(changeName(name).c_str(), pageItemChange, chip, page)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kChangeRepetitions)
            ->DisplayAggregatesOnly();
    }
    registered.designA = largestDesignA();
    if (registered.designA.cid != 0) {
        benchmark::RegisterBenchmark(switchName(registered.designA.name.toStdString()).c_str(),
                                     packetFormatSwitch, registered.designA)
            ->ArgName("to")
            ->DenseRange(0, kPacketFormats - 1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kSwitchRepetitions)
            ->DisplayAggregatesOnly();
    }
    return registered;
}

// The console output plus the medians, kept for the summary table.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median" || run.error_occurred)
                continue;
            Median& median = medians[key(run.run_name.function_name, run.run_name.args)];
            median.ms = run.GetAdjustedRealTime();
            const auto assemblies = run.counters.find("assemblies");
            if (assemblies != run.counters.end())
                median.assemblies = assemblies->second.value;
            const auto cpu = run.counters.find("cpu_ms");
            if (cpu != run.counters.end())
                median.cpuMs = cpu->second.value;
        }
    }

    struct Median
    {
        double ms = -1;
        double cpuMs = -1;
        double assemblies = -1;
    };

    Median median(const std::string& name, const std::string& args = std::string()) const
    {
        const auto found = medians.find(key(name, args));
        return found == medians.end() ? Median() : found->second;
    }

private:
    static std::string key(const std::string& name, const std::string& args) { return name + "|" + args; }
    std::map<std::string, Median> medians;
};

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().trimmed().toStdString();
}

void printFigure(const MedianReporter::Median& median, double goal)
{
    if (median.ms < 0)
        std::printf(" %9s %8s %6s", "-", "", "");
    else
        std::printf(" %9.3f %8.3f %5.1fx", median.ms, median.cpuMs, median.ms / goal);
}

void printSummary(const MedianReporter& reporter, const Registered& registered, const std::string& loadBefore)
{
    std::printf("\nMedians per page (load average before: %s, after: %s)\n", loadBefore.c_str(),
                loadAverage().c_str());
    std::printf("%-7s %-12s %9s %8s %6s %9s %8s %6s %10s\n", "page", "family", "open ms", "cpu ms", "/goal",
                "change ms", "cpu ms", "/goal", "assemblies");
    for (const auto& entry : registered.pages) {
        const std::string& name = entry.second;
        std::printf("%-7s %-12s", name.c_str(), entry.first.family);
        printFigure(reporter.median(openName(name)), kOpenGoalMs);
        const MedianReporter::Median change = reporter.median(changeName(name));
        printFigure(change, kChangeGoalMs);
        if (change.assemblies >= 0)
            std::printf(" %10.0f", change.assemblies);
        std::printf("\n");
    }
    std::printf("goals: open <= %.0f ms, item change <= %.0f ms\n", kOpenGoalMs, kChangeGoalMs);

    if (registered.designA.cid == 0)
        return;
    const std::string name = registered.designA.name.toStdString();
    std::printf("\nPacket-format switch on %s, the largest design-A page (goal <= %.0f ms)\n", name.c_str(),
                kSwitchGoalMs);
    std::printf("%-8s %9s %8s %6s %10s\n", "switch", "ms", "cpu ms", "/goal", "assemblies");
    for (int target = 0; target < kPacketFormats; ++target) {
        const MedianReporter::Median median = reporter.median(switchName(name), "to:" + std::to_string(target));
        std::printf("%d -> %d  ", target == 4 ? 1 : 4, target);
        printFigure(median, kSwitchGoalMs);
        if (median.assemblies >= 0)
            std::printf(" %10.0f", median.assemblies);
        std::printf("\n");
    }
}

BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemChange)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("median", [](const std::vector<double>& v) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    });

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture fixture;
    if (!fixture.ok)
        return 1;
    benchmark::Initialize(&argc, argv);
    const std::string loadBefore = loadAverage();
    const Registered registered = registerPages();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    keptHost.reset();
    printSummary(reporter, registered, loadBefore);
    return 0;
}
