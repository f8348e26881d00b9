/*
 * Checks, counts and advances the rule rows of the bench tests. `check` refuses a row,
 * `valueCount` gives an accepted row's number of values, and `pointCount` multiplies them over the
 * rows without wrapping. FM rows advance by their own rule: Fixed rows are skipped, and a Step row
 * that cannot advance goes back to Min like an odometer digit.
 */
#include "rulestepping.h"

#include <limits>

namespace RuleStepping {

namespace {

constexpr quint64 kMaxCount = std::numeric_limits<quint64>::max();

template <typename Rows> quint64 product(const Rows& rows)
{
    quint64 total = 1;
    for (const auto& row : rows) {
        const quint64 n = valueCount(row);
        // One refused or empty row makes the whole product 0, so a run with such a row counts no
        // points.
        if (n == 0)
            return 0;
        // With total 2^40 and n 2^30, total is above max / n, so the product stays at the largest
        // 64-bit value instead of wrapping.
        total = total > kMaxCount / n ? kMaxCount : total * n;
    }
    return total;
}

// The row an FM Step row steps as.
FloatRow stepped(const FmRow& row)
{
    return FloatRow{row.value, row.step, row.min, row.max};
}

} // namespace

RowProblem check(const IntRow& row)
{
    if (row.min > row.max)
        return RowProblem::MinAboveMax;
    if (row.step <= 0)
        return RowProblem::StepNotPositive;
    return RowProblem::None;
}

quint64 valueCount(const IntRow& row)
{
    if (check(row) != RowProblem::None)
        return 0;
    // With min 0, max 10 and step 3 this gives 10 / 3 + 1 = 4 values (0, 3, 6, 9).
    return quint64(row.max - row.min) / quint64(row.step) + 1;
}

quint64 pointCount(const QVector<IntRow>& rows)
{
    return product(rows);
}

// Whether a float row's step moves its value, at both ends of its range.
RowProblem stepProblem(const FloatRow& row)
{
    if (!(row.step > 0))
        return RowProblem::StepNotPositive;
    // With min 1e8 and step 1 in float, 1e8 + 1 rounds back to 1e8, so the value would never move
    // and stepping would never end.
    if (row.min + row.step == row.min || row.max + row.step == row.max)
        return RowProblem::StepTooSmall;
    return RowProblem::None;
}

RowProblem check(const FloatRow& row)
{
    if (row.min > row.max)
        return RowProblem::MinAboveMax;
    return stepProblem(row);
}

quint64 valueCount(const FloatRow& row)
{
    if (check(row) != RowProblem::None)
        return 0;
    // Repeated addition in single precision, as the run steps.
    quint64 n = 0;
    // The count is kept in float so it matches the run's own additions, which can differ from (max
    // - min) / step + 1 through rounding.
    for (float v = row.min; v <= row.max; v += row.step)
        ++n;
    return n;
}

quint64 pointCount(const QVector<FloatRow>& rows)
{
    return product(rows);
}

RowProblem check(const FmRow& row)
{
    if (!row.stepping)
        return RowProblem::None;
    // The row is checked from Min because advance carries a Step row back to Min, so every run
    // walks the range from there.
    const FloatRow fromMin{row.min, row.step, row.min, row.max};
    // A row that cannot advance from Min gives a single point and cannot loop, so its step is not
    // checked.
    if (!canAdvance(fromMin))
        return RowProblem::None;
    return stepProblem(fromMin);
}

bool advance(QVector<FmRow>& rows)
{
    for (FmRow& row : rows) {
        if (!row.stepping)
            continue;
        if (canAdvance(stepped(row))) {
            row.value += row.step;
            return true;
        }
        row.value = row.min;
    }
    return false;
}

int progress(quint64 handled, quint64 count)
{
    if (count == 0)
        return 1;
    // long double keeps handled * 100 from overflowing; 1 of 300 gives 0.33, truncated to 0, and
    // is returned as 1.
    const quint64 percent = handled >= count ? 100 : quint64((long double)handled * 100 / count);
    return percent == 0 ? 1 : int(percent);
}

} // namespace RuleStepping
