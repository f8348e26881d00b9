/*
 * Tests the Antenna, Arrow and Line symbol widgets, and the style sheet strings, mostly without
 * real pixels. Each widget is rendered onto a paint device whose engine records calls instead of
 * drawing. Integer lines arrive through one drawLines overload and are stored together with the
 * pen in effect. Float lines arrive through the other overload and texts through drawTextItem, and
 * both are stored with their coordinates. The cases compare these records with the geometry
 * expected for each direction or orientation code, and with size setters applied. One smoke test
 * grabs real images to see that something dark was drawn, and the style sheets are compared line
 * by line.
 */
#include "antenna.h"
#include "arrow.h"
#include "line.h"
#include "stylesheets.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QtTest>

namespace {

// Records the lines and texts a widget paints, in the painter's own coordinates.
class RecordingEngine : public QPaintEngine
{
public:
    // All features are claimed so that QPainter hands lines and text straight to these overrides
    // rather than emulating them through other calls.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // The current pen is kept so that each integer line can be recorded with it. Hints are ORed
    // in, so antialiasing counts if it was switched on at any point.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            pen = state.pen();
        if (state.state() & QPaintEngine::DirtyHints)
            hints |= state.renderHints();
    }
    // intLines and pens stay parallel: index i of pens is the pen that drew intLines[i].
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            intLines.append(lines[i]);
            pens.append(pen);
        }
    }
    // Float lines are recorded without a pen; the tests check only their geometry.
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            floatLines.append(lines[i]);
    }
    // Stores the point QPainter passes for the text together with the text itself.
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append(qMakePair(p, item.text()));
        order.append(QStringLiteral("text"));
    }
    // Pixmaps and polygons are accepted and ignored, so they never show up in the records.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    QPen pen;
    QPainter::RenderHints hints;
    QList<QLine> intLines;
    QList<QPen> pens;
    QList<QLineF> floatLines;
    QList<QPair<QPointF, QString>> texts;
    QStringList order;
};

class RecordingDevice : public QPaintDevice
{
public:
    // Hands out the device's own engine; it is mutable because this override is const.
    QPaintEngine* paintEngine() const override { return &engine; }
    // Fixed metrics describe a 200x200 device at 96 dpi with a pixel ratio of 1, so the recorded
    // coordinates are plain widget pixels.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return 0;
        }
    }
    mutable RecordingEngine engine;
};

// With an empty region the whole widget is rendered, and empty flags leave out the window
// background and any children. The returned engine lives inside the device, so the device must
// outlive every use of it.
RecordingEngine* record(QWidget& widget, RecordingDevice& device)
{
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return &device.engine;
}

// Arrow heads are computed with a division by 1.7, so exact float equality cannot be used; each
// coordinate may differ by 1e-6.
bool near(const QLineF& a, const QLineF& b)
{
    return qAbs(a.x1() - b.x1()) < 1e-6 && qAbs(a.y1() - b.y1()) < 1e-6 && qAbs(a.x2() - b.x2()) < 1e-6 &&
           qAbs(a.y2() - b.y2()) < 1e-6;
}

} // namespace

class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    void antenna_data();
    void antenna();
    void arrow_data();
    void arrow();
    void line_data();
    void line();
    void sizeSettersDriveThePainting();
    void smokeImages();
    void styleSheets();
};

void TestSymbols::antenna_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QLine>>("lines");
    QTest::addColumn<QPointF>("label");
    // The mast runs from (40,20) to (40,80), two head strokes rise to (30,0) and (50,0), and the
    // foot goes right to (80,79) for direction 4.
    QTest::newRow("right") << 4 << 80 << "ANT"
                           << QList<QLine>{QLine(40, 20, 40, 80), QLine(40, 20, 30, 0), QLine(40, 20, 50, 0),
                                           QLine(40, 80, 80, 79)}
                           << QPointF(51, 77);
    QTest::newRow("left") << 3 << 80 << "RF"
                          << QList<QLine>{QLine(40, 20, 40, 80), QLine(40, 20, 30, 0), QLine(40, 20, 50, 0),
                                          QLine(40, 80, 0, 79)}
                          << QPointF(14, 77);
    // Direction 0 draws its foot to the right, as 4 does; with a height of 60 the mast and foot
    // end at 60 and 59.
    QTest::newRow("height 60") << 0 << 60 << "A"
                               << QList<QLine>{QLine(40, 20, 40, 60), QLine(40, 20, 30, 0),
                                               QLine(40, 20, 50, 0), QLine(40, 60, 80, 59)}
                               << QPointF(57, 57);
}

