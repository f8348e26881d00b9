/*
 * Runs the bench. start() brings up the SCPI analyzer simulator on loopback, fills the folder's
 * database and config, and creates the board's terminal. It then launches ZAVIX with environment
 * variables that name the folder and both serial links. A 100 ms ticker calls poll(), which
 * records each device as it is reached and only then creates the ammeter's terminal; poll() also
 * rewrites the record when one is asked for. When the process finishes, onProgramFinished stops
 * the ticker, writes the final record and emits finished. The analyzer must be listening before
 * prepareFolder stores its host and port.
 */
#include "benchrig.h"

#include "ammetersimulator.h"
#include "boardsimulator.h"
#include "dbmanager.h"
#include "scpisimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <cstdio>

namespace {

// What the analyzer's marker-1 peak and the ammeter answer: 433.92 MHz, -12.5 dBm, 12.3 mA.
const QByteArray kAnalyzerIdentity = "ACME,N9020A,MY0001,A.1";
const QByteArray kPeakFrequency = "433920000";
const QByteArray kPeakPower = "-12.5";
const QByteArray kAmmeterRange = "200mA";
const QByteArray kAmmeterReading = "12.3";

// Device kinds of the stored auto-connect flags and addresses (autoconnectflag.h).
const uint kBoardKind = 1;
// The kinds 1, 2 and 4 are used both as the network table's kind and as the keys of the
// auto-connect flags.
const uint kAnalyzerKind = 2;
const uint kAmmeterKind = 4;

// The same user and password go into the admin file and into the config's login section.
const char* const kAdminUser = "admin";
const char* const kAdminPassword = "271828";

// Copies each string into a JSON array. It is used for the frame and command lists of the record.
QJsonArray jsonList(const QStringList& texts)
{
    QJsonArray list;
    for (const QString& text : texts)
        list.append(text);
    return list;
}

} // namespace

// The chip named in the config's <chip> element, so that ZAVIX opens this chip's main window.
const char* const BenchRig::kChip = "ZX101";

BenchRig::BenchRig(const QString& program, const QString& recordPath) : program(program), recordPath(recordPath)
{
    // The poll interval is 100 ms. It is the delay between a change on a device and its line on
    // standard output or in the record.
    ticker.setInterval(100);
    connect(&ticker, &QTimer::timeout, this, &BenchRig::poll);
    // QOverload selects the two-argument finished signal, so onProgramFinished receives both the
    // exit code and the exit status.
    connect(&zavix, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BenchRig::onProgramFinished);
    // ZAVIX's output goes straight to the rig's own stdout and stderr, mixed with the "rig:"
    // lines.
    zavix.setProcessChannelMode(QProcess::ForwardedChannels);
}

BenchRig::~BenchRig()
{
    // A still-running ZAVIX is killed, not terminated, and the destructor waits up to 5 s so the
    // process is gone before the QProcess member is destroyed.
    if (zavix.state() != QProcess::NotRunning) {
        zavix.kill();
        zavix.waitForFinished(5000);
    }
}

void BenchRig::say(const QString& line)
{
    std::printf("rig: %s\n", qPrintable(line));
    // Flushing keeps each rig line in order with ZAVIX's forwarded output, even when stdout is a
    // pipe.
    std::fflush(stdout);
}

// Fills the folder with the database from three SQL files, the admin credentials, the config, an
// empty server.ini, the analyzer's address and the three auto-connect flags. It returns false at
// the first step that fails.
bool BenchRig::prepareFolder()
{
    if (!folder.isValid() ||
        !folder.buildDatabaseFromFiles({QStringLiteral("data/base.sql"),
                                        QStringLiteral("tests/support/fixtures/pagehost.sql"),
                                        QStringLiteral("tests/support/fixtures/benchrig.sql")}))
        return false;
    // The menus with the bench tests need the administrator's switch.
    const QString user = QString::fromLatin1(kAdminUser);
    const QString password = QString::fromLatin1(kAdminPassword);
    if (!folder.writeAdmin(user, password) ||
        !folder.writeConfig(configXml(QStringLiteral("<test>true</test><autoTest>true</autoTest>"),
                                      QStringLiteral("<main>true</main><chip>%1</chip>").arg(QLatin1String(kChip)),
                                      QStringLiteral("<user>%1</user><pwd>%2</pwd>").arg(user, password))))
        return false;
    // No update server to ask.
    if (!folder.writeFile(QStringLiteral("server.ini"), "[server]\nlanHost=\npublicPingHost=\n"))
        return false;

    DbManager db;
    S_NetworkTable entry;
    entry.idn = QStringLiteral("N9020A");
    // The host and port come from the running analyzer simulator, so start() must have started it
    // first.
    entry.ip = analyzer->host();
    entry.port = analyzer->port();
    entry.remark = QStringLiteral("bench rig");
    // The && chain stops at the first failed database write, and the remaining flags are then not
    // written.
    return db.setNetworkTable({entry}, kAnalyzerKind) && db.setConfigFlag(kBoardKind, true) &&
           db.setConfigFlag(kAnalyzerKind, true) && db.setConfigFlag(kAmmeterKind, true);
}

