#include "excelthread.h"

#include "excelengine.h"

ExcelThread::ExcelThread(QObject* parent) : QThread(parent) {}

void ExcelThread::setFileName(const QString& name)
{
    fileName = name;
}

void ExcelThread::setSheetName(const QString& name)
{
    sheetName = name;
}

void ExcelThread::setRows(const QList<QStringList>& table)
{
    rows = table;
}

void ExcelThread::run()
{
    const int n = rows.size();
    emit progressChanged(0, n);

    ExcelEngine engine;
    bool ok = engine.create(fileName, false);
    ok = engine.setSheetName(sheetName) && ok;

    // One report per row would flood the receiving thread for big tables: up to 100 rows every row
    // is reported, beyond that only rows that move the percentage, and always the first and the last.
    int lastPercent = -1;
    for (int i = 0; i < n; ++i) {
        const QStringList& row = rows.at(i);
        if (!row.isEmpty())
            ok = engine.writeRow(row, i + 1, 1) && ok;
        const int percent = int(qint64(i) * 100 / n);
        if (i == 0 || i == n - 1 || percent != lastPercent)
            emit progressChanged(i, n);
        lastPercent = percent;
    }

    if (ok)
        ok = engine.save();
    const QString error = engine.lastError();
    engine.close();

    if (!ok)
        emit failed(error.isEmpty() ? tr("the rows could not be written") : error);
    emit finished(n, n);
}
