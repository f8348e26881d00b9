/*
 * Tests ElidedLabel by giving it exact pixel widths taken from font metrics, then checking whether
 * the text is shown whole or cut once in the middle. A cut label must carry its full text as the
 * tool tip, and a whole one must have no tool tip. Further cases check a label that follows
 * setText while its width stays fixed, and two labels that share a layout row.
 */
#include "elidedlabel.h"

#include <QHBoxLayout>
#include <QtTest>

namespace {

// The single-character horizontal ellipsis that a cut text must contain exactly once.
const QChar kEllipsis(0x2026);

// The whole width a label asks for: its text's.
int wholeWidth(const ElidedLabel& label)
{
    // Used as the width that fits the whole text, so a label sized to it should show the text
    // uncut.
    return label.sizeHint().width();
}

} // namespace

class TestElidedLabel : public QObject
{
    Q_OBJECT
private slots:
    void elidesWhatDoesNotFit_data();
    void elidesWhatDoesNotFit();
    void followsItsText();
    void rowSharesItsRoom();
};

void TestElidedLabel::elidesWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("text");
    // Labels whose room is a trimmed text show that trailing blanks may be dropped without
    // counting as a cut.
    QTest::addColumn<QString>("room"); // the label is as wide as this text, plus
    QTest::addColumn<int>("spare");    // these pixels
    QTest::addColumn<bool>("elided");
    const QString port = QStringLiteral("Serial:/dev/serial/by-id/usb-0403_6001_A50285BI-if00-port0  ");
    const QString ammeter = QStringLiteral("Ammeter:VICTOR 8155(/dev/ttyUSB0)  ");
    QTest::newRow("long port path") << port << "Serial:/dev/serial" << 0 << true;
    // Room for the letters minus one pixel: losing only the blanks would not be enough, so the
    // text must be cut.
    QTest::newRow("instrument and port, a pixel short") << ammeter << ammeter.trimmed() << -1 << true;
    QTest::newRow("instrument and port, just fits") << ammeter << ammeter << 0 << false;
    QTest::newRow("only the trailing blanks do not fit")
        << QStringLiteral("Voltmeter:Unconnected  ") << "Voltmeter:Unconnected" << 0 << false;
    QTest::newRow("short entry with room to spare")
        << QStringLiteral("Serial:Unconnected  ") << "Serial:Unconnected  " << 40 << false;
}

void TestElidedLabel::elidesWhatDoesNotFit()
{
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(int, spare);
    QFETCH(bool, elided);
    ElidedLabel label(text);
    // Frame and margin are added on both sides so that contentsRect().width() equals the room
    // text's advance plus spare, e.g. advance(ammeter.trimmed()) - 1 in the "a pixel short" row.
    label.resize(label.fontMetrics().horizontalAdvance(room) + spare +
                     2 * (label.frameWidth() + label.margin()),
                 label.sizeHint().height());
    label.show();
    // Exposure makes sure the label has been laid out and shown at its final size before its shown
    // text is read.
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.text(), text);
    QCOMPARE(label.isElided(), elided);
    const QString shown = label.shownText();
    if (!elided) {
        QCOMPARE(shown, text);
        QVERIFY(label.toolTip().isEmpty());
        return;
    }
    // Cut in the middle: both ends of the letters kept, the whole text in the tool tip.
    QCOMPARE(shown.count(kEllipsis), 1);
    const int cut = shown.indexOf(kEllipsis);
    // A cut at index 0 or at the last index would lose one whole end of the text.
    QVERIFY2(cut > 0 && cut < shown.size() - 1, qPrintable(shown));
    QVERIFY(text.startsWith(shown.left(cut)));
    // The tail is matched against the trimmed text, because trailing blanks are dropped before the
    // cut.
    QVERIFY(text.trimmed().endsWith(shown.mid(cut + 1)));
    QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= label.contentsRect().width());
    QCOMPARE(label.toolTip(), text);
}

void TestElidedLabel::followsItsText()
{
    ElidedLabel label(QStringLiteral("Serial:Unconnected  "));
    label.resize(wholeWidth(label), label.sizeHint().height());
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QVERIFY(label.toolTip().isEmpty());
    const QString longer = QStringLiteral("Serial:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0  ");
    // The width stays fixed at the short text's whole width, so the longer text must be cut as
    // soon as it is set.
    label.setText(longer);
    QVERIFY(label.isElided());
    QCOMPARE(label.toolTip(), longer);
    label.setText(QStringLiteral("Serial:Unconnected  "));
    QVERIFY(!label.isElided());
    QVERIFY(label.toolTip().isEmpty());
}

// Two entries in a row that ends in a stretch, as in a status bar: each asks for its whole text,
// both are cut where the row is too narrow and whole again once it is wide enough.
void TestElidedLabel::rowSharesItsRoom()
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* serial =
        new ElidedLabel(QStringLiteral("Serial:/dev/serial/by-id/usb-0403_6001_A50285BI-if00-port0  "));
    auto* ammeter = new ElidedLabel(QStringLiteral("Ammeter:VICTOR 8155(/dev/ttyUSB0)  "));
    layout->addWidget(serial);
    layout->addWidget(ammeter);
    layout->addStretch();
    const int whole = wholeWidth(*serial) + wholeWidth(*ammeter);
    // The row's minimum is far below the labels' whole texts, so a narrow window can shrink the
    // labels instead of being forced wide.
    QVERIFY(row.minimumSizeHint().width() < whole / 4);

    row.resize(whole / 2, 30);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    // QTRY_ polls because the resize reaches the labels through layout events rather than at once.
    QTRY_VERIFY(serial->isElided() && ammeter->isElided());
    QCOMPARE(serial->toolTip(), serial->text());

    // Fifty pixels beyond both whole widths, with the stretch taking the rest.
    row.resize(whole + 50, 30);
    QTRY_VERIFY(!serial->isElided() && !ammeter->isElided());
    QVERIFY(serial->toolTip().isEmpty() && ammeter->toolTip().isEmpty());
}

QTEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
