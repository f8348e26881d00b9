#pragma once

// What the page tests of both transceiver designs do alike: a page in the real page host, the
// frame Set sends for an image, the shipped register lists, the registers every option writes,
// the check for stray windows and leaked widgets, and one click on Set against the board.
#include "boardfixture.h"
#include "dbmanager.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "packetdiagramwidgets.h"
#include "pagehost.h"
#include "shippedpage.h"

#include <QApplication>
#include <QComboBox>
#include <QPair>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>
#include <set>

inline int visibleTopLevels()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

// One page in its host, as the main window shows it.
template <class Page> struct TrxPageRig
{
    std::unique_ptr<PageHost> host;
    Page* page = nullptr;

    explicit TrxPageRig(int cid)
    {
        QVector<S_ChipsTable> chips;
        {
            DbManager db;
            db.findChipsTable(chips, cid, QString());
        }
        if (chips.isEmpty())
            return;
        host = std::make_unique<PageHost>(chips.first());
        page = host->findChild<Page*>();
    }
    EditItem* item(int eid) const { return page->getEditItem(eid); }
    const PacketDiagramWidgets& w() const { return page->diagramWidgets(); }
    void format(int index) { item(0x1000)->setCurrentIndex(index); }
    bool enabled(int eid) const { return ChipWidget::isItemEnabled(item(eid)); }
    bool optionEnabled(int eid, int index) const
    {
        auto* model = qobject_cast<QStandardItemModel*>(item(eid)->comboBox()->model());
        return model && model->item(index) && model->item(index)->isEnabled();
    }
    bool shown(QWidget* widget) const { return widget && widget->isVisibleTo(host.get()); }
    QStringList fieldLabels() const
    {
        QStringList labels;
        if (!w().payloadTopBox || !w().payloadTopBox->parentWidget())
            return labels;
        const auto buttons = w().payloadTopBox->parentWidget()->template findChildren<QPushButton*>();
        for (QPushButton* b : buttons)
            labels << b->text();
        return labels;
    }
    // The field labels of the format-4 row read back from its grid, left to right.
    QStringList gridOrder() const
    {
        QStringList labels;
        QGridLayout* grid = w().fieldGrid;
        for (int c = 0; grid && c < grid->columnCount(); ++c) {
            QLayoutItem* cell = grid->itemAtPosition(1, c);
            if (auto* b = cell ? qobject_cast<QPushButton*>(cell->widget()) : nullptr)
                labels << b->text();
        }
        return labels;
    }
    void set(int eid, const QString& value)
    {
        if (value.startsWith(QLatin1Char('#')))
            item(eid)->setCurrentIndex(value.mid(1).toInt());
        else
            item(eid)->setText(value);
    }
};

// The registers the shipped rows list for the chip (each with a remark) and its preset group 1,
// and when asked the order of its groups. Check QTest::currentTestFailed() after it.
inline void readShippedRegisters(const QString& databasePath, int cid, QMap<int, int>& listed,
                                 QMap<int, int>& preset, QVector<int>* groups = nullptr)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(databasePath);
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral("SELECT addr, value, remark FROM registerTable WHERE cid = %1").arg(cid)));
        while (q.next()) {
            QVERIFY(!q.value(2).toString().isEmpty());
            listed.insert(q.value(0).toInt(), q.value(1).toInt());
        }
        QVERIFY(q.exec(
            QStringLiteral("SELECT addr, value FROM paramTable WHERE cid = %1 AND groups = 1").arg(cid)));
        while (q.next())
            preset.insert(q.value(0).toInt(), q.value(1).toInt());
        if (groups) {
            QVERIFY(
                q.exec(QStringLiteral("SELECT gid FROM groupTable WHERE cid = %1 ORDER BY rowid").arg(cid)));
            while (q.next())
                groups->append(q.value(0).toInt());
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// Every format's tabs, every option of every list item: the registers the assembled images hold.
template <class Rig> std::set<int> registersWrittenByEveryOption(Rig& rig, const QVector<int>& converted)
{
    std::set<int> written;
    for (int format = 0; format <= 4; ++format) {
        rig.format(format);
        for (int eid : converted) {
            EditItem* it = rig.item(eid);
            const int count = it->isOptionMode() ? it->count() : 1;
            for (int i = 0; i < count; ++i) {
                if (it->isOptionMode())
                    it->setCurrentIndex(i);
                const S_RegData data = rig.host->assembleConfig();
                for (auto r = data.regs.cbegin(); r != data.regs.cend(); ++r)
                    written.insert(r.key());
            }
        }
    }
    return written;
}

// Formats and the data path switched with the page on screen (the clock widgets wait unplaced at
// format 4), then the given options (Eid, index): no widget becomes a window of its own, and
// building the diagrams again and again leaves as many widgets as before.
template <class Rig> void checkNoStrayWindowsOrLeaks(Rig& rig, const QVector<QPair<int, int>>& options)
{
    rig.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.host.get()));
    const int windows = visibleTopLevels();
    rig.format(4);
    rig.item(0x2000)->setCurrentIndex(3); // clock widgets shown while they wait unplaced
    rig.item(0x2000)->setCurrentIndex(2);
    rig.format(1);
    for (const auto& option : options)
        rig.item(option.first)->setCurrentIndex(option.second);
    QCoreApplication::processEvents();
    QCOMPARE(visibleTopLevels(), windows);
    rig.format(0);
    const int widgets = rig.page->template findChildren<QWidget*>().size() +
                        rig.host->template findChildren<QWidget*>().size();
    for (int i = 0; i < 3; ++i) {
        rig.format(4);
        rig.format(0);
    }
    QCOMPARE(rig.page->template findChildren<QWidget*>().size() +
                 rig.host->template findChildren<QWidget*>().size(),
             widgets);
    rig.host->hide();
}

// Connects the board and waits until the host enables Set. Check QTest::currentTestFailed() after it.
template <class Rig> void connectForSet(Rig& rig, BoardFixture& fixture)
{
    QObject::connect(SerialManager::instance(), &SerialManager::connectChanged, rig.host.get(),
                     qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    QVERIFY(fixture.connectBoard());
    QVERIFY(QTest::qWaitFor(
        [&rig]() { return findPushButton(*rig.host, QStringLiteral("Set"))->isEnabled(); }, 3000));
}

// Clicks Set: it finishes once, successfully and without a question; the frames the board got.
template <class Rig> QStringList clickSet(Rig& rig, BoardFixture& fixture)
{
    ModalAnswerer answerer;
    QSignalSpy finished(rig.host.get(), &PageHost::setBtnClickedFinished);
    const int before = fixture.board->frameCount();
    findPushButton(*rig.host, QStringLiteral("Set"))->click();
    const QStringList frames = framesSince(*fixture.board, before);
    [&]() {
        QCOMPARE(finished.count(), 1);
        QVERIFY(finished.first().at(1).toBool());
        QVERIFY(answerer.seen().isEmpty());
    }();
    return frames;
}
