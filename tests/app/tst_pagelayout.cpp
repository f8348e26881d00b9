// Every shipped page in the main window, in every tab and every option of its packet-format
// selector, at the font a Debian desktop gives a Qt program: no two visible controls overlap, no
// name or unit label is narrower than its text, no editor is cut by what holds it or squeezed below
// its text. Once at the window's given size and once on a 1366 x 768 screen, where the page keeps
// its full size and the window scrolls it. The chip selection shows every column's text whole.
#include "chipwidget.h"
#include "configmanager.h"
#include "edititem.h"
#include "listwidget.h"
#include "mainwindow.h"
#include "pagehost.h"
#include "screenfit.h"
#include "serialmanager.h"
#include "testappfolder.h"
#include "zavixresources.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

QString nameOf(const QWidget* widget)
{
    if (auto* item = qobject_cast<const EditItem*>(widget))
        return QStringLiteral("item 0x%1 \"%2\"").arg(item->eid(), 4, 16, QLatin1Char('0')).arg(item->name());
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return QStringLiteral("button \"%1\"").arg(button->text());
    return QString::fromLatin1(widget->metaObject()->className());
}

// Where an ancestor cuts the widget off. A scroll area's viewport may hide what its scroll bars
// reach (the main window's page area scrolls both ways, a tab's area only up and down); above it,
// only the part in the viewport counts.
QString cutBy(const QWidget* widget, const QWidget* top)
{
    QRect r = widget->rect();
    const QWidget* child = widget;
    for (const QWidget* a = widget->parentWidget(); a && a != top && !r.isEmpty(); a = a->parentWidget()) {
        r.translate(child->pos());
        child = a;
        auto* area = qobject_cast<const QAbstractScrollArea*>(a->parentWidget());
        const bool viewport = area && area->viewport() == a;
        const bool sideways = !viewport || area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
        const bool upDown = !viewport || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
        if ((sideways && (r.left() < 0 || r.right() > a->width() - 1)) ||
            (upDown && (r.top() < 0 || r.bottom() > a->height() - 1)))
            return QString::fromLatin1(a->metaObject()->className());
        if (viewport)
            r = r.intersected(a->rect());
    }
    return QString();
}

// The faults of the page as it is shown now, one line each.
QStringList layoutFaults(QWidget* top, const QMap<int, EditItem*>& items)
{
    QStringList faults;
    QVector<QWidget*> controls;
    for (EditItem* item : items) {
        if (!item->isVisible())
            continue;
        controls << item;
        const QString name = nameOf(item);
        const QList<QLabel*> labels = item->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QWidget* editor = item->isOptionMode() ? static_cast<QWidget*>(item->comboBox()) : item->lineEdit();
        const QRect editorRect = editor->geometry();
        if (!item->rect().contains(editorRect))
            faults << name + QStringLiteral(": editor cut by the item");
        if (editor->height() < editor->sizeHint().height())
            faults << name + QStringLiteral(": editor squeezed to %1 px, its text needs %2 px")
                                 .arg(editor->height()).arg(editor->sizeHint().height());
        if (item->isOptionMode() && editor->width() < editor->sizeHint().width())
            faults << name + QStringLiteral(": option list %1 px wide, its longest option needs %2 px")
                                 .arg(editor->width()).arg(editor->sizeHint().width());
        for (int i = 0; i < labels.size(); ++i) {
            QLabel* label = labels.at(i);
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const QString which = i == 0 ? QStringLiteral("name") : QStringLiteral("unit");
            if (label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height())
                faults << name + QStringLiteral(": %1 label \"%2\" cut to %3 x %4, it needs %5 x %6")
                                     .arg(which, label->text())
                                     .arg(label->width()).arg(label->height())
                                     .arg(label->sizeHint().width()).arg(label->sizeHint().height());
            if (!item->rect().contains(label->geometry()))
                faults << name + QStringLiteral(": %1 label cut by the item").arg(which);
            if (label->geometry().intersects(editorRect))
                faults << name + QStringLiteral(": %1 label under the editor").arg(which);
        }
        const QString cut = cutBy(item, top->window());
        if (!cut.isEmpty())
            faults << name + QStringLiteral(": cut by its ") + cut;
    }
    for (QPushButton* button : top->findChildren<QPushButton*>())
        if (button->isVisible())
            controls << button;
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls.at(i);
            QWidget* b = controls.at(j);
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (rectIn(a, top).intersects(rectIn(b, top)))
                faults << nameOf(a) + QStringLiteral(" overlaps ") + nameOf(b);
        }
    return faults;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestPageLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void chipSelectionColumnsWhole();

private:
    std::unique_ptr<TestAppFolder> folder;
};

