#pragma once

#include <QList>
#include <QStringList>
#include <QThread>

// Writes a table of texts into a new workbook on its own thread: list i goes to sheet row i + 1 from
// column A, every cell as text. Reports its progress row by row (for large tables only when the
// percentage moves) and, when the workbook could not be written, why, before it finishes.
class ExcelThread : public QThread
{
    Q_OBJECT

public:
    explicit ExcelThread(QObject* parent = nullptr);

    void setFileName(const QString& fileName);
    void setSheetName(const QString& sheetName);
    void setRows(const QList<QStringList>& rows);

signals:
    void progressChanged(int current, int total);
    void finished(int current, int total);
    // Emitted before finished(int, int) when the workbook was not written; an existing file of the
    // same name is then left as it was.
    void failed(const QString& error);

protected:
    void run() override;

private:
    QString fileName;
    QString sheetName;
    QList<QStringList> rows;
};
