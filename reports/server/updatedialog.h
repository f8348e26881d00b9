#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

// Compares the installed version with the newest one the update server offers, shows the release
// notes, downloads a newer package on request, checks its signature and hands it to the updater,
// after which the program ends.
class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    // Queries the server 100 ms later, whether the dialog is shown or not.
    explicit UpdateDialog(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The version query alone, without touching the window: true when the server's version is newer.
    bool hasNewVersion();

    // The waiting animation's random seed, normally the seconds since local midnight (tests).
    using SeedSource = std::function<uint()>;
    static void setSeedSource(SeedSource source);

public slots:
    void onClickedCloseBtn();
    void onClickedUpdateBtn();
    void onNewestVersionPost();
    void onUpdateDownloadProgress(float percent);
    void onUpdateProgressTimer();
    void onUpdatePrepare();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QString installedVersion();
    bool queryNewestVersion(QString& newest, QString& notes, QString& error);

    QProgressBar* progressBar;
    QPushButton* closeBtn;
    QPushButton* updateBtn;
    QLabel* currentVersionLabel;
    QLabel* newestVersionLabel;
    QTextBrowser* notesBrowser;
    QLabel* statusLabel;
    QTimer* progressTimer;
    int busy = 0;
};
