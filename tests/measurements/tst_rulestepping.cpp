// The odometer of the rule rows: the order of the points, where a run ends, the point counts and
// the refusal of rows that could never end.
#include "rulestepping.h"

#include <QtTest>

using namespace RuleStepping;

namespace {

using IntRows = QVector<IntRow>;

// Builds a row that begins at its Min: the braces put min in the first and third fields, step in
// the second and max in the fourth, and walk() prints the first field as the current value.
IntRow intRow(qint64 min, qint64 max, qint64 step)
{
    return IntRow{min, step, min, max};
}

// The points as "a,b" texts, with a trailing "!" for a point that is shown but not measured.
QStringList walk(IntRows rows, int limit = 1000)
{
    QStringList points;
    for (int i = 0; i < limit; ++i) {
        const Decision d = decide(rows);
        QStringList values;
        for (const IntRow& r : rows)
            values.append(QString::number(r.value));
        points.append(values.join(QLatin1Char(',')) + (d.measure ? QString() : QStringLiteral("!")));
        // Called on the last point as well; rows is a copy, so the caller never sees the advanced
        // values.
        advance(rows);
        if (!d.measure || !d.more)
            return points;
    }
    points.append(QStringLiteral("endless"));
    return points;
}

// Same walk over float rows; converting to double lets QString::number print short forms such as
// "0.5" and "0.8".
QStringList walk(QVector<FloatRow> rows, int limit = 1000)
{
    QStringList points;
    for (int i = 0; i < limit; ++i) {
        const Decision d = decide(rows);
        QStringList values;
        for (const FloatRow& r : rows)
            values.append(QString::number(double(r.value)));
        points.append(values.join(QLatin1Char(',')) + (d.measure ? QString() : QStringLiteral("!")));
        advance(rows);
        if (!d.measure || !d.more)
            return points;
    }
    points.append(QStringLiteral("endless"));
    return points;
}

} // namespace

// Registers the vector type so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(IntRows)

class TstRuleStepping : public QObject
{
    Q_OBJECT
private slots:
    void powerWalk_data();
    void powerWalk();
    void rowProblems_data();
    void rowProblems();
    void countsInSixtyFourBits();
    void selfFloatWalk();
    void floatStepTooSmallIsRefused();
    void fmFixedRowsKeepTheirValue();
    void progress_data();
    void progress();
};

void TstRuleStepping::powerWalk_data()
{
    QTest::addColumn<IntRows>("rows");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QStringList>("points");

    // The first row changes fastest: 2 values times 3 values gives 6 points.
    QTest::newRow("two rows, lowest changes fastest")
        << IntRows{intRow(0, 1, 1), intRow(0, 2, 1)} << quint64(6)
        << QStringList{"0,0", "1,0", "0,1", "1,1", "0,2", "1,2"};
    // Values print in decimal, so 0x10..0x12 reads as 16..18.
    QTest::newRow("registers 1A and 1B")
        << IntRows{intRow(0, 1, 1), intRow(0x10, 0x12, 1)} << quint64(6)
        << QStringList{"0,16", "1,16", "0,17", "1,17", "0,18", "1,18"};
    // 4 cannot advance and is not Max: shown, not measured, and the run ends.
    QTest::newRow("step that misses Max") << IntRows{intRow(0, 5, 2)} << quint64(3)
                                          << QStringList{"0", "2", "4!"};
    // A row with Min equal to Max yields one measured point and reports nothing more.
    QTest::newRow("one value") << IntRows{intRow(7, 7, 1)} << quint64(1) << QStringList{"7"};
    // 0x1FD..0x1FF is 509..511, so values above a byte must come through whole.
    QTest::newRow("above a byte") << IntRows{intRow(0x1FD, 0x1FF, 1)} << quint64(3)
                                  << QStringList{"509", "510", "511"};
}

void TstRuleStepping::powerWalk()
{
    QFETCH(IntRows, rows);
    QFETCH(quint64, count);
    QFETCH(QStringList, points);
    // The count includes a point that is shown but not measured, as with the 3 for "0,2,4!".
    QCOMPARE(pointCount(rows), count);
    QCOMPARE(walk(rows), points);
}

void TstRuleStepping::rowProblems_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("problem");
    QTest::newRow("sound") << qint64(0) << qint64(3) << qint64(1) << int(RowProblem::None);
    QTest::newRow("min above max") << qint64(4) << qint64(3) << qint64(1) << int(RowProblem::MinAboveMax);
    QTest::newRow("step 0") << qint64(0) << qint64(3) << qint64(0) << int(RowProblem::StepNotPositive);
    QTest::newRow("negative step") << qint64(0) << qint64(3) << qint64(-1) << int(RowProblem::StepNotPositive);
}

