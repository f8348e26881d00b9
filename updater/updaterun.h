#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of the updater: install the first package of "tempFile" when its signature holds, then
// start the main program again, whatever happened before.
class UpdateRun
{
public:
    UpdateRun(const QString& appDir, const QByteArray& publicKey);

    // arguments without the program name: the first one is the main program's file name relative to
    // the application folder; without one nothing is started.
    void run(const QStringList& arguments);

    // The first file of the folder, in name order ignoring case, whose last "."-part is exactly
    // "zip"; empty when there is none.
    static QString findPackage(const QString& folder);

private:
    bool install(const QString& tempDir, const QString& package);
    void startProgram(const QStringList& arguments);

    QString appDir;
    QByteArray publicKey;
};
