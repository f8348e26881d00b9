#include "xlsxoracle.h"

#include "testappfolder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// One long-lived oracle per test process: starting Python with openpyxl costs more than most
// questions asked of it.
QProcess* server()
{
    static QProcess* process = nullptr;
    if (process && process->state() == QProcess::Running)
        return process;
    delete process;
    process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(XlsxOracle::python(),
                   {sourceFilePath(QStringLiteral("tests/support/xlsx_oracle.py")), QStringLiteral("serve")});
    if (!process->waitForStarted(30000))
        return nullptr;
    // The server ends when its input closes, at the latest with the test process.
    return process;
}

} // namespace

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
    QProcess* process = server();
    if (!process) {
        *output = "the oracle did not start";
        return false;
    }
    process->write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    QByteArray line;
    while (!process->canReadLine()) {
        if (process->state() != QProcess::Running || !process->waitForReadyRead(timeoutMs)) {
            *output = "the oracle did not answer";
            return false;
        }
    }
    line = process->readLine();
    const QJsonObject reply = QJsonDocument::fromJson(line).object();
    *output = reply.value(QStringLiteral("out")).toString().toUtf8();
    return reply.value(QStringLiteral("ok")).toBool();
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