void TstRuleStepping::rowProblems()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(qint64, step);
    QFETCH(int, problem);
    const IntRow row = intRow(min, max, step);
    QCOMPARE(int(check(row)), problem);
    if (problem != int(RowProblem::None)) {
        // No count and no endless stepping for a refused row.
        QCOMPARE(valueCount(row), quint64(0));
        // One refused row makes the whole product zero, even beside a sound two-value row.
        QCOMPARE(pointCount({row, intRow(0, 1, 1)}), quint64(0));
    }
}

void TstRuleStepping::countsInSixtyFourBits()
{
    // 65536^3 = 2^48 points: beyond 32 bits.
    const IntRow wide = intRow(0, 0xFFFF, 1);
    QCOMPARE(pointCount({wide, wide, wide}), quint64(1) << 48);
    // Eight rows of 2^31 values each do not wrap around to a small number.
    const IntRow huge = intRow(0, 0x7FFFFFFF, 1);
    // 2^31 to the eighth power is 2^248, so the count stops at the largest quint64 instead of
    // wrapping around.
    QCOMPARE(pointCount(IntRows(8, huge)), std::numeric_limits<quint64>::max());
}

void TstRuleStepping::selfFloatWalk()
{
    // Fields read as value, step, min, max: 0..1 by 0.5 gives 3 values and 1..2 by 1 gives 2, so
    // there are 6 points.
    const QVector<FloatRow> rows{FloatRow{0, 0.5f, 0, 1}, FloatRow{1, 1, 1, 2}};
    QCOMPARE(pointCount(rows), quint64(6));
    QCOMPARE(walk(rows), (QStringList{"0,1", "0.5,1", "1,1", "0,2", "0.5,2", "1,2"}));
    // A step that misses Max in floats, as in integers.
    QCOMPARE(walk(QVector<FloatRow>{FloatRow{0, 0.4f, 0, 1}}).last(), QStringLiteral("0.8!"));
}

void TstRuleStepping::floatStepTooSmallIsRefused()
{
    // Near 3e7, neighbouring floats are 2 apart, so a step of 1 could not carry the value to Max;
    // the row is refused as StepTooSmall.
    QCOMPARE(int(check(FloatRow{0, 1, 0, 3e7f})), int(RowProblem::StepTooSmall));
    QCOMPARE(int(check(FloatRow{0, 0, 0, 1})), int(RowProblem::StepNotPositive));
    QCOMPARE(valueCount(FloatRow{0, 1, 0, 3e7f}), quint64(0));
}

void TstRuleStepping::fmFixedRowsKeepTheirValue()
{
    // The bool marks a row that steps. The unmarked first row stays at 5 although its range is
    // 0..9. The second row steps 0..1 by 1, and the third steps 3..5 by 2, giving 2 times 2
    // points. The do/while records the starting point before the first advance, and advance()
    // returns false once every row has wrapped; the cap of 100 guards against an endless loop.
    QVector<FmRow> rows{FmRow{5, 1, 0, 9, false}, FmRow{0, 1, 0, 1, true}, FmRow{3, 2, 3, 5, true}};
    QStringList seen;
    do {
        seen.append(QStringLiteral("%1,%2,%3").arg(rows[0].value).arg(rows[1].value).arg(rows[2].value));
    } while (advance(rows) && seen.size() < 100);
    QCOMPARE(seen, (QStringList{"5,0,3", "5,1,3", "5,0,5", "5,1,5"}));
    // A step of 0 is accepted on a row that does not step and refused on one that does.
    QCOMPARE(int(check(FmRow{0, 0, 0, 1, false})), int(RowProblem::None));
    QCOMPARE(int(check(FmRow{0, 0, 0, 1, true})), int(RowProblem::StepNotPositive));
}

void TstRuleStepping::progress_data()
{
    QTest::addColumn<quint64>("handled");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<int>("percent");
    // 1 of 6 is 16.67 percent and comes out as 16, so the result is cut down, not rounded.
    QTest::newRow("first of 6") << quint64(1) << quint64(6) << 16;
    QTest::newRow("last of 6") << quint64(6) << quint64(6) << 100;
    // 1 of 1000 would cut down to 0; 1 is shown instead.
    QTest::newRow("rounds to 0 shows 1") << quint64(1) << quint64(1000) << 1;
    // Multiplying 2^62 by 100 would overflow 64 bits, yet the expected result is 50.
    QTest::newRow("huge count") << (quint64(1) << 62) << (quint64(1) << 63) << 50;
}

void TstRuleStepping::progress()
{
    QFETCH(quint64, handled);
    QFETCH(quint64, count);
    QFETCH(int, percent);
    QCOMPARE(RuleStepping::progress(handled, count), percent);
}

QTEST_GUILESS_MAIN(TstRuleStepping)
#include "tst_rulestepping.moc"
