#pragma once

#include <QtGlobal>
#include <QVector>

// The rule rows of the bench tests step like an odometer: the row with the lowest base Eid changes
// fastest, and a row that cannot advance is carried back to its Min. Pure functions, one set per
// kind of test, so the stepping and its end can be checked without a window.
namespace RuleStepping {

// What to do with the point the rows show now.
struct Decision
{
    bool measure = false; // the point is measured
    bool more = false;    // after advancing, another point follows
};

// Why a rule row cannot be run. Rows are refused before a run so that no count divides by a
// non-positive step and no stepping loops for ever.
enum class RowProblem
{
    None,
    MinAboveMax,
    StepNotPositive, // also a float step too small to change the value
};

// A register row of the power test: integers.
struct IntRow
{
    qint64 value = 0;
    qint64 step = 1;
    qint64 min = 0;
    qint64 max = 0;
};

RowProblem check(const IntRow& row);
// Min, Min + Step, ... not above Max; 0 for a row with Min above Max or a non-positive step.
quint64 valueCount(const IntRow& row);
// The product over the rows, in 64 bits; it stays at the largest value instead of wrapping.
quint64 pointCount(const QVector<IntRow>& rows);
bool canAdvance(const IntRow& row);
// Power and self tests: measure while some row can advance or every row is at Max.
Decision decide(const QVector<IntRow>& rows);
// The first row that can advance adds its step; the rows before it go back to Min. With no row
// able to advance every row goes back to Min.
void advance(QVector<IntRow>& rows);

// An item row of the self test: single-precision values.
struct FloatRow
{
    float value = 0;
    float step = 1;
    float min = 0;
    float max = 0;
};

RowProblem check(const FloatRow& row);
quint64 valueCount(const FloatRow& row);
quint64 pointCount(const QVector<FloatRow>& rows);
bool canAdvance(const FloatRow& row);
Decision decide(const QVector<FloatRow>& rows);
void advance(QVector<FloatRow>& rows);

// A rule row of the FM deviation test: "Fixed" rows keep their value, "Step" rows step.
struct FmRow
{
    float value = 0;
    float step = 1;
    float min = 0;
    float max = 0;
    bool stepping = false;
};

RowProblem check(const FmRow& row);
// Every FM point is measured; afterwards the first Step row that can advance adds its step (the
// Step rows before it go back to Min) and true is returned; false when no Step row can advance,
// which ends the run.
bool advance(QVector<FmRow>& rows);

// The Start button's ring after `handled` of `count` points: handled * 100 / count, at least 1.
int progress(quint64 handled, quint64 count);

} // namespace RuleStepping
