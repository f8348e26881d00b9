#include "programstart.h"

#include "configmanager.h"
#include "dbmanager.h"
#include "listwidget.h"
#include "mainwindow.h"

#include <QGuiApplication>
#include <QScreen>

void stampSoftwareVersion(const QString& version)
{
    DbManager db;
    // A null text (no row) differs too; the UPDATE then changes nothing, so no row is ever added.
    if (db.findMapTable(QStringLiteral("software_ver")) != version)
        db.updateMapTable(QStringLiteral("software_ver"), version, QString());
}

QPoint centredTopLeft(const QRect& screen, const QSize& window)
{
    // C++ integer division truncates toward zero, as the placement rule asks.
    return QPoint(screen.left() + (screen.width() - window.width()) / 2,
                  screen.top() + (screen.height() - window.height()) / 2);
}

QWidget* openFirstWindow(const S_Config& config)
{
    if (!config.main) {
        auto* list = new ListWidget;
        list->show();
        return list;
    }
    auto* window = new MainWindow(config.chip);
    window->show();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() == 2) {
        const QRect second = screens.at(1)->geometry();
        window->move(centredTopLeft(second, window->geometry().size()));
    }
    window->show();
    return window;
}
