#pragma once

#include "dbrecords.h"
#include "tavipacket.h"
#include "tavistep.h"

#include <QString>
#include <QVector>

// What a point of a bench test does on the board, in order: its frames, each with the warning of
// its failure, and the timed waits between them. A test window builds one per stretch of a point
// and hands it to BenchTestDialog::runBoardSteps(), which sends the frames between two waits that
// are not 0 in one hand-over to the link.
class BoardSteps
{
public:
    struct Step
    {
        // Empty for a wait.
        TaviStep frame;
        QString failure;
        int waitMs = 0;
        bool isWait() const { return waitMs > 0; }
    };

    // A frame that goes out only after the one before it was answered and accepted; `failure`
    // is warned when it is not answered or `accepts` refuses its answer.
    BoardSteps& frame(const TaviPacket& request, std::function<bool(const TaviPacket&)> accepts,
                      const QString& failure);
    // A work-mode request of the caller's making (a mode, a Tx modulation); `failure` is warned
    // when it is not answered or the board does not take the mode.
    BoardSteps& workMode(const TaviPacket& request, const QString& failure);
    // IDLE, when the row is checked, with the bench windows' shared warning or `failure`.
    BoardSteps& idle(const S_TestTable& idleRow);
    BoardSteps& idle(const S_TestTable& idleRow, const QString& failure);
    // Rx for a row whose `data` is not 0, else Tx Carrier, each with its own failure warning.
    BoardSteps& measureMode(const S_TestTable& modeRow, const QString& rxFailure, const QString& txFailure);
    // The row's `data` ms, when the row is checked.
    BoardSteps& wait(const S_TestTable& row);

    const QVector<Step>& steps() const { return list; }

    // Whether the board's answer to a work-mode request took the mode.
    static bool workModeAccepted(const TaviPacket& answer);

private:
    QVector<Step> list;
};
