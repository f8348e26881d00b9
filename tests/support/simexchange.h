#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <chrono>

// One command an instrument simulator received, with when the first of its bytes was read and
// when its answer had been handed to the line (monotonic clock). `answered` stays at the clock's
// epoch for a command that got no answer (not a query, ignored, or silent).
struct SimExchange
{
    QString command;
    std::chrono::steady_clock::time_point arrived;
    std::chrono::steady_clock::time_point answered;

    bool isAnswered() const { return answered != std::chrono::steady_clock::time_point(); }
};

// The commands of a log, in order.
inline QStringList simCommands(const QVector<SimExchange>& exchanges)
{
    QStringList texts;
    for (const SimExchange& e : exchanges)
        texts.append(e.command);
    return texts;
}
