#include "appfolder.h"
#include "configmanager.h"
#include "programstart.h"
#include "shellsettings.h"
#include "zavixresources.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    initZavixResources();
    app.setWindowIcon(QIcon(QStringLiteral(":/images/app.png")));

    // Runs the program on another application folder (data/, log/, document/ ...) than the one
    // beside the executable: end-to-end tests start the real program on a throw-away folder.
    const QString folder = qEnvironmentVariable("ZAVIX_APP_FOLDER");
    if (!folder.isEmpty())
        setAppFolder(folder);

    stampSoftwareVersion(QStringLiteral(ZAVIX_SOFTWARE_VERSION));
    const S_Config config = ConfigManager::instance()->config();
    std::unique_ptr<QWidget> window(openFirstWindow(config));
    return app.exec();
}