bool BenchRig::start()
{
    analyzer = std::make_unique<ScpiSimulator>(kAnalyzerIdentity);
    if (!analyzer->start()) {
        std::fprintf(stderr, "rig: the analyzer simulator cannot listen on 127.0.0.1\n");
        return false;
    }
    // Marker 1's X and Y queries get the fixed peak answers; the analyzer's identity comes from
    // its constructor.
    analyzer->setAnswer(":CALC:MARK1:X?", kPeakFrequency);
    analyzer->setAnswer(":CALC:MARK1:Y?", kPeakPower);
    if (!prepareFolder()) {
        std::fprintf(stderr, "rig: cannot write the application folder %s\n", qPrintable(folder.path()));
        return false;
    }
    // The board's terminal lives inside the throw-away folder, under the name "board".
    board = std::make_unique<BoardSimulator>(folder.filePath(QStringLiteral("board")));
    if (!board->isValid()) {
        std::fprintf(stderr, "rig: cannot create the board's terminal\n");
        return false;
    }
    // Created when the board link is up (see poll()).
    ammeter = std::make_unique<AmmeterSimulator>();
    ammeter->setRange(kAmmeterRange);
    ammeter->setReading(kAmmeterReading);
    // ZAVIX is told this path now, although the ammeter's terminal appears only later, in poll().
    const QString ammeterLink = folder.filePath(QStringLiteral("ammeter"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZAVIX_APP_FOLDER"), folder.path());
    // Both links go into one colon-separated list, board first. Both serial workers scan this same
    // list.
    env.insert(QStringLiteral("ZAVIX_SERIAL_PORTS"), board->linkPath() + QLatin1Char(':') + ammeterLink);
    // Pointing XDG_CONFIG_HOME into the folder keeps per-user settings that ZAVIX writes inside
    // the throw-away folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("xdg")));
    zavix.setProcessEnvironment(env);

    say(QStringLiteral("folder %1").arg(folder.path()));
    say(QStringLiteral("chip %1").arg(QLatin1String(kChip)));
    say(QStringLiteral("board %1").arg(board->linkPath()));
    say(QStringLiteral("ammeter %1").arg(ammeterLink));
    say(QStringLiteral("analyzer %1:%2").arg(analyzer->host()).arg(analyzer->port()));
    if (!recordPath.isEmpty()) {
        say(QStringLiteral("record %1").arg(recordPath));
        // An initial record is written before ZAVIX starts, so the file exists from the first
        // moment.
        writeRecord();
    }

    zavix.start(program, QStringList());
    if (!zavix.waitForStarted(10000)) {
        std::fprintf(stderr, "rig: cannot start %s: %s\n", qPrintable(program), qPrintable(zavix.errorString()));
        return false;
    }
    say(QStringLiteral("zavix started %1 (pid %2)").arg(program).arg(zavix.processId()));
    // The ticker starts only once the process has started, so poll() never runs after a failed
    // start.
    ticker.start();
    return true;
}

void BenchRig::stop()
{
    if (zavix.state() == QProcess::NotRunning)
        return;
    // terminate() asks ZAVIX to end. If it is still running 5 s later, it is killed. Using zavix
    // as the timer's context drops the lambda if the QProcess is destroyed first. The rig ends
    // later, through onProgramFinished.
    zavix.terminate();
    QTimer::singleShot(5000, &zavix, [this] {
        if (zavix.state() != QProcess::NotRunning)
            zavix.kill();
    });
}

void BenchRig::poll()
{
    // Both serial workers scan the same port list, each sending its own greeting to every port it
    // tries. The board ignores the ammeter's text, but the board's binary handshake left in the
    // meter's line buffer would spoil the meter's answer to its identification: the meter's
    // terminal appears only once the board link holds its own port.
    if (!boardReached && board->answerCount() > 0 && board->slaveOpenCount() > board->slaveCloseCount()) {
        boardReached = true;
        say(QStringLiteral("board connected"));
        // The ammeter's terminal is created at the path ZAVIX was given at start.
        if (!ammeter->start(folder.filePath(QStringLiteral("ammeter"))))
            std::fprintf(stderr, "rig: cannot create the ammeter's terminal\n");
    }
    // The ammeter counts as reached only after the board, once its "*IDN?" has arrived on the new
    // terminal.
    if (boardReached && !ammeterReached && ammeter->commands().contains(QStringLiteral("*IDN?"))) {
        ammeterReached = true;
        say(QStringLiteral("ammeter connected"));
    }
    if (!analyzerReached && analyzer->commands().contains(QStringLiteral("*IDN?"))) {
        analyzerReached = true;
        say(QStringLiteral("analyzer connected"));
    }
    if (!recordPath.isEmpty())
        writeRecord();
}

void BenchRig::onProgramFinished(int code, QProcess::ExitStatus status)
{
    ticker.stop();
    // An abnormal exit, such as a crash or a signal, is reported as 128, because the code is not
    // meaningful then.
    exitCode = status == QProcess::NormalExit ? code : 128;
    ended = true;
    say(QStringLiteral("zavix ended (exit code %1%2)")
            .arg(exitCode)
            .arg(status == QProcess::NormalExit ? QString() : QStringLiteral(", ended by a signal")));
    // This write is the final record, since the ticker has already stopped.
    if (!recordPath.isEmpty() && !writeRecord())
        std::fprintf(stderr, "rig: cannot write the record %s\n", qPrintable(recordPath));
    emit finished(exitCode);
}

// The record as JSON, rewritten (atomically) whenever it changed: the frames the board received
// ("cmd|oid:data ..."), the analyzer's and the ammeter's commands, and whether ZAVIX still runs.
bool BenchRig::writeRecord()
{
    QStringList frames;
    int rejected = 0;
    // Before start() has created the board, the frame list is empty. Frames that are not valid are
    // only counted, as "rejected".
    for (const SimFrame& frame : board ? board->frames() : QVector<SimFrame>()) {
        if (frame.valid)
            frames.append(frameText(frame));
        else
            ++rejected;
    }
    QJsonObject zavixState{{QStringLiteral("running"), !ended}};
    // exitCode is written only once ZAVIX has ended. Before that, only "running": true appears.
    if (ended)
        zavixState.insert(QStringLiteral("exitCode"), exitCode);
    const QJsonObject record{
        {QStringLiteral("folder"), folder.path()},
        {QStringLiteral("board"),
         QJsonObject{{QStringLiteral("link"), board ? board->linkPath() : QString()},
                     {QStringLiteral("frames"), jsonList(frames)},
                     {QStringLiteral("rejected"), rejected}}},
        {QStringLiteral("analyzer"),
         QJsonObject{{QStringLiteral("address"), QStringLiteral("%1:%2").arg(analyzer->host()).arg(analyzer->port())},
                     {QStringLiteral("commands"), jsonList(analyzer->commands())}}},
        {QStringLiteral("ammeter"),
         QJsonObject{{QStringLiteral("link"), folder.filePath(QStringLiteral("ammeter"))},
                     {QStringLiteral("commands"), jsonList(ammeter ? ammeter->commands() : QStringList())}}},
        {QStringLiteral("zavix"), zavixState}};
    const QByteArray text = QJsonDocument(record).toJson();
    // An unchanged record is not rewritten, so the 100 ms poll costs no disk writes.
    if (text == lastRecord)
        return true;
    QSaveFile file(recordPath);
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so readers never
    // see half a record. lastRecord is updated only after a successful commit, so a failed write
    // is tried again on the next poll.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return false;
    lastRecord = text;
    return true;
}
