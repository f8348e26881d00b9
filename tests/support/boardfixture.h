#pragma once

#include "boardsimulator.h"
#include "serialmanager.h"
#include "testappfolder.h"

#include <QTest>

#include <memory>

// One application folder with the fixture chips and one simulated board on a pseudo-terminal for
// the whole test executable: the board link is a process-wide singleton.
class BoardFixture
{
public:
    // The database from the given row files of the source tree (the fixture chips by default).
    bool start(const QStringList& sqlFiles = {QStringLiteral("data/base.sql"),
                                              QStringLiteral("tests/support/fixtures/pagehost.sql")})
    {
        if (!folder.buildDatabaseFromFiles(sqlFiles))
            return false;
        board = std::make_unique<BoardSimulator>(folder.filePath(QStringLiteral("board")));
        if (!board->isValid())
            return false;
        qputenv("ZAVIX_SERIAL_PORTS", board->linkPath().toLocal8Bit());
        SerialManager::instance();
        return true;
    }

    // Connects the link (after a page host dropped it) and waits until the worker says so.
    bool connectBoard()
    {
        SerialManager* link = SerialManager::instance();
        if (!QTest::qWaitFor([link]() { return !link->isConnected(); }, 3000))
            return false;
        return link->manualConnect(board->linkPath()) && link->isConnected();
    }

    void stop()
    {
        SerialManager::instance()->shutdown(3000);
        board.reset();
    }

    TestAppFolder folder;
    std::unique_ptr<BoardSimulator> board;
};

// The frames the board received from index `from` on.
inline QStringList framesSince(const BoardSimulator& board, int from)
{
    QStringList texts;
    const QVector<SimFrame> frames = board.frames();
    for (int i = from; i < frames.size(); ++i)
        texts.append(frameText(frames.at(i)));
    return texts;
}
