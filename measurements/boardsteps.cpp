/*
 * Collects, in order, the frames and waits a bench-test point sends to the board. Every builder
 * method appends to the step list and returns the same object so calls can be chained. idle() and
 * wait() add nothing for an unchecked row. workMode() pairs a request with workModeAccepted as its
 * answer check.
 */
#include "boardsteps.h"

#include "taviprotocol.h"

#include <QCoreApplication>

BoardSteps& BoardSteps::frame(const TaviPacket& request, std::function<bool(const TaviPacket&)> accepts,
                              const QString& failure)
{
    // A frame step carries a wait of 0, so isWait() is false for it.
    list.append(Step{TaviStep{request, std::move(accepts)}, failure, 0});
    return *this;
}

BoardSteps& BoardSteps::workMode(const TaviPacket& request, const QString& failure)
{
    return frame(request, &workModeAccepted, failure);
}

BoardSteps& BoardSteps::idle(const S_TestTable& idleRow)
{
    return idle(idleRow, QCoreApplication::translate("BenchTestDialog", "Set Mode(IDLE) Data is failed"));
}

BoardSteps& BoardSteps::idle(const S_TestTable& idleRow, const QString& failure)
{
    // An unchecked row adds no step, but the chain goes on.
    if (idleRow.enable == 0)
        return *this;
    return workMode(TaviProtocol::workModeRequest(TaviProtocol::WorkMode::Idle), failure);
}

BoardSteps& BoardSteps::measureMode(const S_TestTable& modeRow, const QString& rxFailure,
                                    const QString& txFailure)
{
    // Any nonzero data, negative included, chooses Receive.
    const bool rx = modeRow.data != 0;
    return workMode(TaviProtocol::workModeRequest(rx ? TaviProtocol::WorkMode::Receive
                                                     : TaviProtocol::WorkMode::TxCarrier),
                    rx ? rxFailure : txFailure);
}

BoardSteps& BoardSteps::wait(const S_TestTable& row)
{
    // A wait of 0 or less adds no step. A wait step has an empty frame and an empty failure.
    if (row.enable != 0 && row.data > 0)
        list.append(Step{TaviStep(), QString(), row.data});
    return *this;
}

bool BoardSteps::workModeAccepted(const TaviPacket& answer)
{
    const TaviItemList items = answer.items();
    for (int i = 0; i < items.size(); ++i) {
        const TaviItem item = items.at(i);
        // An answer is refused only by a WorkMode item whose reply is not Ok, so an answer with no
        // WorkMode item counts as accepted.
        if (item.oid == TaviProtocol::Oid::WorkMode && item.reply != TaviProtocol::Result::Ok)
            return false;
    }
    return true;
}
