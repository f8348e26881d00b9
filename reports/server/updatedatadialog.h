#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Downloads the data package (database, documents), checks the publisher's signature, unpacks it in
// "tempFile", moves its first folder over the application folder and starts the program again.
class UpdateDataDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateDataDialog(QWidget* parent = nullptr);

    // True when another program holds a file of "document" or, failing that, of "data" open.
    bool isDataInUse();
    // The download begins 100 ms later.
    void start();

public slots:
    void onClickedCancelBtn();
    void onDataFilePost();
    void onUpdateDownloadProgress(float percent);
    void onUpdatePrepare();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fail(const QString& text);

    QProgressBar* progressBar;
    QPushButton* cancelBtn;
    QLabel* statusLabel;
    bool stopped = false;
};
