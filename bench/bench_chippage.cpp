// Cost of a chip page on a generated 200-item chip: building every group box with its items and
// the link replays, and one item change through the change pipeline (tab-link and item-link
// queries, a linked target, the hook) followed by the default-preset merge of an assembly.
// The encoder transmitters from their shipped rows: opening a page in the page host, and one
// SyncWord length change with its chain of coupled items and reassemblies.

#include "appfolder.h"
#include "chipswidget.h"
#include "chipwidget.h"
#include "dbmanager.h"
#include "edititem.h"
#include "sqlscript.h"

#include <QApplication>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kCid = 90;
constexpr int kGroups = 20;
constexpr int kItemsPerGroup = 10;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

struct Fixture
{
    QTemporaryDir dir;
    bool ok = false;
    Fixture()
    {
        const std::string db = (dir.path() + QStringLiteral("/data/zavix.db")).toStdString();
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        setAppFolder(dir.path());
        std::string error;
        ok = runSqlScripts(db,
                           {readFile(ZAVIX_SOURCE_DIR "/data/schema.sql"), chipRows(),
                            readFile(ZAVIX_SOURCE_DIR "/data/base.sql"),
                            // Encoder transmitters.
                            readFile(ZAVIX_SOURCE_DIR "/data/chips/WZ450.sql"),
                            readFile(ZAVIX_SOURCE_DIR "/data/chips/WZ452.sql"),
                            readFile(ZAVIX_SOURCE_DIR "/data/chips/WZ470.sql"),
                            readFile(ZAVIX_SOURCE_DIR "/data/chips/WZ471.sql")},
                           error);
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
    QObject::connect(page, &ChipWidget::editChanged, page, [page] {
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

// Encoder transmitters: the page host opening the page of chip id state.range(0).
void BM_EncoderPageOpen(benchmark::State& state)
{
    const S_ChipsTable chip = benchChip(static_cast<int>(state.range(0)));
    state.SetLabel(chip.name.toStdString());
    for (auto _ : state) {
        auto host = std::make_unique<ChipsWidget>(chip);
        benchmark::DoNotOptimize(host->editItems().size());
        state.PauseTiming();
        host.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// One SyncWord length change: the Stop Bit field follows, both values are cut, every step
// reassembles the configuration.
void BM_EncoderItemChange(benchmark::State& state)
{
    const S_ChipsTable chip = benchChip(static_cast<int>(state.range(0)));
    state.SetLabel(chip.name.toStdString());
    ChipsWidget host(chip);
    EditItem* length = host.editItems().value(0x3202);
    if (!length) {
        state.SkipWithError("no SyncWord length item");
        return;
    }
    int index = 16;
    for (auto _ : state) {
        index = index == 16 ? 24 : 16;
        length->setCurrentIndex(index);
        benchmark::DoNotOptimize(host.assembleConfig().regs.size());
        state.PauseTiming();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderPageOpen)->Arg(6)->Arg(4)->Arg(7)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderItemChange)->Arg(6)->Arg(4)->Arg(7)->Arg(5)->Unit(benchmark::kMillisecond);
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
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
