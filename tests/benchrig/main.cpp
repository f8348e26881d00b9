// The bench without hardware, in one command:
//
//   zavix-benchrig [--record FILE] [ZAVIX program]
//
// Starts the board, analyzer and ammeter simulators and ZAVIX pointed at them (the program built
// beside this one unless another is named), on a throw-away application folder removed at the end.
// Runs until ZAVIX ends or the rig is interrupted (which ends ZAVIX first); exits with ZAVIX's exit
// code. --record FILE keeps the simulators' records (board frames, SCPI commands) in FILE as JSON.

#include "benchrig.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

int usage()
{
    std::fprintf(stderr, "usage: zavix-benchrig [--record FILE] [ZAVIX program]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString program = QStringLiteral(ZAVIX_PROGRAM);
    QString record;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--record") && i + 1 < args.size())
            record = args.at(++i);
        else if (!args.at(i).startsWith(QLatin1String("--")) && i == args.size() - 1)
            program = args.at(i);
        else
            return usage();
    }

    BenchRig rig(program, record);
    if (!rig.start())
        return 1;
    QObject::connect(&rig, &BenchRig::finished, &app, &QCoreApplication::exit);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer stopCheck;
    stopCheck.setInterval(100);
    QObject::connect(&stopCheck, &QTimer::timeout, &rig, [&rig] {
        if (stopRequested)
            rig.stop();
    });
    stopCheck.start();
    return app.exec();
}
