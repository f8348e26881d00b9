// A Tavi board on a pseudo-terminal for end-to-end runs of the program without hardware:
//
//   zavix-boardsim <link path> [--state N] [--mask N|none] [--reply OID=CODE]... [--delay MS]
//                  [--uart] [--silent]
//
// Start the program with ZAVIX_SERIAL_PORTS=<link path> so the port appears in its list.
// Runs until interrupted; prints each request frame it receives.

#include "boardsimulator.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Set only by the signal handler and polled by the main loop; volatile sig_atomic_t makes that
// access valid from a handler.
volatile std::sig_atomic_t quitRequested = 0;

void onSignal(int)
{
    quitRequested = 1;
}

// Exit status 2 is used for every missing or malformed argument.
int usage()
{
    std::fprintf(stderr,
                 "usage: zavix-boardsim <link path> [--state N] [--mask N|none] [--reply OID=CODE]... "
                 "[--delay MS] [--uart] [--silent]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name; the first remaining argument must be the link path, not an
    // option.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();

    BoardSimulator sim(args.first());
    if (!sim.isValid()) {
        std::fprintf(stderr, "cannot create the terminal link %s\n", qPrintable(args.first()));
        return 1;
    }
    // Options apply in order, so a repeated one overrides the earlier one. Options with a value
    // consume the next argument, which is empty at the end of the list and then fails to parse.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        bool ok = true;
        if (a == QLatin1String("--state")) {
            // Base 0 accepts decimal, 0x hex and leading-zero octal: --state 0x10 sets 16.
            sim.setBoardState(next.toInt(&ok, 0));
            ++i;
        } else if (a == QLatin1String("--mask")) {
            // The word none passes -1; any other text must parse as a number.
            sim.setCapabilities(next == QLatin1String("none") ? -1 : next.toInt(&ok, 0));
            ++i;
        } else if (a == QLatin1String("--reply")) {
            // Exactly one '=' is required, both sides in base 0, as in 0x21=3. setReplyCode runs
            // before the code is checked, but a bad pair still ends in usage.
            const QStringList parts = next.split(QLatin1Char('='));
            bool okCode = false;
            ok = parts.size() == 2;
            if (ok)
                sim.setReplyCode(parts.at(0).toInt(&ok, 0), parts.at(1).toInt(&okCode, 0));
            ok = ok && okCode;
            ++i;
        } else if (a == QLatin1String("--delay")) {
            // Decimal only.
            sim.setAnswerDelay(next.toInt(&ok));
            ++i;
        } else if (a == QLatin1String("--uart")) {
            // 86806 follows from 10 / 115200 s ≈ 86.806 µs, expressed in nanoseconds.
            sim.setByteTime(86806); // 10 bits per byte at 115200 baud
        } else if (a == QLatin1String("--silent")) {
            sim.setFault(BoardSimulator::Fault::Silence);
        } else {
            ok = false;
        }
        if (!ok)
            return usage();
    }

    // Handlers are installed only after parsing succeeds; until then SIGINT ends the process at
    // once.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Flushed so a reader on a pipe sees the paths before any frame arrives.
    std::printf("board on %s (%s)\n", qPrintable(sim.linkPath()), qPrintable(sim.slavePath()));
    std::fflush(stdout);

    // shown counts the frames already printed; each 100 ms poll copies the whole list and prints
    // only the new ones, until a signal sets quitRequested.
    int shown = 0;
    while (!quitRequested) {
        const QVector<SimFrame> frames = sim.frames();
        for (; shown < frames.size(); ++shown) {
            const SimFrame& f = frames.at(shown);
            // Raw bytes in hex, then the command, the item count and a mark on frames the
            // simulator flagged invalid.
            std::printf("%s cmd %d, %d items%s\n", f.raw.toHex().constData(), f.cmd,
                        static_cast<int>(f.items.size()), f.valid ? "" : " (rejected)");
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