void TestSymbols::antenna()
{
    QFETCH(int, direction);
    QFETCH(int, height);
    QFETCH(QString, text);
    QFETCH(QList<QLine>, lines);
    QFETCH(QPointF, label);
    Antenna antenna(direction);
    antenna.setFixedHeight(height);
    antenna.setText(text);
    RecordingDevice device;
    RecordingEngine* engine = record(antenna, device);
    QCOMPARE(engine->intLines, lines);
    QCOMPARE(engine->texts.size(), 1);
    QCOMPARE(engine->texts.at(0).first, label);
    QCOMPARE(engine->texts.at(0).second, text);
    // The first recorded pen must be a 1-pixel black pen with square caps and bevel joins, and
    // antialiasing must have been on.
    QVERIFY(engine->hints & QPainter::Antialiasing);
    const QPen pen = engine->pens.first();
    QCOMPARE(pen.width(), 1);
    QCOMPARE(pen.color(), QColor(Qt::black));
    QCOMPARE(pen.capStyle(), Qt::SquareCap);
    QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
}

void TestSymbols::arrow_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QList<QLine>>("shaft");
    QTest::addColumn<QList<QLineF>>("head");
    QTest::addColumn<bool>("labelled");
    // d = 10 / 1.7 ≈ 5.88 is how far each head stroke spreads sideways; each stroke's other end
    // lies 5 pixels along the shaft from the tip.
    const double d = 10 / 1.7;
    QTest::newRow("up") << 1 << QList<QLine>{QLine(40, 0, 40, 30)}
                        << QList<QLineF>{QLineF(40, 0, 40 + d, 5), QLineF(40, 0, 40 - d, 5)} << false;
    QTest::newRow("down") << 2 << QList<QLine>{QLine(40, 30, 40, 0)}
                          << QList<QLineF>{QLineF(40, 30, 40 + d, 25), QLineF(40, 30, 40 - d, 25)} << false;
    // Horizontal arrows run along y 15 of the 80-wide widget and draw their text; vertical ones do
    // not.
    QTest::newRow("left") << 3 << QList<QLine>{QLine(0, 15, 80, 15)}
                          << QList<QLineF>{QLineF(0, 15, d, 20), QLineF(0, 15, d, 10)} << true;
    QTest::newRow("right") << 4 << QList<QLine>{QLine(0, 15, 80, 15)}
                           << QList<QLineF>{QLineF(80, 15, 80 - d, 20), QLineF(80, 15, 80 - d, 10)} << true;
    // Codes 0 and 5 draw nothing at all: no shaft, no head and no text.
    QTest::newRow("none 0") << 0 << QList<QLine>{} << QList<QLineF>{} << false;
    QTest::newRow("none 5") << 5 << QList<QLine>{} << QList<QLineF>{} << false;
}

void TestSymbols::arrow()
{
    QFETCH(int, direction);
    QFETCH(QList<QLine>, shaft);
    QFETCH(QList<QLineF>, head);
    QFETCH(bool, labelled);
    Arrow arrow(direction);
    arrow.setText(QStringLiteral("Data"));
    RecordingDevice device;
    RecordingEngine* engine = record(arrow, device);
    QCOMPARE(engine->intLines, shaft);
    QCOMPARE(engine->floatLines.size(), head.size());
    for (int i = 0; i < head.size(); ++i)
        QVERIFY2(near(engine->floatLines.at(i), head.at(i)), qPrintable(QString::number(i)));
    if (labelled) {
        QCOMPARE(engine->texts.size(), 1);
        // Both horizontal directions put the label at the same point.
        QCOMPARE(engine->texts.at(0).first, QPointF(28, 12));
        QCOMPARE(engine->texts.at(0).second, QStringLiteral("Data"));
    } else {
        QVERIFY(engine->texts.isEmpty());
    }
}

void TestSymbols::line_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QLine>("expected");
    QTest::newRow("vertical") << 2 << QLine(40, 0, 40, 30);
    QTest::newRow("horizontal") << 1 << QLine(0, 15, 80, 15);
    // Any orientation other than 2 falls back to the horizontal line.
    QTest::newRow("other") << 7 << QLine(0, 15, 80, 15);
}

void TestSymbols::line()
{
    QFETCH(int, orientation);
    QFETCH(QLine, expected);
    Line line(orientation);
    line.setText(QStringLiteral("kept"));
    RecordingDevice device;
    RecordingEngine* engine = record(line, device);
    QCOMPARE(engine->intLines, QList<QLine>{expected});
    // The text is set but never painted by Line.
    QVERIFY(engine->texts.isEmpty());
}

