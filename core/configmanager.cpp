/*
 * Keeps the settings record for data/config.xml. The constructor first makes sure a parsable file
 * exists: it writes defaults when the file is missing, and keeps a damaged copy when the file does
 * not parse. It then reads that file once into cfg. The menu switches beyond "test" and the whole
 * debug element count only when the file's root element matches admin.ini through AdminSettings.
 * setChip() edits the chip on disk alone, and save() writes through QSaveFile.
 */
#include "configmanager.h"

#include "adminsettings.h"
#include "appfolder.h"
#include "debugprint.h"
#include "logfile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Element names in the same order as menuField()'s pointers, so index i names and sets the same
// switch.
const char* const kMenuFlags[] = {"test", "realTime", "debugWidget", "defaultParam",
                                  "powerParam", "autoTest", "communication", "dataUpdate"};
// Same order as debugField()'s pointers. "chip" is handled apart because it is text, not a switch.
const char* const kDebugFlags[] = {"eid", "widget", "main", "file"};

// i must lie in 0..7. The array is rebuilt on each call from c's addresses.
bool* menuField(S_Config& c, int i)
{
    bool* fields[] = {&c.test, &c.realTime, &c.debugWidget, &c.defaultParam,
                      &c.powerParam, &c.autoTest, &c.communication, &c.dataUpdate};
    return fields[i];
}

bool* debugField(S_Config& c, int i)
{
    bool* fields[] = {&c.eid, &c.widget, &c.main, &c.file};
    return fields[i];
}

// Only the exact text "true" counts. A missing element, "True" or " true" reads as false.
bool isTrue(const QDomElement& parent, const char* name)
{
    const QDomElement e = parent.firstChildElement(QLatin1String(name));
    return !e.isNull() && e.text() == QLatin1String("true");
}

// Each element gets the attribute name="show". Empty text adds no text node, e.g. the default
// chip.
QDomElement leaf(QDomDocument& doc, const char* name, const QString& text)
{
    QDomElement e = doc.createElement(QLatin1String(name));
    e.setAttribute(QStringLiteral("name"), QStringLiteral("show"));
    if (!text.isEmpty())
        e.appendChild(doc.createTextNode(text));
    return e;
}

} // namespace

// Built on first use and never deleted, so the pointer stays valid for the whole run.
ConfigManager* ConfigManager::instance()
{
    static ConfigManager* manager = new ConfigManager();
    return manager;
}

ConfigManager::ConfigManager()
{
    const QString folder = appFolder();
    qDebug() << folder;
    const QString dataDir = folder + QStringLiteral("/data");
    // The data folder is created before createDefault() writes into it.
    if (!QDir(dataDir).exists())
        QDir().mkpath(dataDir);
    path = dataDir + QStringLiteral("/config.xml");
    // Runs before load(), so load() normally finds a parsable file.
    createDefault(path);
    load(path);
}

S_Config ConfigManager::config() const
{
    return cfg;
}

void ConfigManager::reset()
{
    cfg = S_Config();
}

QDomDocument ConfigManager::loadDocument(const QString& filePath) const
{
    QFile file(filePath);
    // Open and parse failures both give a null document, which callers test with isNull().
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << QStringLiteral("无法打开文件:") + filePath;
        return QDomDocument();
    }
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, &message, &line, &column)) {
        qDebug() << QStringLiteral("XML解析错误:%1[行:%2, 列:%3]").arg(message).arg(line).arg(column);
        file.close();
        return QDomDocument();
    }
    file.close();
    return doc;
}

bool ConfigManager::createDefault(const QString& filePath)
{
    // A file that exists but cannot be read (permissions, a lock) is left alone: only a missing
    // or unparsable file is replaced, so a transient failure never wipes the user's settings.
    if (QFile::exists(filePath)) {
        // An existing file that cannot be opened ends the check here, before any parse or
        // replacement.
        QFile probe(filePath);
        if (!probe.open(QIODevice::ReadOnly))
            return true;
    }
    // A file that parses is kept as it is. Any element it lacks simply reads as false later.
    if (!loadDocument(filePath).isNull())
        return true;

    // A file that exists but does not parse still holds the administrator's switches in a form a
    // person can mend (often one broken end tag): it is kept beside the defaults, never overwritten.
    QString kept;
    if (QFileInfo::exists(filePath)) {
        kept = keepDamagedFile(filePath);
        // With no copy made, the damaged file is not replaced, so nothing the user wrote is lost.
        if (kept.isEmpty()) {
            reportSettingsProblem(
                QStringLiteral("%1 does not parse and could not be kept; it is left as it is").arg(filePath));
            return true;
        }
    }

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("zavix"));
    doc.appendChild(root);
    root.appendChild(createMenuElement(doc));
    root.appendChild(createDebugElement(doc));
    // The document holds the declaration, then root "zavix" with the menu and debug elements, all
    // switches false. It carries no administrator element.
    const bool saved = save(doc, filePath);
    if (!kept.isEmpty()) {
        reportSettingsProblem(saved ? QStringLiteral("%1 does not parse: kept it as %2 and wrote the default "
                                                     "settings to %1")
                                          .arg(filePath, kept)
                                    : QStringLiteral("%1 does not parse: kept it as %2; the default settings "
                                                     "could not be written to %1")
                                          .arg(filePath, kept));
    }
    // Every path returns true, and problems go through reportSettingsProblem() instead.
    return true;
}