void TestPageLayout::initTestCase()
{
    initZavixResources();
    // A Qt program on a Debian desktop without settings of its own gets "Sans Serif" at 9 points
    // from its platform theme, which fontconfig resolves to DejaVu Sans; the offscreen platform
    // would use a larger font that no desktop shows.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));

    folder = std::make_unique<TestAppFolder>();
    QStringList files{QStringLiteral("data/base.sql")};
    const QStringList chips = QDir(QStringLiteral(ZAVIX_SOURCE_DIR "/data/chips"))
                                  .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QVERIFY(chips.size() >= 15);
    for (const QString& chip : chips)
        files << QStringLiteral("data/chips/") + chip;
    QVERIFY(folder->buildDatabaseFromFiles(files));
    QVERIFY(folder->writeFile(QStringLiteral("server.ini"), "[server]\nlanHost=\npublicPingHost=\n"));
    ConfigManager::instance();
}

void TestPageLayout::cleanupTestCase()
{
    SerialManager::instance()->shutdown(3000);
}

void TestPageLayout::pages_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QSize>("window");
    const QStringList chips = QDir(QStringLiteral(ZAVIX_SOURCE_DIR "/data/chips"))
                                  .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& file : chips) {
        const QString part = QFileInfo(file).baseName();
        // The window's given size, and a 1366 x 768 screen less a desktop panel and a title bar.
        QTest::newRow(qPrintable(part + QStringLiteral(" 1124x768"))) << part << QSize(1124, 768);
        QTest::newRow(qPrintable(part + QStringLiteral(" 1366x768 screen"))) << part << QSize(1366, 700);
    }
}

void TestPageLayout::pages()
{
    QFETCH(QString, part);
    QFETCH(QSize, window);
    MainWindow main(part);
    // The window stands in for one on a larger screen than the offscreen one: it is not fitted to it.
    delete main.findChild<ScreenFit*>();
    main.resize(window);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    settle();
    // The window takes the size the screen gives it, whatever the page needs.
    QCOMPARE(main.size(), window);
    PageHost* host = main.pageHost();
    QVERIFY(host);
    auto* page = host->findChild<ChipWidget*>();
    QVERIFY(page);
    QScrollArea* area = nullptr;
    for (QWidget* w = host->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    auto* tabs = host->findChild<QTabWidget*>();
    const QMap<int, EditItem*> items = host->editItems();
    QVERIFY(!items.isEmpty());

    // The packet-format selector of the transceivers and encoders picks the tabs and the diagram.
    EditItem* selector = items.value(0x1000);
    const int formats = selector && selector->isOptionMode() ? selector->count() : 1;
    QStringList faults;
    int checked = 0;
    for (int format = 0; format < formats; ++format) {
        if (formats > 1)
            selector->setCurrentIndex(format);
        const int tabCount = tabs && tabs->isVisible() ? tabs->count() : 1;
        for (int tab = 0; tab < tabCount; ++tab) {
            if (tabs && tabs->isVisible())
                tabs->setCurrentIndex(tab);
            settle();
            const QString where = QStringLiteral("format %1, tab \"%2\": ")
                                      .arg(format)
                                      .arg(tabs && tabs->isVisible() ? tabs->tabText(tab).trimmed() : QString());
            // The page keeps at least its least size; what the window lacks, the area scrolls.
            const QSize least = host->minimumSizeHint();
            if (host->width() < least.width() || host->height() < least.height())
                faults << where + QStringLiteral("page squeezed to %1 x %2, it needs %3 x %4")
                                      .arg(host->width()).arg(host->height())
                                      .arg(least.width()).arg(least.height());
            if (!area)
                faults << where + QStringLiteral("the window shows the page without a scroll area");
            else if (least.height() > area->viewport()->height() && area->verticalScrollBar()->maximum() <= 0)
                faults << where + QStringLiteral("page taller than the window but nothing scrolls");
            for (const QString& fault : layoutFaults(host, items))
                faults << where + fault;
            ++checked;
        }
    }
    QVERIFY(checked > 0);
    faults.removeDuplicates();
    if (!faults.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 layout faults:\n").arg(faults.size()) + faults.join(QLatin1Char('\n'))));
}

// Every chip's texts stand whole in their columns at the window's own size, without scrolling.
void TestPageLayout::chipSelectionColumnsWhole()
{
    ListWidget list;
    list.resize(list.sizeHint());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    settle();
    QTableView* table = list.tableView();
    QHeaderView* header = table->horizontalHeader();
    QVERIFY(list.chipModel()->rowCount() >= 15);
    int total = 0;
    for (int c = 0; c < list.chipModel()->columnCount(); ++c) {
        const int needed =
            qMax(static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(c), header->sectionSizeHint(c));
        QVERIFY2(header->sectionSize(c) >= needed,
                 qPrintable(QStringLiteral("column %1 is %2 px, its texts need %3 px")
                                .arg(c).arg(header->sectionSize(c)).arg(needed)));
        total += header->sectionSize(c);
    }
    QVERIFY(total <= table->viewport()->width());
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
