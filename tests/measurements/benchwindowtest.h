#pragma once

// What the end-to-end tests of the bench test windows share: the Test > Auto Test entries of a
// main window, the result table as texts, the recorded "Tips" boxes and the workbook export.
#include "exportexceldialog.h"
#include "mainwindow.h"
#include "scriptedprompter.h"
#include "serialmanager.h"
#include "testtablestore.h"
#include "xlsxoracle.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace benchtest {

// How long a fixture's instrument connect may take: setup, not what a test checks, so a loaded
// machine must not fail it. A connect that works returns as soon as it is made.
constexpr int kFixtureConnectMs = 10000;

inline S_TestTable row(int cid, int eid, int enable, int data, const QString& text = QString())
{
    S_TestTable r;
    r.cid = cid;
    r.eid = eid;
    r.enable = enable;
    r.data = data;
    r.dataString = text;
    return r;
}

// Triggers Test > Auto Test > `entry`; false when the menu has no such entry.
inline bool triggerAutoTest(MainWindow* window, const QString& entry)
{
    for (QAction* top : window->menuBar()->actions()) {
        if (top->text() != QLatin1String("Test"))
            continue;
        for (QAction* a : top->menu()->actions())
            if (a->text() == QLatin1String("Auto Test") && a->menu())
                for (QAction* b : a->menu()->actions())
                    if (b->text() == entry) {
                        b->trigger();
                        return true;
                    }
    }
    return false;
}

inline QStringList autoTestEntries(MainWindow* window)
{
    QStringList texts;
    for (QAction* top : window->menuBar()->actions())
        if (top->text() == QLatin1String("Test"))
            for (QAction* a : top->menu()->actions())
                if (a->text() == QLatin1String("Auto Test") && a->menu())
                    for (QAction* b : a->menu()->actions())
                        texts.append(b->text());
    return texts;
}

inline QStringList headerOf(const QStandardItemModel* model)
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts.append(model->headerData(c, Qt::Horizontal).toString());
    return texts;
}

inline QList<QStringList> rowsOf(const QStandardItemModel* model)
{
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        rows.append(cells);
    }
    return rows;
}

// Runs `action` once, from the run's own event loops, at a point fixed by the run's board requests
// rather than by time: the n-th request (counted from construction) the program hands to the
// board link.
// WhileWaiting: in the event loop that waits for that request's answer, before the answer is
//   taken (a high-priority event, so it comes first even when the answer is already queued).
// Afterwards: in the first event loop the run enters once it has taken that answer: a timed wait,
//   an instrument query or its next board request.
class OnBoardRequest : public QObject
{
public:
    enum When
    {
        WhileWaiting,
        Afterwards
    };

    OnBoardRequest(int n, When when, std::function<void()> action)
        : n(n), when(when), action(std::move(action))
    {
        connect(SerialManager::instance(), &SerialManager::writtenTavi, this, [this] {
            if (++handed == this->n)
                QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        });
    }

    bool done = false;
    // The n-th request still waited for its answer when the action ran.
    bool requestPending = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        const bool pending = handed == n && SerialManager::instance()->isBusy();
        if (when == Afterwards && pending) {
            // Not yet: look again after the events queued behind this one, the answer among them.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
            return true;
        }
        if (!done) {
            done = true;
            requestPending = pending;
            action();
        }
        return true;
    }

private:
    int n;
    When when;
    std::function<void()> action;
    int handed = 0;
};

inline QStringList boxTexts(const ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const ScriptedPrompter::BoxAsk& ask : prompter.boxAsks)
        texts.append(ask.title + QStringLiteral(": ") + ask.text);
    return texts;
}

// Exports through the window's Export slot into `path`, answering the file dialog and closing the
// progress window once the export has finished; returns the sheet's cells as the oracle reads them.
template <typename Dialog> QJsonObject exportAndRead(Dialog* dialog, const QString& path, QString* error)
{
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&path] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->setDirectory(QFileInfo(path).absolutePath());
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(path).fileName());
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        } else if (auto* progress = qobject_cast<ExportExcelDialog*>(modal)) {
            const QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
            if (std::all_of(buttons.cbegin(), buttons.cend(), [](QPushButton* b) { return b->isEnabled(); }))
                progress->close();
        }
    });
    answer.start();
    dialog->onClickedExportBtn();
    const QJsonObject sheet = XlsxOracle::sheet(XlsxOracle::dump(path, error), QStringLiteral("Sheet1"));
    return sheet.value(QStringLiteral("cells")).toObject();
}

// The sheet's rows from A1 on, as texts, `columns` wide, until the first empty row.
inline QList<QStringList> sheetRows(const QJsonObject& cells, int columns)
{
    QList<QStringList> rows;
    for (int r = 1;; ++r) {
        QStringList texts;
        bool any = false;
        for (int c = 0; c < columns; ++c) {
            const QString ref = QString(QChar('A' + c)) + QString::number(r);
            any = any || cells.contains(ref);
            texts.append(cells.value(ref).toObject().value(QStringLiteral("v")).toVariant().toString());
        }
        if (!any)
            return rows;
        rows.append(texts);
    }
}

} // namespace benchtest
