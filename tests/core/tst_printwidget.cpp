/*
 * Drives the PrintWidget dock with a fake clock, so its timestamps and paragraph merging are
 * predictable. init installs the clock and waits for the welcome line, which the dock prints some
 * time after creation, then clears it. cleanup deletes the instance, so each test starts from a
 * new dock. Text reaches the dock through its printed signal. debugPrint from another thread is
 * expected to recreate a closed dock, hidden, in the GUI thread.
 */
#include "debugprint.h"
#include "printwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
// Fake time in milliseconds returned by the dock's clock. print() moves it forward before each
// line.
std::atomic<qint64> fakeNow{1000000};
// A millisecond stamp in brackets followed by a space, as the dock writes before each new
// paragraph.
const QString kStamp = QStringLiteral("\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] ");
}

class TestPrintWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void welcomeArrivesStamped();
    void stampsAndMerging();
    void appendsAtDocumentEndNotAtCursor();
    void scrolledUpViewStays();
    void contextMenuClearAndCopy();
    void sizeHintAsksFor300();
    void workerThreadTextAfterCloseRecreatesDockInGuiThread();

private:
    // Advances the clock by the given milliseconds, then prints.
    void print(qint64 after, const QString& text)
    {
        fakeNow += after;
        emit dock->printed(text);
    }
    QString text() const { return dock->browser()->toPlainText(); }
    PrintWidget* dock = nullptr;
};

void TestPrintWidget::init()
{
    PrintWidget::setClock([] { return fakeNow.load(); });
    dock = PrintWidget::instance();
    QTRY_VERIFY(text().contains(QStringLiteral("welcome ZAVIX system\uFF01")));
    dock->clear();
}

void TestPrintWidget::cleanup()
{
    delete PrintWidget::existing();
    QVERIFY(!PrintWidget::existing());
}

void TestPrintWidget::welcomeArrivesStamped()
{
    delete dock;
        dock = PrintWidget::instance();
    QVERIFY(text().isEmpty());
    QTRY_VERIFY(!text().isEmpty());
    // Each stamped paragraph is preceded by a line feed, so even the first one leaves a leading
    // line feed in the text.
    QVERIFY(QRegularExpression("^\n" + kStamp + "welcome ZAVIX system\uFF01\n$").match(text()).hasMatch());
}

void TestPrintWidget::stampsAndMerging()
{
    print(10000, "one");
    print(100, "+two");   // 100 ms later: same paragraph, no stamp
    print(300, "three");  // 300 ms after the last scroll: own stamped paragraph
    const QRegularExpression expected("^\n" + kStamp + "one\\+two\n\n" + kStamp + "three$");
    QVERIFY2(expected.match(text()).hasMatch(), qPrintable(text()));
}

void TestPrintWidget::appendsAtDocumentEndNotAtCursor()
{
    print(10000, "first line");
    QTextCursor cursor = dock->browser()->textCursor();
    // The cursor is moved into the first paragraph, yet the append must still go to the end of the
    // document.
    cursor.setPosition(2);
    dock->browser()->setTextCursor(cursor);
    print(50, " tail");
    QVERIFY2(text().endsWith("first line tail"), qPrintable(text()));
}

void TestPrintWidget::scrolledUpViewStays()
{
    dock->resize(400, 200);
    dock->show();
    for (int i = 0; i < 400; ++i)
        print(1000, QStringLiteral("line %1").arg(i));
    QScrollBar* bar = dock->browser()->verticalScrollBar();
    QVERIFY(bar->maximum() > 200);
    // The view has followed the new text and is at most 149 below the scroll bar's maximum.
    QVERIFY(bar->value() + 149 >= bar->maximum());

    bar->setValue(0);
    print(1000, "a");
    print(10, "b"); // within 200 ms, but the view no longer follows: own stamp
    QCOMPARE(bar->value(), 0);
    QVERIFY(QRegularExpression("\n\n" + kStamp + "a\n\n" + kStamp + "b$").match(text()).hasMatch());
}

void TestPrintWidget::contextMenuClearAndCopy()
{
    print(10000, "copy me");
    std::unique_ptr<QMenu> menu(dock->createTextBrowserMenu());
    QStringList names;
    for (QAction* a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->text());
    // The menu order, with '|' marking separators: the stock edit actions plus a Clear entry.
    QCOMPARE(names.join(','), QStringLiteral("Undo,Redo,|,Cut,Copy,Paste,Clear,|,Select All"));
    auto action = [&](const QString& name) {
        for (QAction* a : menu->actions())
            if (a->text() == name)
                return a;
        return static_cast<QAction*>(nullptr);
    };
    QCOMPARE(action("Copy")->shortcut(), QKeySequence(QKeySequence::Copy));
    QVERIFY(action("Clear")->shortcut().isEmpty());

    action("Select All")->trigger();
    action("Copy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), text());
    action("Clear")->trigger();
    QVERIFY(text().isEmpty());
}

void TestPrintWidget::sizeHintAsksFor300()
{
    dock->resize(640, 100);
    // Only the height is fixed at 300. The width follows the dock's current width.
    QCOMPARE(dock->sizeHint(), QSize(640, 300));
}

void TestPrintWidget::workerThreadTextAfterCloseRecreatesDockInGuiThread()
{
    QSignalSpy closed(dock, &PrintWidget::closed);
    dock->show();
    dock->close();
    QCOMPARE(closed.count(), 1);
    // The dock goes away some time after close rather than at once, hence the waiting check.
    QTRY_VERIFY(!PrintWidget::existing());

    std::unique_ptr<QThread> worker(QThread::create([] { debugPrint(QStringLiteral("from worker")); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QTRY_VERIFY(PrintWidget::existing());
    dock = PrintWidget::existing();
    // The text came from a worker thread, yet the new dock must live in the application thread and
    // stay hidden.
    QCOMPARE(dock->thread(), qApp->thread());
    QVERIFY(!dock->isVisible());
    QTRY_VERIFY(text().contains("from worker"));
}

QTEST_MAIN(TestPrintWidget)
#include "tst_printwidget.moc"
