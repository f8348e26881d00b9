// Feeds arbitrary bytes to the settings reader as data/config.xml.
#include "appfolder.h"
#include "configmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz_config";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static const bool ready = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        setAppFolder(dir.path());
        return QDir(dir.path()).mkpath(QStringLiteral("data"));
    }();
    if (!ready)
        return 0;
    QFile file(dir.path() + QStringLiteral("/data/config.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    ConfigManager manager;
    const S_Config config = manager.config();
    (void)config;
    manager.setChip(QStringLiteral("WZ410"));
    return 0;
}
