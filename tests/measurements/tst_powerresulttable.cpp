// The power window's result table during a run: one row appended at the end per point, and the
// view following the newest row while the run goes on, in a window too small to show them all.

#include "powerbenchfixture.h"
#include "powertestdialog.h"
#include "progressbutton.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

constexpr int kCid = 101;
constexpr int kPoints = 40;

} // namespace

class TstPowerResultTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void viewFollowsTheNewestRow();
    void rowsOfARunArePainted();

private:
    PowerBenchFixture fixture;
};

void TstPowerResultTable::initTestCase()
{
    QVERIFY(fixture.start());
    QVERIFY(fixture.connectBoard());
}

void TstPowerResultTable::cleanupTestCase()
{
    fixture.stop();
}

void TstPowerResultTable::viewFollowsTheNewestRow()
{
    PowerBenchFixture::Settings settings;
    settings.rules = {{0x1A, 0, kPoints - 1}};
    settings.waitsChecked = true;
    settings.waitMs = 0;
    PowerBenchFixture::storeSettings(kCid, settings);
    const S_ChipsTable chip = PowerBenchFixture::chipRow(kCid);
    QCOMPARE(chip.cid, kCid);
    PowerTestDialog dialog(chip, fixture.instruments());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView* table = nullptr;
    for (QTableView* view : dialog.findChildren<QTableView*>())
        if (view->model() == dialog.resultModel())
            table = view;
    QVERIFY(table);
    QScrollBar* bar = table->verticalScrollBar();

    // Where the view stood when each point's register values went to the board: the newest row
    // (that of the point before) at the bottom.
    QStandardItemModel* model = dialog.resultModel();
    QStringList misses;
    int rowsAtEnd = 0;
    int structural = 0;
    QObject context;
    int requests = 0;
    connect(SerialManager::instance(), &SerialManager::requestTaken, &context, [&] {
        if (++requests % 3 != 2 || model->rowCount() == 0)
            return;
        const QModelIndex newest = model->index(model->rowCount() - 1, 0);
        if (bar->value() != bar->maximum() || !table->viewport()->rect().contains(table->visualRect(newest)))
            misses.append(QStringLiteral("row %1: at %2 of %3").arg(newest.row()).arg(bar->value()).arg(bar->maximum()));
    });
    connect(model, &QAbstractItemModel::rowsInserted, &context, [&](const QModelIndex&, int first, int last) {
        rowsAtEnd += (first == last && last == model->rowCount() - 1) ? 1 : 0;
    });
    // Counted from the first row on: Start clears the table before the run.
    const auto changed = [&] { structural += model->rowCount() > 0 ? 1 : 0; };
    connect(model, &QAbstractItemModel::layoutChanged, &context, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, &context, changed);
    connect(model, &QAbstractItemModel::modelReset, &context, changed);

    dialog.startButton()->click();
    QVERIFY(!dialog.isRunning());
    QCOMPARE(model->rowCount(), kPoints);
    QCOMPARE(rowsAtEnd, kPoints);
    QCOMPARE(structural, 0);
    QCOMPARE(requests, 3 * kPoints);
    // The table needs scrolling, and followed every row but the last (whose point ended the run).
    QVERIFY(bar->maximum() > 0);
    QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QStringLiteral("; "))));
    // Once the event loop has run, the last row is shown too.
    const QModelIndex last = model->index(kPoints - 1, 0);
    QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(last)));
    QCOMPARE(bar->value(), bar->maximum());
}

// The table holds its repaints while rows land in quick succession; whatever it held is painted
// once the run has returned, run after run.
void TstPowerResultTable::rowsOfARunArePainted()
{
    PowerBenchFixture::Settings settings;
    settings.rules = {{0x1A, 0, kPoints - 1}};
    settings.waitsChecked = true;
    settings.waitMs = 0;
    PowerBenchFixture::storeSettings(kCid, settings);
    PowerTestDialog dialog(PowerBenchFixture::chipRow(kCid), fixture.instruments());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView* table = nullptr;
    for (QTableView* view : dialog.findChildren<QTableView*>())
        if (view->model() == dialog.resultModel())
            table = view;
    QVERIFY(table);

    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return QObject::eventFilter(watched, event);
        }
    } counter;
    table->viewport()->installEventFilter(&counter);
    QStandardItemModel* model = dialog.resultModel();
    int paintsAtLastRow = -1;
    QObject context;
    connect(model, &QAbstractItemModel::rowsInserted, &context, [&] {
        if (model->rowCount() == kPoints)
            paintsAtLastRow = counter.paints;
    });

    for (int run = 1; run <= 2; ++run) {
        paintsAtLastRow = -1;
        dialog.startButton()->click();
        QCOMPARE(model->rowCount(), kPoints);
        QVERIFY(paintsAtLastRow >= 0);
        QTRY_VERIFY2(counter.paints > paintsAtLastRow, qPrintable(QStringLiteral("run %1").arg(run)));
        QVERIFY(table->viewport()->updatesEnabled());
    }
}

QTEST_MAIN(TstPowerResultTable)
#include "tst_powerresulttable.moc"
