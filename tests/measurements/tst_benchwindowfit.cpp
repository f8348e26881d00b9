// The test windows on a screen smaller than their rule rows: the offscreen screen's 800 x 600. Each
// window at the largest counts its settings allow lies on the screen, its Start, Config and Export
// buttons and its result area stand whole and unscrolled, and its pages scroll instead: every rule row
// is there to scroll to, and nothing of a page is squeezed. A Config that adds rows to an open window
// keeps it on the screen.
#include "benchtestdialog.h"
#include "deviationtestdialog.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "powerconfigdialog.h"
#include "powertestdialog.h"
#include "scriptedprompter.h"
#include "selftestdialog.h"
#include "sensitivitytestdialog.h"
#include "testappfolder.h"
#include "testtablerow.h"
#include "testtablestore.h"
#include "voltmetertestdialog.h"
#include "wholescrollarea.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

void store(int cid, int eid, int enable, int data)
{
    TestTableStore::save(testTableRow(cid, eid, enable, data));
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool insideScrollArea(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

using Opener = std::function<BenchTestDialog*(int cid)>;

} // namespace

Q_DECLARE_METATYPE(Opener)

class TstBenchWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { prompter.reset(); }

    void largestCountsFitTheScreen_data();
    void largestCountsFitTheScreen();
    void configAddingRowsKeepsTheWindowOnTheScreen();

private:
    // The window shown on the screen: whole on it, its buttons and result area whole and unscrolled,
    // its pages scrolled rather than squeezed, each of `ruleCells` on the shown page.
    void expectFitted(BenchTestDialog* window, int ruleCells);

    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<ScriptedPrompter> prompter;
    int nextCid = 300;
};

void TstBenchWindowFit::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabase());
}

void TstBenchWindowFit::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    ++nextCid; // every test on a chip of its own
}

void TstBenchWindowFit::expectFitted(BenchTestDialog* window, int ruleCells)
{
    auto* splitter = window->findChild<QSplitter*>();
    QVERIFY(splitter);
    QWidget* results = splitter->widget(1);
    // On the screen, as far as the result area's own least width allows: the power window's status
    // line is wider than this screen, though not than a laptop's.
    const QMargins margins = window->layout()->contentsMargins();
    QRect area = window->screen()->availableGeometry();
    const int frame = window->frameGeometry().width() - window->width();
    area.setWidth(
        qMax(area.width(), results->minimumSizeHint().width() + margins.left() + margins.right() + frame));
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(rectText(window->frameGeometry()) + QStringLiteral(" on ") + rectText(area)));
    for (const QString& text :
         {QStringLiteral("Start"), QStringLiteral("Config"), QStringLiteral("Export")}) {
        QPushButton* button = findPushButton(window, text);
        QVERIFY2(button, qPrintable(text));
        const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
        QVERIFY2(window->rect().contains(at), qPrintable(text + QLatin1Char(' ') + rectText(at)));
        QVERIFY2(!insideScrollArea(button, window), qPrintable(text));
    }
    QVERIFY(results->height() >= results->minimumSizeHint().height());
    QVERIFY(results->width() >= results->minimumSizeHint().width());

    auto* page = qobject_cast<WholeScrollArea*>(window->tabWidget()->currentWidget());
    QVERIFY(page);
    QWidget* rows = page->widget();
    // Scrolled, not squeezed: the page's rows stand at their least size or more.
    QVERIFY(rows->height() >= rows->minimumSizeHint().height());
    QVERIFY(rows->width() >= rows->minimumSizeHint().width());
    QCOMPARE(rows->findChildren<EditItem*>().size(), ruleCells);
}

void TstBenchWindowFit::largestCountsFitTheScreen_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<int>("ruleCells");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("power test, 8 rows") << Opener([](int cid) -> BenchTestDialog* {
        store(cid, PowerConfigDialog::ConditionCount, 49, 7);
        return new PowerTestDialog(chipWithId(cid), TestInstruments{});
    }) << 8 * 5 << true;
    QTest::newRow("self test, 8 rows") << Opener([](int cid) -> BenchTestDialog* {
        store(cid, 0xFFF0, 49, 7);
        return new SelfTestDialog(chipWithId(cid), {}, TestInstruments{});
    }) << 8 * 6 << true;
    QTest::newRow("FM deviation test, 8 rows") << Opener([](int cid) -> BenchTestDialog* {
        store(cid, 0xFBE0, 1, 7);
        return new DeviationTestDialog(chipWithId(cid), {}, TestInstruments{});
    }) << 8 * 6 << true;
    QTest::newRow("sensitivity test, 3 + 3 rows") << Opener([](int cid) -> BenchTestDialog* {
        store(cid, 0xFCE0, 1, 3);
        store(cid, 0xFCE1, 1, 3);
        return new SensitivityTestDialog(chipWithId(cid), TestInstruments{});
    }) << (3 + 3 + 3) * 6 << true;
    QTest::newRow("supply-voltage test") << Opener([](int cid) -> BenchTestDialog* {
        return new VoltmeterTestDialog(chipWithId(cid), TestInstruments{});
    }) << 4 << false;
}

void TstBenchWindowFit::largestCountsFitTheScreen()
{
    QFETCH(Opener, open);
    QFETCH(int, ruleCells);
    QFETCH(bool, scrolls);
    std::unique_ptr<BenchTestDialog> window(open(nextCid));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    expectFitted(window.get(), ruleCells);
    auto* page = qobject_cast<WholeScrollArea*>(window->tabWidget()->currentWidget());
    // Rows beyond the screen are there to scroll to; a window with room shows its page whole.
    QCOMPARE(page->viewport()->height() < page->widget()->height(), scrolls);
}

void TstBenchWindowFit::configAddingRowsKeepsTheWindowOnTheScreen()
{
    store(nextCid, PowerConfigDialog::ConditionCount, 49, 0);
    PowerTestDialog window(chipWithId(nextCid), TestInstruments{});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    expectFitted(&window, 5);
    // The settings window raises the count to eight rows and saves.
    QTimer::singleShot(0, this, [] {
        auto* settings = qobject_cast<PowerConfigDialog*>(QApplication::activeModalWidget());
        QVERIFY(settings);
        settings->items().value(PowerConfigDialog::ConditionCount)->setCurrentIndex(7);
        QPushButton* save = findPushButton(settings, QStringLiteral("Save"));
        QVERIFY(save);
        save->click();
    });
    QPushButton* config = findPushButton(window, QStringLiteral("Config"));
    QVERIFY(config);
    config->click();
    QCOMPARE(window.ruleRows().size(), 8);
    QTest::qWait(100); // the window's own size follows its new least size
    expectFitted(&window, 8 * 5);
}

QTEST_MAIN(TstBenchWindowFit)
#include "tst_benchwindowfit.moc"
