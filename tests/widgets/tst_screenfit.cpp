// Where a window goes on a screen smaller than it wants: its size bounded by the room its frame
// leaves on the free area, and its frame moved by as little as it takes onto the area.
#include "screenfit.h"

#include <QtTest>

// Needed so that QMargins can be used as a QTest data column.
Q_DECLARE_METATYPE(QMargins)

class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
};

void TestScreenFit::fit_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");
    const QRect laptop(0, 0, 1366, 768);
    // Frame margins of 1 left, 20 top, 1 right and 5 bottom, so the frame adds 2 to the width and
    // 25 to the height.
    const QMargins openbox(1, 20, 1, 5);
    const QSize none(0, 0);
    QTest::newRow("fits where it is") << laptop << openbox << QSize(826, 400) << none << QPoint(268, 144)
                                      << QSize(826, 400) << QPoint(268, 144);
    // Height room is 768 - 20 - 5 = 743; the width 1017 + 2 fits, so only the height is cut, and
    // the frame top moves to 0.
    QTest::newRow("eight power rows: cut to the room, moved up")
        << laptop << openbox << QSize(1017, 901) << QSize(1017, 300) << QPoint(173, 0) << QSize(1017, 743)
        << QPoint(173, 0);
    // The frame is 448 + 25 = 473 high; its bottom at 973 passes 768, so it moves up to 768 - 473
    // = 295.
    QTest::newRow("bottom edge below the screen: moved up")
        << laptop << openbox << QSize(768, 448) << none << QPoint(300, 500) << QSize(768, 448)
        << QPoint(300, 768 - 448 - 25);
    // The frame is 1208 + 2 = 1210 wide, so the right edge at 1610 moves left until it lands on
    // 1366, giving x = 156.
    QTest::newRow("right edge beyond the screen: moved left")
        << laptop << openbox << QSize(1208, 449) << none << QPoint(400, 100) << QSize(1208, 449)
        << QPoint(1366 - 1210, 100);
    QTest::newRow("title bar above the screen: moved down")
        << laptop << openbox << QSize(800, 500) << none << QPoint(10, -30) << QSize(800, 500)
        << QPoint(10, 0);
    // Both sides are cut to the room, 1366 - 2 by 743, and the frame moves back onto the area at
    // its corner.
    QTest::newRow("wider and taller than the room") << laptop << openbox << QSize(2000, 1200) << none
                                                    << QPoint(-50, -50) << QSize(1364, 743) << QPoint(0, 0);
    // Room is 740 - 24 = 716 high, and the frame's top is clamped to the area's top at 28, not to
    // 0.
    QTest::newRow("a panel at the top: the free area starts below it")
        << QRect(0, 28, 1366, 740) << QMargins(0, 24, 0, 0) << QSize(1017, 901) << none << QPoint(173, 0)
        << QSize(1017, 716) << QPoint(173, 28);
    // The area's own origin counts: x 1800 lies left of the screen at 1920, so the frame moves
    // right onto it.
    QTest::newRow("a second screen to the right")
        << QRect(1920, 0, 1366, 768) << openbox << QSize(1017, 901) << none << QPoint(1800, 100)
        << QSize(1017, 743) << QPoint(1920, 0);
    // The least size wins over the room: the window stays 1100x650, overhanging the area, with its
    // frame at the area's corner.
    QTest::newRow("least size larger than the room: the title bar stays reachable")
        << QRect(0, 0, 1024, 600) << openbox << QSize(1100, 700) << QSize(1100, 650) << QPoint(0, 0)
        << QSize(1100, 650) << QPoint(0, 0);
    QTest::newRow("no window manager: no frame") << laptop << QMargins() << QSize(1017, 901) << none
                                                 << QPoint(0, 0) << QSize(1017, 768) << QPoint(0, 0);
    // An empty area leaves the wanted size and position untouched and ignores the least size.
    QTest::newRow("a screen that tells nothing") << QRect() << openbox << QSize(1017, 901) << QSize(100, 100)
                                                 << QPoint(5, 5) << QSize(1017, 901) << QPoint(5, 5);
}

void TestScreenFit::fit()
{
    QFETCH(QRect, area);
    QFETCH(QMargins, frame);
    QFETCH(QSize, wanted);
    QFETCH(QSize, least);
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    const ScreenFit::Fit fitted = ScreenFit::fit(area, frame, wanted, least, at);
    QCOMPARE(fitted.size, size);
    QCOMPARE(fitted.frameTopLeft, place);
    // Wherever the window fits at all, its whole frame lies on the free area.
    const QRect outer(fitted.frameTopLeft, fitted.size.grownBy(frame));
    // The containment check is skipped for an empty area and wherever the least size exceeds the
    // area, as in the 1024x600 row.
    if (!area.isEmpty() && least.width() <= area.width() && least.height() <= area.height())
        QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(outer.x())
                                                      .arg(outer.y())
                                                      .arg(outer.width())
                                                      .arg(outer.height())));
}

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
