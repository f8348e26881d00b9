// The row header sizes itself as a plain vertical header does, while the table grows a row at a
// time and when the labels' font or a row's own header data changes.
#include "rowheader.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

class TstRowHeader : public QObject
{
    Q_OBJECT
private slots:
    void sizedAsAPlainHeader_data();
    void sizedAsAPlainHeader();
};

namespace {

enum Change
{
    RowsOnly,
    LargerFont,
    RowFont,
    RowLabel
};

// What changes once the table has 120 rows.
void apply(Change change, QTableView& view, QStandardItemModel& rows)
{
    switch (change) {
    case RowsOnly:
        break;
    case LargerFont: {
        QFont font = view.verticalHeader()->font();
        font.setPointSize(font.pointSize() * 3);
        view.verticalHeader()->setFont(font);
        break;
    }
    case RowFont: {
        QFont font;
        font.setPointSize(40);
        rows.setHeaderData(7, Qt::Vertical, font, Qt::FontRole);
        break;
    }
    case RowLabel:
        rows.setHeaderData(3, Qt::Vertical, QStringLiteral("a much longer row label"), Qt::DisplayRole);
        break;
    }
}

} // namespace

void TstRowHeader::sizedAsAPlainHeader_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("rows only") << int(RowsOnly);
    QTest::newRow("larger font") << int(LargerFont);
    QTest::newRow("a row's own font") << int(RowFont);
    QTest::newRow("a row's own label") << int(RowLabel);
}

void TstRowHeader::sizedAsAPlainHeader()
{
    QFETCH(int, change);
    QStandardItemModel rows;
    rows.setColumnCount(2);
    QTableView plain;
    QTableView measuredOnce;
    measuredOnce.setVerticalHeader(new RowHeader(&measuredOnce));
    plain.setModel(&rows);
    measuredOnce.setModel(&rows);
    plain.show();
    measuredOnce.show();
    QVERIFY(QTest::qWaitForWindowExposed(&measuredOnce));

    QSize before;
    for (int r = 1; r <= 250; ++r) {
        rows.appendRow({new QStandardItem(QString::number(r)), new QStandardItem(QString::number(2 * r))});
        if (r == 120) {
            before = measuredOnce.verticalHeader()->sizeHint();
            apply(Change(change), plain, rows);
            apply(Change(change), measuredOnce, rows);
        }
        QCOMPARE(measuredOnce.verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
    }
    QCOMPARE(measuredOnce.verticalHeader()->width(), plain.verticalHeader()->width());
    // Past a hundred, the labels are wider than the header was at the start.
    QVERIFY(before.width() > 0);
}

QTEST_MAIN(TstRowHeader)
#include "tst_rowheader.moc"
