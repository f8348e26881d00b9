#pragma once

#include <QString>

class QObject;

// The one bench or communication run of the program. The board serves every window, and a run's
// nested loops would let a second window's Start run its whole test on the same board in the
// middle of the first; so a run claims the board for its window and releases it when it ends,
// and another window's Start is refused with the name of the running test.
//
// GUI thread only. A window that is destroyed releases its claim with it.
class RunningTest
{
public:
    // Claims the board for `owner`'s run of `test`: true when free or already held by `owner`.
    static bool claim(const QObject* owner, const QString& test);
    // Releases `owner`'s claim; nothing when it holds none.
    static void release(const QObject* owner);
    // The test whose run holds the board; empty when none does.
    static QString name();
    // The refusal of a Start while another test runs, naming that test.
    static QString refusal();
};
