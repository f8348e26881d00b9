/*
 * Creates the application and the settings, shows the debug dock as a free-standing window, prints
 * the program folder into it and then runs the event loop.
 */
#include "appfolder.h"
#include "configmanager.h"
#include "debugprint.h"
#include "printwidget.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ConfigManager::instance();
    PrintWidget* dock = PrintWidget::instance();
    dock->setWindowTitle(QStringLiteral("ZAVIX"));
    dock->resize(800, 300);
    dock->show();
    debugPrint(QStringLiteral("ZAVIX runs from %1; the window shell is not built yet.").arg(appFolder()));
    return app.exec();
}
