// A 200-point power run (register 0x1A over 0..9 times 0x1B over 0..19) against the simulated
// board, analyzer and ammeter, with every wait checked at 0 ms. The simulators stamp each request's
// arrival and the moment its answer left; per point (from one result row to the next, the first
// from the Start click) the exchange time is the time covered by those spans and the framework's
// own time is the rest. Printed: the framework's share per point (median, p90 and over the whole
// run), the milliseconds per point, and how the result table followed the run: rows inserted,
// structural changes (reset, layout change, removal) and repaints of the table per point; where
// the framework's time lies between the exchanges of a point. Run with every answer at once, and
// with the board paced at its line's 115200 baud (the instruments still answer at once). The
// board and ammeter simulators stamp a request's arrival earlier by the pseudo-terminal's own
// delivery time, measured first (ptydelivery.h).

#include "powerbenchfixture.h"
#include "powertestdialog.h"
#include "progressbutton.h"
#include "ptydelivery.h"

#include <QApplication>
#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCid = 101;
constexpr int kPoints = 200;
// The exchanges of a point in their order, and the result row after them.
const std::vector<const char*> kSteps{
    "IDLE",           "register values", "Tx Carrier",      "analyzer frequency",
    "analyzer power", "ammeter range",   "ammeter reading", "the result row"};

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of a clock (this thread's or the whole process's) in ms.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Nearest rank; `values` is sorted.
double percentile(const std::vector<double>& values, double p)
{
    if (values.empty())
        return 0;
    const size_t rank = size_t(std::max(1.0, std::ceil(p / 100.0 * double(values.size()))));
    return values[std::min(rank, values.size()) - 1];
}

struct Span
{
    Clock::time_point from;
    Clock::time_point to;
};

// The time within [from, to) covered by at least one span.
Clock::duration covered(std::vector<Span> spans, Clock::time_point from, Clock::time_point to)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    Clock::duration total{};
    Clock::time_point reach = from;
    for (const Span& s : spans) {
        const Clock::time_point a = std::max(s.from, reach);
        const Clock::time_point b = std::min(s.to, to);
        if (b > a) {
            total += b - a;
            reach = b;
        }
    }
    return total;
}

// Counts the repaints of a widget.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// What happened in one point, from the previous result row (or the Start click) to its own.
struct Point
{
    Clock::time_point end;
    int rowsInserted = 0;
    bool appendedAtEnd = true;
    int structural = 0;
    int paints = 0;
};

// One run's figures over all its points.
struct RunFigures
{
    std::vector<double> pointMs;
    std::vector<double> exchangeMs;
    std::vector<double> boardMs;
    std::vector<double> analyzerMs;
    std::vector<double> ammeterMs;
    // The framework's time before each exchange of a point and after the last one, for the points
    // with exactly the expected exchanges.
    std::vector<std::vector<double>> gapsMs;
    double totalMs = 0;
    double totalExchangeMs = 0;
    // CPU time of the run: the GUI thread's, and the process's (the simulators' threads included).
    double guiCpuMs = 0;
    double processCpuMs = 0;
    int rowsAppendedOnePerPoint = 0;
    int structural = 0;
    int structuralAtStart = 0;
    std::vector<double> paints;
};

PowerBenchFixture* fixture = nullptr;
// How much earlier than read the board and ammeter simulators stamp a request's arrival: the
// pseudo-terminal's own delivery, which a device on a real line does not wait for.
std::chrono::nanoseconds arrivalLead{};
// Requests per point that reach a simulator through a pseudo-terminal: three board frames, the
// ammeter's range and reading.
constexpr int kPtyRequests = 5;

std::vector<Span> boardSpans(int fromFrame)
{
    std::vector<Span> spans;
    const QVector<SimFrame> frames = fixture->board->frames();
    for (int i = fromFrame; i < frames.size(); ++i)
        if (frames.at(i).answered != Clock::time_point())
            spans.push_back({frames.at(i).arrived, frames.at(i).answered});
    return spans;
}

std::vector<Span> instrumentSpans(const QVector<SimExchange>& exchanges)
{
    std::vector<Span> spans;
    for (const SimExchange& e : exchanges)
        if (e.isAnswered())
            spans.push_back({e.arrived, e.answered});
    return spans;
}

std::vector<Span> within(const std::vector<Span>& spans, Clock::time_point from, Clock::time_point to)
{
    std::vector<Span> inside;
    for (const Span& s : spans)
        if (s.from >= from && s.from < to)
            inside.push_back(s);
    return inside;
}

