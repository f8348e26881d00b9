// Feeds arbitrary bytes to the settings reader: the input up to its first NUL byte is data/config.xml,
// the rest (when there is a NUL) the administrator file admin.ini, which the administrator switch of
// config.xml is checked against.
#include "appfolder.h"
#include "configmanager.h"
#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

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
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int nul = input.indexOf('\0');
    const QString adminPath = dir.path() + QStringLiteral("/" ZAVIX_ADMIN_SETTINGS_FILE);
    QFile::remove(adminPath);
    if (nul >= 0 && !writeFile(adminPath, input.mid(nul + 1)))
        return 0;
    if (!writeFile(dir.path() + QStringLiteral("/data/config.xml"), nul >= 0 ? input.left(nul) : input))
        return 0;
    ConfigManager manager;
    const S_Config config = manager.config();
    (void)config;
    manager.setChip(QStringLiteral("WZ410"));
    // An input that does not parse leaves a kept copy of the damaged file; clear them so a long run
    // does not fill the folder.
    QDir dataDir(dir.path() + QStringLiteral("/data"));
    const QStringList kept = dataDir.entryList({QStringLiteral("config.xml.damaged-*")}, QDir::Files);
    for (const QString& name : kept)
        dataDir.remove(name);
    return 0;
}
