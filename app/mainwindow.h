#pragma once

#include "dbrecords.h"

#include <QMainWindow>
#include <QMargins>
#include <QPointer>

class PageHost;
class CommunicationDialog;
class DeviationTestDialog;
class Device;
class PowerTestDialog;
class VoltmeterTestDialog;
class SensitivityTestDialog;
class RegisterDialog;
class RegisterRealTimeDialog;
class SelfTestDialog;
class TaviToolsDialog;
class QAction;
class QMenu;
class QScrollArea;
class QSplitter;

// The working window for one chip: its page host above the optional debug dock, the menu bar,
// the connection states of the board link and the bench instruments in the status bar, the
// background look for an update server, and the question before the program exits.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(const QString& partNumber, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The page host, null once the window has closed.
    PageHost* pageHost() const { return hostWidget; }
    QSplitter* centralSplitter() const { return splitter; }
    // The scroll area that shows the page host in the splitter.
    QScrollArea* pageScrollArea() const { return pageArea; }
    // The least window size: 1124 x 768 where the screen allows it, else the room the screen's free
    // area leaves the window once its frame (the window manager's title bar and borders) is on it too.
    static QSize leastSize(const QSize& freeArea, const QMargins& frame);
    // The open one-instance tool windows (null while closed).
    RegisterDialog* openRegisterDialog() const;
    RegisterRealTimeDialog* openRegisterRealTimeDialog() const;
    TaviToolsDialog* openTaviToolsDialog() const;
    PowerTestDialog* openPowerTestDialog() const;
    CommunicationDialog* openCommunicationDialog() const;
    SelfTestDialog* openSelfTestDialog() const;
    DeviationTestDialog* openDeviationTestDialog() const;
    VoltmeterTestDialog* openVoltmeterTestDialog() const;
    SensitivityTestDialog* openSensitivityTestDialog() const;

signals:
    void closed();

public slots:
    void onNetworkChanged(bool online);
    // Back to chip selection: a new selection window, and this one closes without asking.
    void onSelectChipsSystemAction();

    // Menu entries (mainwindowmenus.cpp).
    void onExportOperationAction();
    void onListOperationAction();
    void onCustomDownloadOperationAction();
    void onRegisterTestAction();
    void onRealRegisterTestAction();
    void onDebugWidgetTestAction();
    void onRegDefaultParamTestAction();
    void onTxPowerParamTestAction();
    void onPowerAutoTestAction();
    void onCommunicationTestAction();
    void onSelfAutoTestAction();
    void onDeviationAutoTestAction();
    void onVoltmeterAutoTestAction();
    void onSensitivityAutoTestAction();
    void onTaviToolsAction();
    void onAboutHelpAction();
    void onDocumentHelpAction();
    void onDataUpdateHelpAction();
    void onCheckUpdateHelpAction();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus(const S_ChipsTable& chip);
    void createCentralWidget(const S_ChipsTable& chip);
    void createStatusBar();
    // The size the page asks for; ScreenFit keeps it within the screen's room.
    void fitToPage();
    void checkChip(const S_ChipsTable& chip);
    void startNetworkCheck();
    // Rebuilds a device's Devices submenu each time it opens.
    void fillDeviceMenu(QMenu* menu, Device* device);
    // The page host goes (closing its test and tool windows); it is freed once no call of its own
    // is on the stack.
    void releasePageHost();
    template <typename Dialog> void trackToolWindow(QPointer<Dialog>& member, Dialog* dialog);
    // As trackToolWindow for a bench test window, which may finish only after this window has gone
    // (its run ends first) and then still deletes itself.
    template <typename Dialog> void trackTestWindow(QPointer<Dialog> MainWindow::*member, Dialog* dialog);

    PageHost* hostWidget = nullptr;
    QSplitter* splitter = nullptr;
    QScrollArea* pageArea = nullptr;
    bool switchingChip = false;
    QAction* dataUpdateAction = nullptr;
    QAction* checkUpdateAction = nullptr;
    QAction* exportAction = nullptr;
    QPointer<RegisterDialog> registerDialog;
    QPointer<RegisterRealTimeDialog> registerRealTimeDialog;
    QPointer<TaviToolsDialog> taviToolsDialog;
    QPointer<PowerTestDialog> powerTestDialog;
    QPointer<CommunicationDialog> communicationDialog;
    QPointer<SelfTestDialog> selfTestDialog;
    QPointer<DeviationTestDialog> deviationTestDialog;
    QPointer<VoltmeterTestDialog> voltmeterTestDialog;
    QPointer<SensitivityTestDialog> sensitivityTestDialog;
};
