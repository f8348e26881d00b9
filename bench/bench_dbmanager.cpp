// Cost of the database layer as a chip page uses it: every use opens zavix.db, and a page build
// runs one query per group and one option query per item.

#include "appfolder.h"
#include "dbmanager.h"
#include "sqlscript.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kChips = 5;
constexpr int kGroupsPerChip = 20;
constexpr int kItemsPerGroup = 10;
constexpr int kChoicesPerList = 4;
// Chip 3 lies in the middle of the five, so its queries must skip rows of chips on both sides.
constexpr int kPageChip = 3;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Several chips of page size each, so the filters have rows to skip as in a shipped database.
std::string pageRows()
{
    std::ostringstream sql;
    sql << "BEGIN;\n";
    // Option list ids run on across all chips. Items 0, 1, 2, 4, 5, 6, 8 and 9 of each group get a
    // list, which makes 800 lists of 4 rows each.
    int nextOid = 1;
    for (int cid = 1; cid <= kChips; ++cid) {
        sql << "INSERT INTO \"chipsTable\" VALUES (" << cid << ", 1, 'ZB" << cid
            << "', 'TRx', '433M', 'FSK', '100k', 'QFN20', 31, 'docs" << cid << "', 0, '', 1);\n";
        sql << "INSERT INTO \"mapTable\" VALUES ('Datasheet', 'zb" << cid << ".pdf', 'docs" << cid << "');\n";
        for (int g = 1; g <= kGroupsPerChip; ++g) {
            // Every fifth group gets type 3 and the rest get type 1.
            sql << "INSERT INTO \"groupTable\" VALUES (" << cid << ", " << g << ", " << (g % 5 == 0 ? 3 : 1)
                << ", 'Group " << g << "', 'Tab', '', 1, 0);\n";
            for (int i = 0; i < kItemsPerGroup; ++i) {
                // Since i stays below 16, ids never collide within a chip. For example, g = 2 and
                // i = 5 give 0x1025.
                const int eid = 0x1000 + g * 16 + i;
                const bool choices = i % 4 != 3;
                // Items 3 and 7 use the shared format lists 0xF003 and 0xF007.
                const int oid = choices ? nextOid++ : 0xF000 + i;
                sql << "INSERT INTO \"itemsTable\" VALUES (" << cid << ", " << g << ", " << eid << ", " << oid
                    << ", " << i / 2 << ", " << i % 2 << ", 1, 'Item " << eid
                    << "', '0', 'FF', '10', 'dB', '', 1);\n";
                if (choices) {
                    for (int c = 0; c < kChoicesPerList; ++c)
                        sql << "INSERT INTO \"optionTable\" VALUES (" << oid << ", 0, 'Choice " << c
                            << "', '');\n";
                }
                // Item 0 of each group tab-links to its own group, and item 1 item-links to the
                // next item.
                if (i == 0)
                    sql << "INSERT INTO \"tabLinkTable\" VALUES (" << cid << ", 0, " << eid << ", 0, " << g
                        << ", '');\n";
                if (i == 1)
                    sql << "INSERT INTO \"itemsLinkTable\" VALUES (" << cid << ", 0, " << eid << ", 1, "
                        << eid + 1 << ", 0, 2, '', '', '', '', '', '');\n";
            }
        }
    }
    // The ten format lists are shared by every chip, so they are inserted once, after the loop.
    for (int f = 0; f < kItemsPerGroup; ++f)
        sql << "INSERT INTO \"optionTable\" VALUES (" << 0xF000 + f << ", 16, '', '^[0-9A-F]{1,2}$');\n";
    sql << "COMMIT;\n";
    return sql.str();
}

// Kept on the heap so main can remove the folder only after the app folder is reset.
QTemporaryDir* benchFolder = nullptr;

bool buildDatabase()
{
    benchFolder = new QTemporaryDir;
    if (!benchFolder->isValid())
        return false;
    QDir(benchFolder->path()).mkpath(QStringLiteral("data"));
    // Set before any DbManager is made, because the database sits under this folder.
    setAppFolder(benchFolder->path());
    const std::string dbPath = benchFolder->filePath(QStringLiteral("data/zavix.db")).toStdString();
    const std::string schema = readFile(ZAVIX_SOURCE_DIR "/data/schema.sql");
    std::string error;
    if (!runSqlScripts(dbPath, {schema, pageRows()}, error)) {
        std::fprintf(stderr, "cannot build the benchmark database: %s\n", error.c_str());
        return false;
    }
    return true;
}

// What the page host and its group boxes ask for when a chip page is assembled.
int buildPage(DbManager& db)
{
    // With 20 groups of 10 items this counts 1 + 1 + 20 + 200 queries, and the two link queries
    // make 224.
    int queries = 0;
    QVector<S_ChipsTable> chips;
    db.findChipsTable(chips, -1, QStringLiteral("ZB%1").arg(kPageChip));
    ++queries;
    QVector<S_GroupTable> groups;
    db.findGroupTable(groups, kPageChip, -1);
    ++queries;
    for (const S_GroupTable& g : groups) {
        QVector<S_ItemsTable> items;
        db.findItemsTable(items, kPageChip, g.gid, -1);
        ++queries;
        for (const S_ItemsTable& item : items) {
            QVector<S_OptionTable> options;
            db.findOptionTable(options, item.oid);
            benchmark::DoNotOptimize(options.data());
            ++queries;
        }
    }
    QVector<S_TabLinkTable> tabs;
    db.findTabLinkTable(tabs, kPageChip, -1);
    QVector<S_ItemsLinkTable> links;
    db.findItemsLinkTable(links, kPageChip, -1);
    // The two link queries above are not counted in the loop, hence the added 2.
    return queries + 2;
}

// Measures only constructing and destroying a DbManager, with no query.
void BM_OpenDbManager(benchmark::State& state)
{
    for (auto _ : state) {
        auto* db = new DbManager;
        benchmark::DoNotOptimize(db);
        delete db;
    }
}
BENCHMARK(BM_OpenDbManager)->Unit(benchmark::kMicrosecond);

// One page build as the program does it: a fresh DbManager, the queries, delete.
void BM_PageBuild(benchmark::State& state)
{
    int queries = 0;
    for (auto _ : state) {
        auto* db = new DbManager;
        queries = buildPage(*db);
        delete db;
    }
    state.counters["queries"] = queries;
    // The iteration-invariant rate gives queries per second, and kInvert turns it into seconds per
    // query. For example, 224 queries in 5 ms give about 22 µs each.
    state.counters["per_query"] = benchmark::Counter(
        double(queries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);

// The same queries on an object kept open, to separate the cost of opening from the queries.
void BM_PageBuildOpenConnection(benchmark::State& state)
{
    // One DbManager for all iterations, so its opening cost falls outside the loop.
    DbManager db;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildPage(db));
}
BENCHMARK(BM_PageBuildOpenConnection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!buildDatabase())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The app folder is cleared before the temporary directory and its database are deleted.
    setAppFolder(QString());
    delete benchFolder;
    return 0;
}