// One run through the Start button; false (with `error`) when it did not measure every point.
bool run(PowerTestDialog& dialog, PaintCounter& paints, RunFigures& figures, std::string& error)
{
    QStandardItemModel* model = dialog.resultModel();
    std::vector<Point> points;
    Point current;
    int structuralBeforeFirstRow = 0;
    int paintsAtLastRow = 0;
    const auto structural = [&] {
        if (points.empty() && current.rowsInserted == 0)
            ++structuralBeforeFirstRow;
        ++current.structural;
    };
    QObject context;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &context,
                     [&](const QModelIndex&, int first, int last) {
                         current.end = Clock::now();
                         current.rowsInserted += last - first + 1;
                         current.appendedAtEnd = current.appendedAtEnd && last == model->rowCount() - 1;
                         current.paints = paints.count - paintsAtLastRow;
                         paintsAtLastRow = paints.count;
                         points.push_back(current);
                         current = Point();
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, &context, structural);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &context, structural);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context, structural);

    fixture->analyzerSim->clearLog();
    fixture->ammeterSim->clearLog();
    const int framesBefore = fixture->board->frameCount();
    paints.count = 0;
    const double guiCpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double processCpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const Clock::time_point start = Clock::now();
    dialog.startButton()->click();
    const Clock::time_point end = Clock::now();
    const double guiCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - guiCpuStart;
    const double processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;

    if (int(points.size()) != kPoints || model->rowCount() != kPoints) {
        error = "the run measured " + std::to_string(model->rowCount()) + " points";
        return false;
    }
    const std::vector<Span> board = boardSpans(framesBefore);
    const std::vector<Span> analyzer = instrumentSpans(fixture->analyzerSim->exchanges());
    const std::vector<Span> ammeter = instrumentSpans(fixture->ammeterSim->exchanges());
    std::vector<Span> all = board;
    all.insert(all.end(), analyzer.begin(), analyzer.end());
    all.insert(all.end(), ammeter.begin(), ammeter.end());

    figures = RunFigures();
    Clock::time_point from = start;
    for (const Point& p : points) {
        figures.pointMs.push_back(ms(p.end - from));
        figures.exchangeMs.push_back(ms(covered(within(all, from, p.end), from, p.end)));
        figures.boardMs.push_back(ms(covered(within(board, from, p.end), from, p.end)));
        figures.analyzerMs.push_back(ms(covered(within(analyzer, from, p.end), from, p.end)));
        figures.ammeterMs.push_back(ms(covered(within(ammeter, from, p.end), from, p.end)));
        std::vector<Span> steps = within(all, from, p.end);
        if (steps.size() + 1 == kSteps.size()) {
            std::sort(steps.begin(), steps.end(),
                      [](const Span& a, const Span& b) { return a.from < b.from; });
            std::vector<double> gaps;
            Clock::time_point reach = from;
            for (const Span& step : steps) {
                gaps.push_back(ms(std::max(Clock::duration{}, step.from - reach)));
                reach = std::max(reach, step.to);
            }
            gaps.push_back(ms(p.end - reach));
            figures.gapsMs.push_back(gaps);
        }
        figures.rowsAppendedOnePerPoint += (p.rowsInserted == 1 && p.appendedAtEnd) ? 1 : 0;
        figures.structural += p.structural;
        figures.paints.push_back(p.paints);
        from = p.end;
    }
    figures.structuralAtStart = structuralBeforeFirstRow;
    figures.structural -= structuralBeforeFirstRow;
    figures.totalMs = ms(end - start);
    figures.guiCpuMs = guiCpu;
    figures.processCpuMs = processCpu;
    figures.totalExchangeMs = ms(covered(all, start, end));
    return true;
}

