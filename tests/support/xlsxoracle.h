#pragma once

#include <QJsonObject>
#include <QStringList>

// The independent workbook reader and writer of the tests: openpyxl, run through
// tests/support/xlsx_oracle.py.
class XlsxOracle
{
public:
    // One command of the script (dump, make, raw, rows), answered by a Python process that stays up
    // for the whole test; false, with the error in *output, when the command fails.
    static bool run(const QStringList& arguments, QByteArray* output, int timeoutMs = 60000);
    // The workbook as openpyxl sees it; an empty object when it cannot read it.
    static QJsonObject dump(const QString& path, QString* error = nullptr);
    // One sheet of a dump by name; an empty object when there is none.
    static QJsonObject sheet(const QJsonObject& dump, const QString& name);
    static QString python();
};
