/*
 * Tests ScpiNumber's parsers directly, with no event loop or sockets. Table rows list accepted
 * answer forms and ones that must be rejected. Each test presets its output variable to -7, so a
 * failed parse can be shown to leave it untouched; the float check requires only that it stays
 * finite.
 */
#include "scpinumber.h"

#include <QtTest>

#include <cmath>
#include <limits>

// The one reader of numeric instrument answers, on its own: the forms instruments send, and what is
// no reading although a lenient conversion would take it (or take it for 0).
class TestScpiNumber : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseFloatAndInt_data();
    void parseFloatAndInt();
};

void TestScpiNumber::parse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("signed integer") << "+12" << true << 12.0;
    QTest::newRow("fixed point") << "-12.5" << true << -12.5;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "4.3392E+08" << true << 433920000.0;
    QTest::newRow("signed mantissa and exponent") << "+1.0E-3" << true << 0.001;
    QTest::newRow("lower-case exponent") << "-2.345e01" << true << -23.45;
    QTest::newRow("exponent without sign") << "1E3" << true << 1000.0;
    QTest::newRow("line end") << " 1.5\n" << true << 1.5;
    QTest::newRow("carriage return and line feed") << "\t1.5E-01\r\n" << true << 0.15;
    QTest::newRow("zero") << "0" << true << 0.0;
    // 9.8E37 is accepted, while the nearby codes in the rows below are rejected.
    QTest::newRow("largest plain value") << "9.8E37" << true << 9.8e37;
    // Underflow is accepted as 0, but overflow (1E999) is rejected.
    QTest::newRow("too small for a double") << "9E-793" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << " \r\n" << false << 0.0;
    QTest::newRow("word") << "OL" << false << 0.0;
    QTest::newRow("NAN") << "NAN" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("INF") << "INF" << false << 0.0;
    QTest::newRow("not-a-number code") << "9.91E37" << false << 0.0;
    QTest::newRow("infinity code") << "9.9E37" << false << 0.0;
    QTest::newRow("negative infinity code") << "-9.9E+37" << false << 0.0;
    QTest::newRow("overflow") << "1E999" << false << 0.0;
    QTest::newRow("unit after blank") << "-12.5 dBm" << false << 0.0;
    QTest::newRow("unit attached") << "1.5V" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("exponent without digits") << "1E" << false << 0.0;
    QTest::newRow("blank inside") << "1 .5" << false << 0.0;
    QTest::newRow("two values") << "1.5,2.5" << false << 0.0;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
    QTest::newRow("two signs") << "+-1" << false << 0.0;
    QTest::newRow("two lines") << "1.5\n2.5" << false << 0.0;
}

void TestScpiNumber::parse()
{
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // A German default locale must not change how an instrument's number reads.
    QLocale::setDefault(QLocale(QLocale::German));
    double got = -7;
    const bool parsed = ScpiNumber::parse(answer, &got);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(parsed, ok);
    QCOMPARE(got, ok ? value : -7.0); // untouched on failure
}

void TestScpiNumber::parseFloatAndInt_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("floatOk");
    QTest::addColumn<bool>("intOk");
    QTest::addColumn<int>("intValue");
    QTest::newRow("frequency") << "4.3392E+08" << true << true << 433920000;
    // Half values round away from zero: -2.5 gives -3, not -2.
    QTest::newRow("rounds half away from zero") << "-2.5" << true << true << -3;
    QTest::newRow("largest int") << "2147483647" << true << true << 2147483647;
    // 2147483648 is one above the largest int, so it parses as a float but not as an int.
    QTest::newRow("beyond int") << "2147483648" << true << false << 0;
    // 1E39 is above the largest float (about 3.4E38), so both parses fail.
    QTest::newRow("beyond float") << "1E39" << false << false << 0;
    QTest::newRow("garbage") << "x" << false << false << 0;
}

void TestScpiNumber::parseFloatAndInt()
{
    QFETCH(QString, answer);
    QFETCH(bool, floatOk);
    QFETCH(bool, intOk);
    QFETCH(int, intValue);
    float f = -7;
    QCOMPARE(ScpiNumber::parseFloat(answer, &f), floatOk);
    // Whatever the result, the float output must never become infinite or NaN.
    QVERIFY(std::isfinite(f));
    int i = -7;
    QCOMPARE(ScpiNumber::parseInt(answer, &i), intOk);
    QCOMPARE(i, intOk ? intValue : -7);
}

// APPLESS_MAIN is enough because parsing needs no application object or event loop.
QTEST_APPLESS_MAIN(TestScpiNumber)
#include "tst_scpinumber.moc"
