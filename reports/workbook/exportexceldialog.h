#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;

// Asks where to save a table as a workbook, writes it on an ExcelThread and shows the progress.
// Afterwards the user can open the workbook with the desktop's default application.
class ExportExcelDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExportExcelDialog(QWidget* parent = nullptr);

    // True when the export started (show the dialog with exec() then); false when the user cancelled.
    bool exportExcel(const QList<QStringList>& rows, QString fileName, const QString& sheetName);

    void updateProgress(int current, int total);
    void onExportFinished(int current, int total);
    void openExportedFile();

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onExportFailed(const QString& error);
    void warn(const QString& text);

    QProgressBar* progressBar;
    QLabel* label;
    QPushButton* openButton;
    QPushButton* closeButton;
    QString filePath;
    bool exporting = false;
    QString failure;
};
