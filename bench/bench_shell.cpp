// Start-up cost of the window shell, in process and on the offscreen platform:
//  - cold: from QApplication construction to the chip selection window shown (version stamp and
//    settings included), then to a main window with the page of the largest shipped chip shown;
//  - warm: the same two windows built and shown again, as Google Benchmark iterations.
// "Largest" is the shipped chip (build/run/data/zavix.db) with the most edit items; without
// shipped chips the shell's fixture chips stand in, and the output says so.

#include "appfolder.h"
#include "configmanager.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "programstart.h"
#include "shellsettings.h"
#include "zavixresources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Chip name the main-window figures open: set by prepareFolder, either to the query's top chip or
// to the fixture name.
QString largestChip;

// Returns after exposure or after 100 event passes, whichever comes first, so a window never
// exposed still ends the timing without any signal that exposure did not happen.
void waitShown(QWidget* window)
{
    window->show();
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::processEvents();
        if (window->windowHandle() && window->windowHandle()->isExposed())
            break;
    }
}

// Gives the throw-away app folder a copy of the run database plus a server.ini, and picks
// largestChip. Returns false on a failed copy, write, open or fixture read.
bool prepareFolder(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString db = folder + QStringLiteral("/data/zavix.db");
    // QFile::copy does not overwrite, so this fails if the target already exists.
    if (!QFile::copy(QStringLiteral(ZAVIX_RUN_DIR "/data/zavix.db"), db))
        return false;
    QFile server(folder + QStringLiteral("/server.ini"));
    // No update server: the main window's network check ends at once.
    if (!server.open(QIODevice::WriteOnly) || server.write("[server]\nlanHost=\npublicPingHost=\n") <= 0)
        return false;
    server.close();

    bool shipped = false;
    {
        // The scope closes before removeDatabase so the connection and query are destroyed first;
        // Qt warns about removing a connection still in use.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        sql.setDatabaseName(db);
        if (!sql.open())
            return false;
        QSqlQuery q(sql);
        // Counts items per flagged chip (LEFT JOIN, so a chip without items counts 0); ties go to
        // the lowest cid. No row means no flagged chip, which triggers the fixture fallback.
        const QString largest = QStringLiteral(
            "SELECT c.\"name\", COUNT(i.\"eid\") AS n FROM \"chipsTable\" c LEFT JOIN \"itemsTable\" i "
            "ON i.\"cid\" = c.\"cid\" WHERE c.\"flag\" = 1 GROUP BY c.\"cid\" ORDER BY n DESC, c.\"cid\" "
            "LIMIT 1");
        if (q.exec(largest) && q.next()) {
            largestChip = q.value(0).toString();
            shipped = true;
            std::printf("largest shipped chip: %s (%d edit items)\n", qPrintable(largestChip),
                        q.value(1).toInt());
        } else {
            QFile fixture(QStringLiteral(ZAVIX_SOURCE_DIR "/tests/support/fixtures/shellchips.sql"));
            if (!fixture.open(QIODevice::ReadOnly))
                return false;
            // Statements are split on every ';' and run one by one; comment-only pieces are
            // skipped, and failed statements are ignored.
            const QStringList statements = QString::fromUtf8(fixture.readAll()).split(QLatin1Char(';'));
            for (const QString& s : statements) {
                if (!s.trimmed().isEmpty() && !s.trimmed().startsWith(QLatin1String("--")))
                    q.exec(s);
            }
            largestChip = QStringLiteral("ZS20");
            std::printf("no shipped chips in the database: the fixture chip ZS20 stands in\n");
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    // In the fallback branch largestChip is set just above, so this is true whenever the fixture
    // file opened.
    return shipped || !largestChip.isEmpty();
}

void BM_ChipSelectionShown(benchmark::State& state)
{
    // Only building and showing is timed; destroying the window and flushing its pending events
    // run with the timer paused.
    for (auto _ : state) {
        // The config is re-read each iteration and only main (and chip, below) are overridden, so
        // every iteration starts from the same stored settings.
        S_Config config = ConfigManager::instance()->config();
        config.main = false;
        std::unique_ptr<QWidget> window(openFirstWindow(config));
        waitShown(window.get());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_MainWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        S_Config config = ConfigManager::instance()->config();
        config.main = true;
        config.chip = largestChip;
        std::unique_ptr<QWidget> window(openFirstWindow(config));
        waitShown(window.get());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // Set before QApplication is built so every later read of the app folder lands in the
    // temporary directory, which is removed when main returns.
    setAppFolder(folder.path());

    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    initZavixResources();
    // The QApplication figure includes the resource registration.
    const double appMs = clock.nsecsElapsed() / 1e6;
    // Setting up the throw-away folder is not part of the start.
    if (!prepareFolder(folder.path())) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return 1;
    }

    clock.restart();
    // The chip selection figure starts here, after the folder is prepared, and includes the
    // version stamp and the config read.
    stampSoftwareVersion(QStringLiteral(ZAVIX_SOFTWARE_VERSION));
    S_Config config = ConfigManager::instance()->config();
    config.main = false;
    std::unique_ptr<QWidget> list(openFirstWindow(config));
    waitShown(list.get());
    const double listMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    config.main = true;
    config.chip = largestChip;
    // Requires prepareFolder to have run, since it filled largestChip.
    std::unique_ptr<QWidget> main(openFirstWindow(config));
    waitShown(main.get());
    const double mainMs = clock.nsecsElapsed() / 1e6;
    main.reset();
    list.reset();
    // Deferred deletions of both windows are handled before the warm benchmarks start.
    QCoreApplication::processEvents();

    std::printf("cold start, in process:\n");
    std::printf("  QApplication:                                   %7.1f ms\n", appMs);
    std::printf("  version stamp, settings, chip selection shown:  %7.1f ms\n", listMs);
    std::printf("  => QApplication to chip selection shown:        %7.1f ms (goal <= 300 ms)\n",
                appMs + listMs);
    std::printf("  main window with the page of %-8s shown:     %7.1f ms\n", qPrintable(largestChip), mainMs);
    std::printf("  => QApplication to main window shown:           %7.1f ms (goal <= 500 ms)\n",
                appMs + listMs + mainMs);

    // Registered only after the cold figures are printed, so no warm iteration can have run before
    // the cold measurement.
    benchmark::RegisterBenchmark("ChipSelectionShown", BM_ChipSelectionShown)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MainWindowShown", BM_MainWindowShown)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