QString ConfigManager::keepDamagedFile(const QString& filePath) const
{
    // E.g. "config.xml.damaged-20240101-120000". A second file within the same second gets "-2",
    // then "-3", up to "-100".
    const QString stem = filePath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem;
    // A dangling symlink fails exists() but counts as taken, so the copy never lands on one.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) {
        if (n > 100)
            return QString();
        name = stem + QLatin1Char('-') + QString::number(n);
    }
    // QFile::copy does not overwrite an existing file. A name taken after the check makes the copy
    // fail and gives an empty result.
    return QFile::copy(filePath, name) ? name : QString();
}

void ConfigManager::reportSettingsProblem(const QString& text) const
{
    debugPrint(text);
    // Written whatever the "file" switch says: that switch was in the file that could not be read.
    // Never through ConfigManager::instance(), which may be the very call that is building this object.
    appendLogAlways(QStringLiteral("debugLog.txt"), failureLine(__LINE__, QStringLiteral("ConfigManager"),
                                                                QStringLiteral("createDefault"), text));
}

bool ConfigManager::load(const QString& filePath)
{
    // Reset first, so an unreadable file leaves every switch false and the chip empty.
    reset();
    const QDomDocument doc = loadDocument(filePath);
    if (doc.isNull())
        return false;
    const QDomElement root = doc.documentElement();
    // The administrator check happens once per load and decides for both the menu and the debug
    // elements.
    const bool admin = checkRootElement(root);
    readMenuElement(root, admin);
    readDebugElement(root, admin);
    return true;
}

QDomElement ConfigManager::createMenuElement(QDomDocument& doc) const
{
    QDomElement menu = doc.createElement(QStringLiteral("menu"));
    for (const char* name : kMenuFlags)
        menu.appendChild(leaf(doc, name, QStringLiteral("false")));
    return menu;
}

QDomElement ConfigManager::createDebugElement(QDomDocument& doc) const
{
    QDomElement debug = doc.createElement(QStringLiteral("debug"));
    for (const char* name : kDebugFlags)
        debug.appendChild(leaf(doc, name, QStringLiteral("false")));
    debug.appendChild(leaf(doc, "chip", QString()));
    return debug;
}

QDomElement ConfigManager::createRootElement(QDomDocument& doc, const QString& user, const QString& password) const
{
    QDomElement root = doc.createElement(QStringLiteral("root"));
    root.appendChild(leaf(doc, "user", user));
    root.appendChild(leaf(doc, "pwd", password));
    return root;
}

void ConfigManager::readMenuElement(const QDomElement& root, bool admin)
{
    const QDomElement menu = root.firstChildElement(QStringLiteral("menu"));
    if (menu.isNull())
        return;
    for (int i = 0; i < int(std::size(kMenuFlags)); ++i) {
        // Without the administrator match only index 0 ("test") is read.
        if (!admin && i != 0)
            continue;
        // Switches are only set to true here, relying on reset() for the false case.
        if (isTrue(menu, kMenuFlags[i]))
            *menuField(cfg, i) = true;
    }
}

void ConfigManager::readDebugElement(const QDomElement& root, bool admin)
{
    const QDomElement debug = root.firstChildElement(QStringLiteral("debug"));
    // Without the administrator match, the debug switches and the chip keep their reset values.
    if (!admin || debug.isNull())
        return;
    for (int i = 0; i < int(std::size(kDebugFlags)); ++i)
        *debugField(cfg, i) = isTrue(debug, kDebugFlags[i]);
    // Missing chip element gives an empty chip.
    cfg.chip = debug.firstChildElement(QStringLiteral("chip")).text();
}

bool ConfigManager::checkRootElement(const QDomElement& root) const
{
    const QDomElement admin = root.firstChildElement(QStringLiteral("root"));
    if (admin.isNull())
        return false;
    const QDomElement user = admin.firstChildElement(QStringLiteral("user"));
    const QDomElement pwd = admin.firstChildElement(QStringLiteral("pwd"));
    if (user.isNull() || pwd.isNull())
        return false;
    // admin.ini is read again on each check, and an invalid file matches nothing.
    return AdminSettings::load().matches(user.text(), pwd.text());
}

bool ConfigManager::setChip(const QString& chip)
{
    // The file is read again from disk. cfg is left untouched, so config() still reports the chip
    // read at construction.
    QDomDocument doc = loadDocument(path);
    if (doc.isNull())
        return false;
    QDomElement debug = doc.documentElement().firstChildElement(QStringLiteral("debug"));
    if (debug.isNull())
        return false;
    QDomElement chipElement = debug.firstChildElement(QStringLiteral("chip"));
    if (chipElement.isNull())
        return false;
    // The default chip element has no text node, so the first chip is appended as one.
    if (chipElement.firstChild().isNull())
        chipElement.appendChild(doc.createTextNode(chip));
    else
        chipElement.firstChild().setNodeValue(chip);
    return save(doc, path);
}

// Written to a temporary file and renamed, so an interrupted write never leaves the settings missing.
bool ConfigManager::save(QDomDocument doc, const QString& filePath) const
{
    // The parser hands the declaration back with single quotes; keep the file's own form stable.
    QDomNode first = doc.firstChild();
    // The default file's declaration is rewritten with double quotes on each save.
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml"))
        first.setNodeValue(QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    doc.save(out, 4, QDomNode::EncodingFromDocument);
    out.flush();
    // commit() replaces the target only when every write succeeded.
    return file.commit();
}
