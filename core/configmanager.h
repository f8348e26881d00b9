#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// Settings record: menu switches, debug switches and the last chip. Readers get their own copy.
struct S_Config
{
    bool test = false;
    bool realTime = false;
    bool debugWidget = false;
    bool defaultParam = false;
    bool powerParam = false;
    bool autoTest = false;
    bool communication = false;
    bool dataUpdate = false;
    bool eid = false;
    bool widget = false;
    bool main = false;
    QString chip;
    bool file = false;
};

// Reads and writes <appFolder>/data/config.xml. Loaded once at construction; the record never
// changes afterwards, which is what makes config() safe to call from device threads.
class ConfigManager
{
public:
    static ConfigManager* instance();

    // Builds from the current application folder. The program uses instance(); tests build their own.
    ConfigManager();

    S_Config config() const;
    bool setChip(const QString& chip);

    QString filePath() const { return path; }

    // Offered: the administrator element for an installation's own tooling.
    QDomElement createRootElement(QDomDocument& doc, const QString& user, const QString& password) const;
    void reset();

private:
    QDomDocument loadDocument(const QString& filePath) const;
    bool createDefault(const QString& filePath);
    bool load(const QString& filePath);
    QDomElement createMenuElement(QDomDocument& doc) const;
    QDomElement createDebugElement(QDomDocument& doc) const;
    void readMenuElement(const QDomElement& root, bool admin);
    void readDebugElement(const QDomElement& root, bool admin);
    bool checkRootElement(const QDomElement& root) const;
    bool save(QDomDocument doc, const QString& filePath) const;
    // Copies an unparsable settings file to "<file>.damaged-<yyyyMMdd-hhmmss>"; the copy's path, or
    // empty when it could not be made.
    QString keepDamagedFile(const QString& filePath) const;
    void reportSettingsProblem(const QString& text) const;

    S_Config cfg;
    QString path;
};
