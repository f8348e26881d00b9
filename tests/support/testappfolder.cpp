/*
 * Sets up a throw-away application folder for tests and fills it. The constructor makes data/
 * inside a temporary directory and points the program's application folder at it; the destructor
 * points it back at an empty path. The database helpers delete data/zavix.db, rebuild it from the
 * source tree's schema and any row files, then run the extra SQL texts in order, stopping with a
 * warning at the first failure. The file helpers resolve paths against the folder, and
 * enableFileLog chains admin.ini, config.xml and a check of the loaded configuration.
 */
#include "testappfolder.h"

#include "adminsettings.h"
#include "appfolder.h"
#include "configmanager.h"
#include "platform.h"
#include "sqlscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString sourceFilePath(const QString& relative)
{
    // Adjacent string literals join at compile time, so ZAVIX_SOURCE_DIR must expand to a literal;
    // "data/schema.sql" becomes "<source dir>/data/schema.sql".
    return QStringLiteral(ZAVIX_SOURCE_DIR "/") + relative;
}

TestAppFolder::TestAppFolder()
{
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    setAppFolder(dir.path());
}

TestAppFolder::~TestAppFolder()
{
    setAppFolder(QString());
}

bool TestAppFolder::buildDatabase(const QStringList& extraSql)
{
    return buildDatabaseFromFiles({}, extraSql);
}

bool TestAppFolder::buildDatabaseFromFiles(const QStringList& sourceFiles, const QStringList& extraSql)
{
    // Removing the old file makes the schema run on an empty database rather than on tables from
    // an earlier build in this folder.
    QFile::remove(databasePath());
    // The schema goes first, ahead of the row files, so their rows find the tables.
    std::vector<std::string> files{sourceFilePath(QStringLiteral("data/schema.sql")).toStdString()};
    for (const QString& f : sourceFiles)
        files.push_back(sourceFilePath(f).toStdString());
    std::string error;
    if (!runSqlFiles(databasePath().toStdString(), files, error)) {
        qWarning("buildDatabase: %s", error.c_str());
        return false;
    }
    for (const QString& sql : extraSql) {
        if (!runSql(sql))
            return false;
    }
    return true;
}

bool TestAppFolder::runSql(const QString& sql)
{
    std::string error;
    if (!runSqlScripts(databasePath().toStdString(), {sql.toStdString()}, error)) {
        qWarning("runSql: %s", error.c_str());
        return false;
    }
    return true;
}

bool TestAppFolder::writeFile(const QString& relative, const QByteArray& content)
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate keeps the tail of longer earlier content from surviving a shorter write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure.
    return file.write(content) == content.size();
}

QByteArray TestAppFolder::readFile(const QString& relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TestAppFolder::writeAdmin(const QString& user, const QString& password)
{
    return AdminSettings::write(filePath(QStringLiteral(ZAVIX_ADMIN_SETTINGS_FILE)), user, password);
}

bool TestAppFolder::enableFileLog(const QString& user, const QString& password)
{
    // The && chain stops at the first failure, so config.xml is not written when admin.ini fails.
    // The last test reads the file flag from ConfigManager's configuration.
    return writeAdmin(user, password) &&
           writeConfig(configXml(QString(), QStringLiteral("<file>true</file>"),
                                 QStringLiteral("<user>%1</user><pwd>%2</pwd>").arg(user, password))) &&
           ConfigManager::instance()->config().file;
}

QByteArray configXml(const QString& menuXml, const QString& debugXml, const QString& rootXml)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zavix>\n");
    // A null string leaves the element out, while an empty but non-null one writes an empty
    // element: configXml(QString(), ...) has no <menu> at all.
    if (!menuXml.isNull())
        text += QStringLiteral("<menu>%1</menu>\n").arg(menuXml);
    if (!debugXml.isNull())
        text += QStringLiteral("<debug>%1</debug>\n").arg(debugXml);
    if (!rootXml.isNull())
        text += QStringLiteral("<root>%1</root>\n").arg(rootXml);
    text += QStringLiteral("</zavix>\n");
    return text.toUtf8();
}
