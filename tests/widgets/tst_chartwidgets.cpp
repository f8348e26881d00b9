// The plot library's header uses the foreach keyword that the project switches off.
#undef QT_NO_FOREACH

#include "linechart.h"
#include "progressbutton.h"
#include "regextextedit.h"

#include <QClipboard>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>
#include <qcustomplot.h>

// Qt Test runs the private slots in declaration order, and each slot with a _data twin runs once
// for every row the twin adds.
class TestChartWidgets : public QObject
{
    Q_OBJECT

private slots:
    void chartScrollsX_data();
    void chartScrollsX();
    void chartWidensY();
    void chartClearRestoresRanges();
    void progressClamps_data();
    void progressClamps();
    void clickRunsTheAnimationWithZeroDuration();
    void progressPaints();
    void typedKeys_data();
    void typedKeys();
    void pasteKeepsMatchingPrefix_data();
    void pasteKeepsMatchingPrefix();
    void emptyOrInvalidPatternLetsAllThrough();
};

void TestChartWidgets::chartScrollsX_data()
{
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("newUpper");
    QTest::newRow("integer span") << 10.0 << 12.5 << 2.5 << 12.5;
    QTest::newRow("span truncated") << 10.7 << 12.0 << 2.0 << 12.0;
    QTest::newRow("inside window") << 10.0 << 4.0 << 0.0 << 10.0;
}

void TestChartWidgets::chartScrollsX()
{
    QFETCH(double, upper);
    QFETCH(double, x);
    QFETCH(double, lower);
    QFETCH(double, newUpper);
    LineChart chart;
    // The lower edge is 0 in every row, so upper is also the window's width.
    chart.setXRange(0, upper);
    chart.addData(x, 0);
    QCOMPARE(chart.plotWidget()->xAxis->range().lower, lower);
    QCOMPARE(chart.plotWidget()->xAxis->range().upper, newUpper);
    QCOMPARE(chart.plotWidget()->graph(0)->dataCount(), 1);
}

// Y never scrolls; its range only widens to take in each point. Starting at [-50, -20], -10 lifts
// the top and -90 drops the bottom. The point -30 is already inside, so the range stays [-90,
// -10].
void TestChartWidgets::chartWidensY()
{
    LineChart chart;
    chart.setXLabel(QStringLiteral("Time(s)"));
    chart.setYLabel(QStringLiteral("RSSI(dbm)"));
    chart.setYRange(-50, -20);
    chart.addData(1, -10);
    chart.addData(2, -90);
    chart.addData(3, -30);
    QCOMPARE(chart.plotWidget()->yAxis->range().lower, -90.0);
    QCOMPARE(chart.plotWidget()->yAxis->range().upper, -10.0);
    QCOMPARE(chart.plotWidget()->graph(0)->dataCount(), 3);
    QCOMPARE(chart.plotWidget()->xAxis->label(), QStringLiteral("Time(s)"));
    QCOMPARE(chart.plotWidget()->yAxis->label(), QStringLiteral("RSSI(dbm)"));
}

// clear() must bring back the X and Y ranges that held before any data arrived, whether they came
// from construction or from setXRange and setYRange. It must also leave exactly one empty graph
// that takes new data.
void TestChartWidgets::chartClearRestoresRanges()
{
    LineChart fresh;
    const QCPRange initialX = fresh.plotWidget()->xAxis->range();
    // A point far past the default window makes the window scroll before the clear.
    fresh.addData(initialX.upper + 100, 1000);
    fresh.clear();
    QCOMPARE(fresh.plotWidget()->xAxis->range(), initialX);
    QCOMPARE(fresh.plotWidget()->graphCount(), 1);
    QCOMPARE(fresh.plotWidget()->graph(0)->dataCount(), 0);

    LineChart chart;
    chart.setXRange(0, 60);
    chart.setYRange(1.5, 3.6);
    chart.addData(100, 5);
    chart.clear();
    QCOMPARE(chart.plotWidget()->xAxis->range(), QCPRange(0, 60));
    QCOMPARE(chart.plotWidget()->yAxis->range(), QCPRange(1.5, 3.6));
    // After the clear, graph(0) still accepts points.
    chart.addData(1, 2);
    QCOMPARE(chart.plotWidget()->graph(0)->dataCount(), 1);
}

// Rows give the progress set first, the value set while the spy listens, the value expected to be
// stored and the number of progressChanged signals. Values clamp to 0..100, so 150 stores 100 and
// -5 stores 0. Setting the value already stored emits nothing.
void TestChartWidgets::progressClamps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("emits");
    QTest::newRow("above") << 0 << 150 << 100 << 1;
    QTest::newRow("below") << 50 << -5 << 0 << 1;
    QTest::newRow("same") << 40 << 40 << 40 << 0;
    QTest::newRow("plain") << 0 << 37 << 37 << 1;
}

void TestChartWidgets::progressClamps()
{
    QFETCH(int, start);
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(int, emits);
    ProgressButton button(QStringLiteral("Start"));
    button.setProgress(start);
    // The spy is made after the first setProgress, so only the second call is counted.
    QSignalSpy spy(&button, &ProgressButton::progressChanged);
    button.setProgress(value);
    QCOMPARE(button.progress(), stored);
    QCOMPARE(spy.count(), emits);
    if (emits)
        QCOMPARE(spy.at(0).at(0).toInt(), stored);
    // The progress can also be read through the meta-object property of the same name.
    QCOMPARE(button.property("progress").toInt(), stored);
    QCOMPARE(button.sizeHint(), QSize(80, 80));
}

