#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away application folder: the program's data/, log/, document/ ... land here instead of
// beside the test executable. Only one should be active at a time; it points appFolder() at itself.
class TestAppFolder
{
public:
    TestAppFolder();
    ~TestAppFolder();

    QString path() const { return dir.path(); }
    QString filePath(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    bool isValid() const { return dir.isValid(); }

    // data/zavix.db from data/schema.sql, then the given SQL texts (fixture rows, triggers).
    bool buildDatabase(const QStringList& extraSql = {});
    // As above, with the shipped row files of the source tree (paths relative to it) before extraSql.
    bool buildDatabaseFromFiles(const QStringList& sourceFiles, const QStringList& extraSql = {});
    // Runs more SQL on the existing data/zavix.db.
    bool runSql(const QString& sql);
    QString databasePath() const { return filePath(QStringLiteral("data/zavix.db")); }

    bool writeFile(const QString& relative, const QByteArray& content);
    QByteArray readFile(const QString& relative) const;

    // data/config.xml with the given text.
    bool writeConfig(const QByteArray& xml) { return writeFile(QStringLiteral("data/config.xml"), xml); }
    // admin.ini for the given administrator name and password.
    bool writeAdmin(const QString& user, const QString& password);
    // As the administrator (admin.ini, and the same name and password in config.xml), switches the
    // file log on, then builds the process's ConfigManager from that config.xml: failures and device
    // traffic land in log/. True when the loaded configuration has the file log on.
    bool enableFileLog(const QString& user = QStringLiteral("admin"),
                       const QString& password = QStringLiteral("271828"));

private:
    QTemporaryDir dir;
};

// A file of the source tree (data/schema.sql, fixtures under tests/support/...).
QString sourceFilePath(const QString& relative);

// A config.xml text with the administrator element and the given debug/menu texts.
QByteArray configXml(const QString& menuXml, const QString& debugXml, const QString& rootXml = QString());
