#pragma once

#include "dbrecords.h"

#include <QMainWindow>

class ChipsWidget;
class QAction;
class QLabel;
class QSplitter;

// The working window for one chip: its page host above the optional debug dock, the menu bar,
// the connection states of the board link and the bench instruments in the status bar, the
// background look for an update server, and the question before the program exits.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(const QString& partNumber, QWidget* parent = nullptr);

    // The page host, null once the window has closed.
    ChipsWidget* pageHost() const { return chipsWidget; }
    QSplitter* centralSplitter() const { return splitter; }

signals:
    void closed();

public slots:
    void onNetworkChanged(bool online);
    // Back to chip selection: a new selection window, and this one closes without asking.
    void onSelectChipsSystemAction();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus(const S_ChipsTable& chip);
    void createCentralWidget();
    void createStatusBar();
    QLabel* addConnectionLabel(const QString& objectName, const QString& text);
    void addInstrumentLabels();
    void checkChip(const S_ChipsTable& chip);
    void startNetworkCheck();

    ChipsWidget* chipsWidget = nullptr;
    QSplitter* splitter = nullptr;
    bool switchingChip = false;
    QAction* dataUpdateAction = nullptr;
    QAction* checkUpdateAction = nullptr;
};
