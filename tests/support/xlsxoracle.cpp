#include "xlsxoracle.h"

#include "testappfolder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

QString XlsxOracle::python()
{
    // The system interpreter carries the packaged openpyxl; a user's own python3 earlier in PATH
    // may not.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

bool XlsxOracle::run(const QStringList& arguments, QByteArray* output, int timeoutMs)
{
    QProcess process;
    process.start(python(), QStringList{sourceFilePath(QStringLiteral("tests/support/xlsx_oracle.py"))} + arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        *output = "the oracle did not finish";
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *output = process.readAllStandardError();
        return false;
    }
    *output = process.readAllStandardOutput();
    return true;
}

QJsonObject XlsxOracle::dump(const QString& path, QString* error)
{
    QByteArray out;
    if (!run({QStringLiteral("dump"), path}, &out)) {
        if (error)
            *error = QString::fromUtf8(out);
        return QJsonObject();
    }
    return QJsonDocument::fromJson(out).object();
}

QJsonObject XlsxOracle::sheet(const QJsonObject& dump, const QString& name)
{
    const QJsonArray sheets = dump.value(QStringLiteral("sheets")).toArray();
    for (const QJsonValue& s : sheets) {
        if (s.toObject().value(QStringLiteral("name")).toString() == name)
            return s.toObject();
    }
    return QJsonObject();
}