// The animation's default duration is 100. A click sets it to 0 and runs the animation up to 100,
// and onStartAnimation puts the duration back to 100.
void TestChartWidgets::clickRunsTheAnimationWithZeroDuration()
{
    ProgressButton button(QStringLiteral("Start"));
    QCOMPARE(button.progressAnimation()->duration(), 100);
    button.click();
    QCOMPARE(button.progressAnimation()->duration(), 0);
    // QTRY_COMPARE keeps processing events until the animation has set the progress to 100, even
    // with a zero duration.
    QTRY_COMPARE(button.progress(), 100);
    button.setProgress(0);
    button.onStartAnimation();
    QCOMPARE(button.progressAnimation()->duration(), 100);
    button.onStopAnimation();
    QCOMPARE(button.progressAnimation()->state(), QAbstractAnimation::Stopped);
}

void TestChartWidgets::progressPaints()
{
    ProgressButton button;
    // The 80 by 80 size matches the button's size hint, so (40, 2) is the horizontal centre, two
    // pixels below the top edge.
    button.resize(80, 80);
    button.setRingColor(Qt::green);
    button.setProgressColor(Qt::red);
    const QImage empty = button.grab().toImage();
    button.setProgress(100);
    const QImage full = button.grab().toImage();
    // The top of the ring turns from the ring colour to the progress colour.
    const QColor before = empty.pixelColor(40, 2);
    const QColor after = full.pixelColor(40, 2);
    // The check uses colour thresholds rather than exact values, and on failure it prints the name
    // of the sampled colour.
    QVERIFY2(before.green() > 150 && before.red() < 100, qPrintable(before.name()));
    QVERIFY2(after.red() > 150 && after.green() < 100, qPrintable(after.name()));
}

// Rows give the starting text, the key and the text it carries, and the text expected after the
// press with the cursor at the end. Under the hex pattern C is accepted, while g and a space are
// refused. Backspace deletes as usual and leaves "A", which still matches.
void TestChartWidgets::typedKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hex digit") << "AB" << int(Qt::Key_C) << "C"
                               << "ABC";
    QTest::newRow("non hex letter") << "AB" << int(Qt::Key_G) << "g"
                                    << "AB";
    QTest::newRow("blank") << "AB" << int(Qt::Key_Space) << " "
                           << "AB";
    QTest::newRow("backspace") << "AB" << int(Qt::Key_Backspace) << ""
                               << "A";
}

void TestChartWidgets::typedKeys()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    RegexTextEdit edit(start);
    QVERIFY(edit.setPattern(QStringLiteral("^[0-9A-Fa-f]*$")));
    edit.moveCursor(QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
    QCOMPARE(edit.toPlainText(), expected);
    // Every row ends with text that matches the pattern, because a refused key leaves the text as
    // it was.
    QVERIFY(edit.isTextMatched());
}

// Rows give the clipboard text pasted after "00" and the expected result. Pasted text is kept only
// up to its first character that would break the pattern. In "12x45" the x stops it, so "45" is
// dropped even though it is hex, giving "0012". "z1" adds nothing.
void TestChartWidgets::pasteKeepsMatchingPrefix_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("third not hex") << "12x45"
                                   << "0012";
    QTest::newRow("all hex") << "beef"
                             << "00beef";
    QTest::newRow("first not hex") << "z1"
                                   << "00";
}

void TestChartWidgets::pasteKeepsMatchingPrefix()
{
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    RegexTextEdit edit(QStringLiteral("00"));
    edit.setPattern(QStringLiteral("^[0-9A-Fa-f]*$"));
    edit.moveCursor(QTextCursor::End);
    // The clipboard takes ownership of each QMimeData set on it, so neither object is deleted
    // here.
    auto* mime = new QMimeData;
    mime->setText(pasted);
    QApplication::clipboard()->setMimeData(mime);
    edit.paste();
    QCOMPARE(edit.toPlainText(), expected);
    // Clipboard data that holds an image and no text pastes nothing.
    auto* image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(image);
    edit.paste();
    QCOMPARE(edit.toPlainText(), expected);
}

void TestChartWidgets::emptyOrInvalidPatternLetsAllThrough()
{
    // With no pattern, filterText returns its input unchanged.
    RegexTextEdit edit{QString()};
    QCOMPARE(edit.filterText(QStringLiteral("x y!")), QStringLiteral("x y!"));
    // An invalid pattern makes setPattern return false. The pattern is still stored, and matching
    // then lets everything through.
    QVERIFY(!edit.setPattern(QStringLiteral("([")));
    QVERIFY(edit.isMatched(QStringLiteral("anything")));
    QCOMPARE(edit.pattern(), QStringLiteral("(["));
    // Clearing the pattern lets in g, a key the hex tests refuse.
    edit.setPattern(QString());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
    QApplication::sendEvent(&edit, &press);
    QCOMPARE(edit.toPlainText(), QStringLiteral("g"));
    // Unanchored patterns match anywhere.
    edit.setPattern(QStringLiteral("[0-9]"));
    QVERIFY(edit.isMatched(QStringLiteral("ab1")));
    QVERIFY(!edit.isMatched(QStringLiteral("ab")));
}

QTEST_MAIN(TestChartWidgets)
#include "tst_chartwidgets.moc"
