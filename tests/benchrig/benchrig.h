#pragma once

#include "testappfolder.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class AmmeterSimulator;
class BoardSimulator;
class ScpiSimulator;

// The bench without hardware: a throw-away application folder (the fixture chip ZX101 with its power
// test setup, the analyzer's address and the auto-connect flags), the Tavi board and the ammeter on
// pseudo-terminals, the spectrum analyzer on loopback, and ZAVIX started on them. Runs until ZAVIX
// ends (or the rig is asked to stop, which ends ZAVIX first); says on standard output where
// everything is and when each device has been reached, and keeps the simulators' records in a file
// when asked to.
class BenchRig : public QObject
{
    Q_OBJECT
public:
    // The chip whose main window ZAVIX opens.
    static const char* const kChip;

    BenchRig(const QString& program, const QString& recordPath);
    ~BenchRig() override;

    // False (with a line on standard error) when the folder, a simulator or ZAVIX could not start.
    bool start();
    // Ends ZAVIX (politely, then by force) and so the rig.
    void stop();

signals:
    // ZAVIX has ended; the record (if any) is final.
    void finished(int exitCode);

private:
    bool prepareFolder();
    void poll();
    void onProgramFinished(int exitCode, QProcess::ExitStatus status);
    bool writeRecord();
    void say(const QString& line);

    QString program;
    QString recordPath;
    TestAppFolder folder;
    std::unique_ptr<BoardSimulator> board;
    std::unique_ptr<AmmeterSimulator> ammeter;
    std::unique_ptr<ScpiSimulator> analyzer;
    QProcess zavix;
    QTimer ticker;

    bool boardReached = false;
    bool ammeterReached = false;
    bool analyzerReached = false;
    bool ended = false;
    int exitCode = -1;
    QByteArray lastRecord;
};
