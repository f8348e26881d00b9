/*
 * The debug dock keeps one process-wide instance in theDock, which instance() or the first
 * constructor sets and the destructor clears. Text arrives through the printed signal, and
 * onPrintDebug appends it to the end of the view. It opens a new stamped block unless the text
 * comes within 200 ms of the last print made while the view was following the end. Closing the
 * dock deletes it, so the next instance() builds a new one.
 */
#include "printwidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QGroupBox>
#include <QMenu>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

PrintWidget* theDock = nullptr;

std::function<qint64()>& clockFunction()
{
    // Replaced by setClock; read twice per print, once for the stamp and once to mark the last
    // followed print.
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

// Beyond this many blocks the document drops its oldest ones, which keeps memory bounded in long
// runs.
constexpr int kMaxBlocks = 100000;
constexpr qint64 kMergeWindowMs = 200;
constexpr int kFollowSlack = 149;

} // namespace

PrintWidget* PrintWidget::instance()
{
    if (!theDock)
        theDock = new PrintWidget(nullptr);
    return theDock;
}

PrintWidget* PrintWidget::existing()
{
    return theDock;
}

void PrintWidget::setClock(std::function<qint64()> clock)
{
    clockFunction() = std::move(clock);
}

PrintWidget::PrintWidget(QWidget* parent) : QDockWidget(parent)
{
    textBrowser = new QTextBrowser();
    textBrowser->setContentsMargins(0, 0, 0, 0);
    textBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(textBrowser, &QWidget::customContextMenuRequested, this, &PrintWidget::onShowTextBrowserMenu);
    textBrowser->document()->setMaximumBlockCount(kMaxBlocks);

    auto* layout = new QVBoxLayout();
    layout->addWidget(textBrowser);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox();
    box->setContentsMargins(0, 0, 0, 0);
    box->setLayout(layout);
    setWidget(box);

    setFeatures(QDockWidget::DockWidgetClosable);
    setWindowTitle(tr("Debug"));
    lastScrollTime = 0;

    connect(this, &PrintWidget::printed, this, &PrintWidget::onPrintDebug);
    // Sent through the signal after 50 ms from the event loop, so it takes the same path as any
    // other print.
    QTimer::singleShot(50, this, [this] { emit printed(tr("welcome ZAVIX system\uFF01\n")); });
    if (!theDock)
        theDock = this;
}

PrintWidget::~PrintWidget()
{
    if (theDock == this)
        theDock = nullptr;
}

void PrintWidget::clear()
{
    textBrowser->clear();
}

QSize PrintWidget::sizeHint() const
{
    return QSize(width(), 300);
}

void PrintWidget::onPrintDebug(const QString& text)
{
    const qint64 now = clockFunction()();
    // Always at the document end: the user may have clicked somewhere in the middle.
    QTextCursor cursor(textBrowser->document());
    cursor.movePosition(QTextCursor::End);
    // Trace: a print at 1000 ms is stamped and, if the view follows, sets lastScrollTime to 1000.
    // One at 1150 joins that line and moves the mark to 1150, one at 1300 joins too, and one at
    // 1600 starts a new stamped block.
    if (now - lastScrollTime <= kMergeWindowMs) {
        cursor.insertText(text);
    } else {
        // The first text of an empty document needs no new block before its stamp.
        if (!textBrowser->document()->isEmpty())
            cursor.insertBlock();
        const QString time =
            QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        cursor.insertText(QStringLiteral("\n[%1] ").arg(time) + text);
    }

    QScrollBar* bar = textBrowser->verticalScrollBar();
    // lastScrollTime moves only while the view is within 149 of the bottom. After the user scrolls
    // up, each print more than 200 ms after the last followed one gets its own stamp, and the view
    // is not pulled down.
    if (bar->value() + kFollowSlack >= bar->maximum()) {
        lastScrollTime = clockFunction()();
        textBrowser->moveCursor(QTextCursor::End);
    }
}

QMenu* PrintWidget::createTextBrowserMenu()
{
    auto* menu = new QMenu(textBrowser);
    auto add = [this, menu](const QString& text, QKeySequence::StandardKey key, void (QTextBrowser::*slot)()) {
        auto* action = new QAction(text, menu);
        if (key != QKeySequence::UnknownKey) {
            action->setShortcut(QKeySequence(key));
            // The widget context limits each shortcut to the menu while it has focus.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, textBrowser, slot);
        menu->addAction(action);
    };
    add(tr("Undo"), QKeySequence::Undo, &QTextBrowser::undo);
    add(tr("Redo"), QKeySequence::Redo, &QTextBrowser::redo);
    menu->addSeparator();
    add(tr("Cut"), QKeySequence::Cut, &QTextBrowser::cut);
    add(tr("Copy"), QKeySequence::Copy, &QTextBrowser::copy);
    add(tr("Paste"), QKeySequence::Paste, &QTextBrowser::paste);
    add(tr("Clear"), QKeySequence::UnknownKey, &QTextBrowser::clear);
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, &QTextBrowser::selectAll);
    return menu;
}

void PrintWidget::onShowTextBrowserMenu(const QPoint&)
{
    QMenu* menu = createTextBrowserMenu();
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

void PrintWidget::closeEvent(QCloseEvent* event)
{
    emit closed();
    event->accept();
    // The destructor then clears theDock, so instance() builds a fresh dock.
    deleteLater();
}
