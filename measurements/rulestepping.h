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
    StepNotPositive,
    StepTooSmall, // a positive float step that cannot change the value
};

// A rule row: integers for the power test's registers (`IntRow`), single precision for the self
// test's items (`FloatRow`).
template <typename T> struct Row
{
    T value = 0;
    T step = 1;
    T min = 0;
    T max = 0;
};
using IntRow = Row<qint64>;
using FloatRow = Row<float>;

// A float step is also refused when it is too small to change Min or Max.
RowProblem check(const IntRow& row);
RowProblem check(const FloatRow& row);
// Min, Min + Step, ... not above Max (floats by repeated single-precision addition, as the run
// steps); 0 for a refused row.
quint64 valueCount(const IntRow& row);
quint64 valueCount(const FloatRow& row);
// The product over the rows, in 64 bits; it stays at the largest value instead of wrapping.
quint64 pointCount(const QVector<IntRow>& rows);
quint64 pointCount(const QVector<FloatRow>& rows);

template <typename T> bool canAdvance(const Row<T>& row)
{
    return row.value != row.max && row.value + row.step <= row.max;
}

// Power and self tests: measure while some row can advance or every row is at Max.
template <typename T> Decision decide(const QVector<Row<T>>& rows)
{
    Decision d;
    bool allAtMax = true;
    for (const Row<T>& row : rows) {
        if (canAdvance(row)) {
            d.measure = true;
            d.more = true;
            return d;
        }
        if (row.value != row.max)
            allAtMax = false;
    }
    d.measure = allAtMax;
    return d;
}

// The first row that can advance adds its step; the rows before it go back to Min. With no row
// able to advance every row goes back to Min.
template <typename T> void advance(QVector<Row<T>>& rows)
{
    for (Row<T>& row : rows) {
        if (canAdvance(row)) {
            row.value += row.step;
            return;
        }
        row.value = row.min;
    }
}

// A rule row of the FM deviation test: "Fixed" rows keep their value, "Step" rows step.
struct FmRow
{
    float value = 0;
    float step = 1;
    float min = 0;
    float max = 0;
    bool stepping = false;
};

// A Step row is refused only when it would never end: from Min it can advance, and its step is not
// positive or too small to move the value. Min above Max (one point at Min) and Min equal to Max
// (one point, whatever the step) run.
RowProblem check(const FmRow& row);
// Every FM point is measured; afterwards the first Step row that can advance adds its step (the
// Step rows before it go back to Min) and true is returned; false when no Step row can advance,
// which ends the run.
bool advance(QVector<FmRow>& rows);

// The Start button's ring after `handled` of `count` points: handled * 100 / count, at least 1.
int progress(quint64 handled, quint64 count);

} // namespace RuleStepping