void TestSymbols::sizeSettersDriveThePainting()
{
    Arrow arrow(4);
    arrow.setFixedWidth(120);
    arrow.setLineWidth(3);
    arrow.setArrowSize(20);
    arrow.setColor(Qt::red);
    // Only the width was fixed; the height of 30 is the arrow's own.
    QCOMPARE(arrow.size(), QSize(120, 30));
    RecordingDevice device;
    RecordingEngine* engine = record(arrow, device);
    // y0 = 30/2 - 3/2 = 14; the head is 20/1.7 long and 10 high.
    QCOMPARE(engine->intLines, QList<QLine>{QLine(0, 14, 120, 14)});
    // With arrow size 20, the first head stroke ends 20 / 1.7 back from the tip and 10 below the
    // shaft.
    QVERIFY(near(engine->floatLines.at(0), QLineF(120, 14, 120 - 20 / 1.7, 24)));
    QCOMPARE(engine->pens.first().width(), 3);
    QCOMPARE(engine->pens.first().color(), QColor(Qt::red));

    Line line(2);
    line.setFixedSize(10, 50);
    QCOMPARE(line.size(), QSize(10, 50));
    RecordingDevice lineDevice;
    // The vertical line is drawn at half the width, 10 / 2 = 5, and spans the full height.
    QCOMPARE(record(line, lineDevice)->intLines, QList<QLine>{QLine(5, 0, 5, 50)});

    Antenna antenna(4);
    antenna.setHeadSize(10);
    antenna.setFixedWidth(100);
    RecordingDevice antennaDevice;
    // Here and in antenna_data, the mast starts at the head size below the top and each stroke
    // spreads half of it sideways: head 10 gives 50 ± 5 from y 10.
    QCOMPARE(record(antenna, antennaDevice)->intLines.mid(0, 3),
             (QList<QLine>{QLine(50, 10, 50, 80), QLine(50, 10, 45, 0), QLine(50, 10, 55, 0)}));
}

void TestSymbols::smokeImages()
{
    Antenna antenna(4);
    Arrow arrow(3);
    Line line(1);
    for (QWidget* widget :
         {static_cast<QWidget*>(&antenna), static_cast<QWidget*>(&arrow), static_cast<QWidget*>(&line)}) {
        // Unlike the recorded cases, this one uses real pixels from grab().
        const QImage image = widget->grab().toImage();
        QCOMPARE(image.size(), widget->size());
        // The symbol left darker pixels than the blank background of the same widget kind.
        QWidget blank;
        blank.resize(widget->size());
        const QImage background = blank.grab().toImage();
        int darker = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darker += qGray(image.pixel(x, y)) + 60 < qGray(background.pixel(x, y)) ? 1 : 0;
        QVERIFY(darker > 20);
    }
}

void TestSymbols::styleSheets()
{
    // The empty first entry and the trailing blank line match a style string that starts and ends
    // with a line break.
    const QString topLines[] = {
        QString(),
        QStringLiteral("        QGroupBox {"),
        QStringLiteral("            border: solid gray;"),
        QStringLiteral("            border-width:1px 1px 0px 1px;"),
        QStringLiteral("            margin-top:5px;"),
        QStringLiteral("            height:20px;"),
        QStringLiteral("        }"),
        QStringLiteral("        QGroupBox::title {"),
        QStringLiteral("            text-align: center;                     /* 标题居中 */"),
        QStringLiteral("            subcontrol-origin: margin;              /* 标题位置相对于边缘 */"),
        QStringLiteral("            subcontrol-position: top center;        /* 标题放在顶部中心 */"),
        QStringLiteral("            margin-top: -3px;                       /* 向上移动5个像素 */"),
        QStringLiteral("            padding: 0 3px;                         /* 调整填充 */"),
        QStringLiteral("        }"),
        QStringLiteral("    "),
    };
    QStringList top;
    for (const QString& l : topLines)
        top << l;
    QCOMPARE(topTitleGroupStyle.split(QLatin1Char('\n')), top);
    QStringList bottom = top;
    bottom[3] = QStringLiteral("            border-width:0px 1px 1px 1px;");
    bottom[4] = QStringLiteral("            margin-bottom:8px;");
    bottom[10] = QStringLiteral("            subcontrol-position: bottom center;     /* 标题放在顶部中心 */");
    bottom[11] = QStringLiteral("            margin-bottom: 0px;                     /* 向上移动5个像素 */");
    bottom[12] = QStringLiteral("            padding: 0 5px;                         /* 调整填充 */");
    QCOMPARE(bottomTitleGroupStyle.split(QLatin1Char('\n')), bottom);
    const QStringList round = roundButtonStyle.split(QLatin1Char('\n'));
    // Only the line count and a few chosen lines of the round button style are pinned down.
    QCOMPARE(round.size(), 17);
    QCOMPARE(round.at(3), QStringLiteral("            border-radius: 40px;"));
    QCOMPARE(round.at(14), QStringLiteral("            background-color: #3399FF;"));
    QCOMPARE(round.last(), QStringLiteral("    "));
    QCOMPARE(round.at(11), QString());
}

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