std::vector<double> sorted(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

double sum(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

// Argument: the board's byte time in ns (0: every answer at once).
void BM_PowerRun(benchmark::State& state)
{
    const int byteTimeNs = int(state.range(0));
    PowerBenchFixture::Settings settings;
    settings.rules = {{0x1A, 0, 9}, {0x1B, 0, 19}};
    settings.waitsChecked = true;
    settings.waitMs = 0;
    PowerBenchFixture::storeSettings(kCid, settings);

    PowerTestDialog dialog(PowerBenchFixture::chipRow(kCid), fixture->instruments());
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        state.SkipWithError("the window was never shown");
        return;
    }
    QTableView* table = nullptr;
    for (QTableView* view : dialog.findChildren<QTableView*>())
        if (view->model() == dialog.resultModel())
            table = view;
    PaintCounter paints;
    table->viewport()->installEventFilter(&paints);

    std::vector<double> shares;
    std::vector<double> pointMs;
    std::vector<double> frameworkMs;
    std::vector<double> boardMs;
    std::vector<double> analyzerMs;
    std::vector<double> ammeterMs;
    std::vector<double> paintCounts;
    std::vector<double> runGuiCpuMs;
    std::vector<double> runProcessCpuMs;
    std::vector<std::vector<double>> gaps(kSteps.size());
    double totalMs = 0;
    double totalExchangeMs = 0;
    int appended = 0;
    int structural = 0;
    int structuralAtStart = 0;
    int runs = 0;
    fixture->board->setByteTime(byteTimeNs);
    for (auto _ : state) {
        RunFigures figures;
        std::string error;
        if (!run(dialog, paints, figures, error)) {
            fixture->board->setByteTime(0);
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(figures.totalMs / 1000.0);
        for (size_t i = 0; i < figures.pointMs.size(); ++i) {
            const double framework = figures.pointMs[i] - figures.exchangeMs[i];
            shares.push_back(100.0 * framework / figures.pointMs[i]);
            frameworkMs.push_back(framework);
        }
        pointMs.insert(pointMs.end(), figures.pointMs.begin(), figures.pointMs.end());
        boardMs.insert(boardMs.end(), figures.boardMs.begin(), figures.boardMs.end());
        analyzerMs.insert(analyzerMs.end(), figures.analyzerMs.begin(), figures.analyzerMs.end());
        ammeterMs.insert(ammeterMs.end(), figures.ammeterMs.begin(), figures.ammeterMs.end());
        paintCounts.insert(paintCounts.end(), figures.paints.begin(), figures.paints.end());
        for (const std::vector<double>& point : figures.gapsMs)
            for (size_t k = 0; k < point.size(); ++k)
                gaps[k].push_back(point[k]);
        runGuiCpuMs.push_back(figures.guiCpuMs / double(figures.pointMs.size()));
        runProcessCpuMs.push_back(figures.processCpuMs / double(figures.pointMs.size()));
        totalMs += figures.totalMs;
        totalExchangeMs += figures.totalExchangeMs;
        appended += figures.rowsAppendedOnePerPoint;
        structural += figures.structural;
        structuralAtStart += figures.structuralAtStart;
        ++runs;
    }
    fixture->board->setByteTime(0);
    const char* pace = byteTimeNs > 0 ? "the board paced at 115200 baud" : "every answer at once";
    state.SetLabel(pace);
    const std::vector<double> s = sorted(shares);
    state.counters["points"] = double(pointMs.size()) / runs;
    state.counters["ms_per_point"] = sum(pointMs) / double(pointMs.size());
    state.counters["fw_share_median_pct"] = percentile(s, 50);
    state.counters["fw_share_p90_pct"] = percentile(s, 90);
    state.counters["fw_share_run_pct"] = 100.0 * (totalMs - totalExchangeMs) / totalMs;

    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("\nPower run, %d points x %d runs, every wait at 0 ms, %s (load average %.1f):\n", kPoints, runs,
                pace, load[0]);
    std::printf("  ms per point: median %.3f, p90 %.3f (whole run %.1f ms on average)\n",
                percentile(sorted(pointMs), 50), percentile(sorted(pointMs), 90), totalMs / runs);
    std::printf("  exchanges per point, median ms: board %.3f, analyzer %.3f, ammeter %.3f\n",
                percentile(sorted(boardMs), 50), percentile(sorted(analyzerMs), 50),
                percentile(sorted(ammeterMs), 50));
    std::printf("  framework ms per point: median %.3f, p90 %.3f\n", percentile(sorted(frameworkMs), 50),
                percentile(sorted(frameworkMs), 90));
    std::printf("  CPU ms per point, median of the runs: GUI thread %.3f, whole process %.3f (the simulators "
                "included)\n",
                percentile(sorted(runGuiCpuMs), 50), percentile(sorted(runProcessCpuMs), 50));
    std::printf("  arrival stamped %.3f ms before the read for each of the %d requests per point through a "
                "pseudo-terminal (its measured delivery, 10th percentile); as read, the framework's ms "
                "per point would be %.3f more\n",
                ms(arrivalLead), kPtyRequests, kPtyRequests * ms(arrivalLead));
    std::printf("  framework ms before each step, median (p90), over %d points:\n", int(gaps[0].size()));
    for (size_t k = 0; k < kSteps.size(); ++k)
        std::printf("    %-20s %.3f (%.3f)\n", kSteps[k], percentile(sorted(gaps[k]), 50),
                    percentile(sorted(gaps[k]), 90));
    std::printf(
        "  framework share per point: median %.1f %%, p90 %.1f %% (goal <= 10 %%); whole runs %.1f %%\n",
        percentile(s, 50), percentile(s, 90), 100.0 * (totalMs - totalExchangeMs) / totalMs);
    std::printf("  result table: %d of %d points appended exactly one row at the end; %d resets, layout "
                "changes or removals during the points (%d at Start, the table being cleared)\n",
                appended, int(pointMs.size()), structural, structuralAtStart);
    const std::vector<double> p = sorted(paintCounts);
    std::printf("  table repaints per point: median %.0f, max %.0f; the power window has no chart\n",
                percentile(p, 50), p.empty() ? 0.0 : p.back());
}

// 1e9 / (115200 / 10): the board link's byte time (8N1, ten bits a byte).
constexpr int kByteTimeNs = 86806;
BENCHMARK(BM_PowerRun)
    ->Arg(0)
    ->Arg(kByteTimeNs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PowerBenchFixture own;
    if (!own.start() || !own.connectBoard()) {
        std::fprintf(stderr, "the simulated board and instruments could not be set up\n");
        return 1;
    }
    fixture = &own;
    arrivalLead = PtyDelivery::requestLead();
    own.board->setArrivalLead(arrivalLead);
    own.ammeterSim->setArrivalLead(arrivalLead);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    own.stop();
    return 0;
}
