// MainWindow's menu bar, its device submenus and the launchers of its tool windows.
#include "mainwindow.h"

#include "aboutdialog.h"
#include "ammeter.h"
#include "appfolder.h"
#include "benchdevices.h"
#include "busyscope.h"
#include "communicationdialog.h"
#include "configmanager.h"
#include "dbmanager.h"
#include "defaultparamdialog.h"
#include "deviationtestdialog.h"
#include "device.h"
#include "fileopener.h"
#include "listconfigdialog.h"
#include "n9020a.h"
#include "networkconfigdialog.h"
#include "pagehost.h"
#include "powerparamdialog.h"
#include "powertestdialog.h"
#include "printwidget.h"
#include "registerdialog.h"
#include "registerrealtimedialog.h"
#include "selftestdialog.h"
#include "sensitivitytestdialog.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "tavitoolsdialog.h"
#include "uiprompter.h"
#include "updatedatadialog.h"
#include "updatedialog.h"
#include "usbconfigdialog.h"
#include "voltmeter.h"
#include "voltmetertestdialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <algorithm>

namespace {

// Every warning from these menus has the title Tips and only an Ok button, and is shown through
// UiPrompter.
void tips(QWidget* parent, const QString& text)
{
    UiPrompter::instance()->warning(parent, QStringLiteral("Tips"), text, QMessageBox::Ok);
}

} // namespace

// Builds the menu bar from a copy of the configuration and from the chip. System, Operation,
// Devices and Help are always added; Test and Tools are added only when config.test is set.
// hostWidget must already exist, because Export, Custom Download and the board link's status are
// wired to it here.
void MainWindow::createMenus(const S_ChipsTable& chip)
{
    const S_Config config = ConfigManager::instance()->config();
    auto* bar = new QMenuBar(this);
    setMenuBar(bar);

    QMenu* system = bar->addMenu(tr("System"));
    system->addAction(tr("Select Chips"), this, &MainWindow::onSelectChipsSystemAction);
    system->addSeparator();
    system->addAction(tr("Exit"), this, &QWidget::close);

    QMenu* operation = bar->addMenu(tr("Operation"));
    exportAction = operation->addAction(tr("Export"), this, &MainWindow::onExportOperationAction);
    // Export follows the ConfigValid bit of each status the page sends, and stays enabled until
    // the first status arrives.
    connect(hostWidget, &PageHost::btnStatusChanged, this, [this](int status) {
        if (exportAction)
            exportAction->setEnabled(status & TaviProtocol::PageStatus::ConfigValid);
    });
    QMenu* list = operation->addMenu(tr("List"));
    // The List submenu is rebuilt from the database each time it opens, so lists saved in the
    // meantime show up.
    connect(list, &QMenu::aboutToShow, this, &MainWindow::onListOperationAction);
    QAction* custom =
        operation->addAction(tr("Custom Download"), this, &MainWindow::onCustomDownloadOperationAction);
    // Custom Download is set once from the chip's Download flag; unlike Export, it never changes
    // afterwards.
    custom->setEnabled(hostWidget->chipInfo().flags & TaviProtocol::Operation::Download);

    QMenu* devices = bar->addMenu(tr("Devices"));
    // Asking for the instruments creates their drivers, with their device threads where they have one.
    const QVector<Device*> deviceList = benchDevices(config.autoTest);
    for (Device* device : deviceList) {
        QMenu* menu = devices->addMenu(device->menuTitle());
        // Each device's submenu is refilled on every opening, with menu and device captured by
        // value.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, device] { fillDeviceMenu(menu, device); });
    }
    // The page's Set, Start, Burn and Download buttons follow the board link and its capabilities.
    connect(SerialManager::instance(), &SerialManager::connectChanged, hostWidget,
            QOverload<bool, int>::of(&PageHost::onBtnStatusChanged));

    if (config.test) {
        QMenu* test = bar->addMenu(tr("Test"));
        test->addAction(tr("Register Table"), this, &MainWindow::onRegisterTestAction);
        if (config.realTime)
            test->addAction(tr("Register Real Time"), this, &MainWindow::onRealRegisterTestAction);
        if (config.debugWidget)
            test->addAction(tr("Debug Widget"), this, &MainWindow::onDebugWidgetTestAction);
        // A parameter row with value 0 makes the default-parameter entry possible, and any other
        // value makes the Tx power entry possible; mixed rows allow both, and no rows allow
        // neither.
        QVector<S_ParamTable> groups;
        {
            DbManager db;
            db.findParamTable(groups, chip.cid, 0, 255, 255);
        }
        const bool hasDefault =
            std::any_of(groups.cbegin(), groups.cend(), [](const S_ParamTable& r) { return r.value == 0; });
        const bool hasPower =
            std::any_of(groups.cbegin(), groups.cend(), [](const S_ParamTable& r) { return r.value != 0; });
        if (config.defaultParam && hasDefault)
            test->addAction(tr("Reg Default Param"), this, &MainWindow::onRegDefaultParamTestAction);
        if (config.powerParam && hasPower)
            test->addAction(tr("Tx Power Param"), this, &MainWindow::onTxPowerParamTestAction);
        if (config.autoTest) {
            QMenu* autoTest = test->addMenu(tr("Auto Test"));
            autoTest->addAction(tr("Self Test"), this, &MainWindow::onSelfAutoTestAction);
            autoTest->addAction(tr("Power Test"), this, &MainWindow::onPowerAutoTestAction);
            autoTest->addAction(tr("Voltmeter Test"), this, &MainWindow::onVoltmeterAutoTestAction);
            autoTest->addAction(tr("Sensitivity Test"), this, &MainWindow::onSensitivityAutoTestAction);
            autoTest->addAction(tr("FM Deviation Test"), this, &MainWindow::onDeviationAutoTestAction);
        }
        if (config.communication)
            test->addAction(tr("Communication"), this, &MainWindow::onCommunicationTestAction);

        // The Tools menu is added whenever Test is, even when config.debugWidget leaves it empty.
        QMenu* tools = bar->addMenu(tr("Tools"));
        if (config.debugWidget)
            tools->addAction(tr("Tavi Protocol"), this, &MainWindow::onTaviToolsAction);
    }

    QMenu* help = bar->addMenu(tr("Help"));
    help->addAction(tr("About"), this, &MainWindow::onAboutHelpAction);
    if (!chip.documents.isEmpty()) {
        QMenu* documents = help->addMenu(tr("Document"));
        // Each entry shows the map's key and carries its value as data; onDocumentHelpAction
        // resolves that value inside the document folder.
        for (auto it = chip.documents.cbegin(); it != chip.documents.cend(); ++it) {
            QAction* action = documents->addAction(it.key(), this, &MainWindow::onDocumentHelpAction);
            action->setData(it.value());
        }
    }
    if (config.dataUpdate) {
        dataUpdateAction = help->addAction(tr("Data For Updates"), this, &MainWindow::onDataUpdateHelpAction);
        // Both update entries start disabled; onNetworkChanged enables them once the network check
        // reports online, and Data For Updates only when network_auth is admin.
        dataUpdateAction->setEnabled(false);
    }
    checkUpdateAction = help->addAction(tr("Check For Updates"), this, &MainWindow::onCheckUpdateHelpAction);
    checkUpdateAction->setEnabled(false);

    // Hidden entries: they open their windows whatever the menus show.
    connect(new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+F8")), this), &QShortcut::activated, this,
            &MainWindow::onRegisterTestAction);
    connect(new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+O")), this), &QShortcut::activated, this,
            &MainWindow::onRealRegisterTestAction);
    connect(new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+T")), this), &QShortcut::activated, this,
            &MainWindow::onCommunicationTestAction);
}

void MainWindow::onExportOperationAction()
{
    // Menu entries can still fire after the page host has been released; hostWidget is null then,
    // and they do nothing.
    if (hostWidget)
        hostWidget->onClickedExportBtn();
}

void MainWindow::onCustomDownloadOperationAction()
{
    if (hostWidget)
        hostWidget->customDownload();
}

void MainWindow::onListOperationAction()
{
    // sender() is the List submenu only when this runs through aboutToShow; a direct call finds no
    // menu and returns.
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu || !hostWidget)
        return;
    menu->clear();
    menu->addAction(tr("Add "), this, [this] {
        // Add passes mode 0 with the active edit items, and Configuration passes mode 1 with all
        // edit items; both run modally without a parent.
        ListConfigDialog dialog(0, hostWidget->chipInfo(), hostWidget->activeEditItems(), nullptr);
        dialog.exec();
    });
    menu->addAction(tr("Configuration"), this, [this] {
        ListConfigDialog dialog(1, hostWidget->chipInfo(), hostWidget->editItems(), nullptr);
        dialog.exec();
    });
    menu->addSeparator();
    // Copied now, so each list entry keeps the chip it was built for.
    const int cid = hostWidget->chipInfo().cid;
    QStringList names;
    {
        DbManager db;
        db.findListNameTable(names, cid);
    }
    for (const QString& name : names) {
        // The saved values are read when the entry is picked, not when the menu opens, and are
        // applied only if the page host still exists.
        menu->addAction(name, this, [this, cid, name] {
            QMap<int, QString> values;
            {
                DbManager db;
                db.findListTable(values, cid, name);
            }
            if (hostWidget)
                hostWidget->setEditValues(values);
        });
    }
}

void MainWindow::fillDeviceMenu(QMenu* menu, Device* device)
{
    // Refilled on each opening, so the check marks show the current connection of every address
    // the device reports.
    menu->clear();
    // The action's context is the device, so the connection lives as long as the device rather
    // than this window.
    menu->addAction(tr("Auto Connect"), device, [device] { device->setAutoConnect(true); });
    menu->addSeparator();
    const QVector<Device::Address> addresses = device->addresses();
    for (const Device::Address& address : addresses) {
        QAction* action = menu->addAction(address.text);
        action->setCheckable(true);
        action->setChecked(address.connected);
        action->setData(address.data);
        // address is copied into the lambda, so the action keeps the address it was made for.
        connect(action, &QAction::triggered, this, [this, device, address] {
            // Done shows nothing; every other result shows its own warning with the address's name
            // or text.
            switch (device->manualConnect(address)) {
            case Device::ConnectResult::Done:
                break;
            case Device::ConnectResult::Failed:
                tips(this, tr("Connect %1 is failed, please try again later!").arg(address.name));
                break;
            case Device::ConnectResult::NoAddress:
                tips(this, tr("[%1] format is error, please try again later!").arg(address.text));
                break;
            case Device::ConnectResult::BadPort:
                tips(this, tr("[%1]format is error, please try again later!").arg(address.text));
                break;
            }
        });
    }

    const QString title = tr("%1 Configuration").arg(device->menuTitle());
    // Serial ports get no configuration entry. Network and USB devices get a Configuration dialog
    // for their kind, titled after the device's menu title.
    switch (device->addressBook()) {
    case Device::AddressBook::SerialPorts:
        break;
    case Device::AddressBook::Network:
        menu->addSeparator();
        menu->addAction(tr("Configuration"), this, [this, device, title] {
            NetworkConfigDialog dialog(device->kind(), title, this);
            dialog.exec();
        });
        break;
    case Device::AddressBook::Usb:
        menu->addSeparator();
        menu->addAction(tr("Configuration"), this, [this, device, title] {
            UsbConfigDialog dialog(device->kind(), title, this);
            dialog.exec();
        });
        break;
    }
}

// A window deleted while it still holds its page host (tests do that; the program hides closed
// windows) drops the host first: its closed() closes the tool windows, whose handlers still need
// this window's members.
MainWindow::~MainWindow()
{
    releasePageHost();
}

void MainWindow::releasePageHost()
{
    PageHost* host = hostWidget;
    // Nulled before release, so handlers that run during release, such as those of closing tool
    // windows, already see no page host and return early; a second call does nothing.
    hostWidget = nullptr;
    if (host)
        host->release();
}

RegisterDialog* MainWindow::openRegisterDialog() const
{
    return registerDialog;
}

RegisterRealTimeDialog* MainWindow::openRegisterRealTimeDialog() const
{
    return registerRealTimeDialog;
}

TaviToolsDialog* MainWindow::openTaviToolsDialog() const
{
    return taviToolsDialog;
}

// The one-instance pattern of the tool windows: the window closes with the page host and is
// forgotten (and deleted later) when it has finished.
template <typename Dialog> void MainWindow::trackToolWindow(QPointer<Dialog>& member, Dialog* dialog)
{
    // The finished handler writes through this reference, with this window as its context, so the
    // connection is dropped if the window is deleted first.
    member = dialog;
    if (hostWidget)
        connect(hostWidget, &PageHost::closed, dialog, &QWidget::close);
    connect(dialog, &QDialog::finished, this, [dialog, &member](int) {
        // The dialog goes to BusyScope::deleteWhenIdle and is not deleted inside its own finished
        // signal.
        BusyScope::deleteWhenIdle(dialog);
        // The field is cleared only while it still points at this dialog, so a newer window stored
        // in the meantime is not forgotten.
        if (member == dialog)
            member = nullptr;
    });
}

template <typename Dialog>
void MainWindow::trackTestWindow(QPointer<Dialog> MainWindow::*member, Dialog* dialog)
{
    // A member pointer instead of a reference: the handler below reaches the field through a
    // guarded pointer to this window.
    this->*member = dialog;
    if (hostWidget)
        connect(hostWidget, &PageHost::closed, dialog, &QWidget::close);
    QPointer<MainWindow> self(this);
    // The context is the dialog itself, so the handler still runs after this window is gone; self
    // is null then, and only the deletion happens.
    connect(dialog, &QDialog::finished, dialog, [self, member, dialog](int) {
        BusyScope::deleteWhenIdle(dialog);
        if (self && self->*member == dialog)
            self->*member = nullptr;
    });
}

namespace {

// The signal generator is matched by this constant; the other devices are matched by their
// classes' kDeviceKind.
constexpr uint kSignalGeneratorKind = 3;

// The devices a test window checks, by their kinds.
TestInstruments testInstruments()
{
    // A field stays at its default when no device of its kind is listed, and kinds not handled
    // below are left out.
    TestInstruments found;
    // Passing true creates the instrument drivers on first use, even when config.autoTest did not
    // ask for them.
    const QVector<Device*> devices = benchDevices(true);
    for (Device* device : devices) {
        switch (device->kind()) {
        case SerialManager::kDeviceKind:
            found.board = device;
            break;
        case N9020A::kDeviceKind:
            found.analyzer = device;
            break;
        case kSignalGeneratorKind:
            found.generator = device;
            break;
        case Ammeter::kDeviceKind:
            found.ammeter = device;
            break;
        case Voltmeter::kDeviceKind:
            found.supply = device;
            break;
        default:
            break;
        }
    }
    return found;
}

} // namespace

PowerTestDialog* MainWindow::openPowerTestDialog() const
{
    return powerTestDialog;
}

void MainWindow::onPowerAutoTestAction()
{
    // An open Power Test window is brought forward instead of a second one being opened.
    if (powerTestDialog) {
        powerTestDialog->activateWindow();
        return;
    }
    // Once the page host has been released, no test window opens.
    if (!hostWidget)
        return;
    auto* dialog = new PowerTestDialog(hostWidget->chipInfo(), testInstruments(), nullptr);
    // The dialog asks the page to apply its settings as Set does, and gets the outcome back
    // through setBtnClickedFinished.
    connect(dialog, &PowerTestDialog::setBtnClicked, hostWidget, &PageHost::onClickedSetBtn);
    connect(hostWidget, &PageHost::setBtnClickedFinished, dialog, &PowerTestDialog::onSetBtnResult);
    // The window has no parent; trackTestWindow ties its closing to the page host and its deletion
    // to its finishing.
    trackTestWindow(&MainWindow::powerTestDialog, dialog);
    dialog->open();
}

CommunicationDialog* MainWindow::openCommunicationDialog() const
{
    return communicationDialog;
}

void MainWindow::onCommunicationTestAction()
{
    if (communicationDialog) {
        communicationDialog->activateWindow();
        return;
    }
    if (!hostWidget)
        return;
    auto* dialog = new CommunicationDialog(hostWidget->chipInfo(), nullptr);
    connect(dialog, &CommunicationDialog::setBtnClicked, hostWidget, &PageHost::onClickedSetBtn);
    // The same round trip as for Power Test; only the slot that receives the result has another
    // name.
    connect(hostWidget, &PageHost::setBtnClickedFinished, dialog,
            &CommunicationDialog::onClickedSetBtnResult);
    trackTestWindow(&MainWindow::communicationDialog, dialog);
    dialog->open();
}

SelfTestDialog* MainWindow::openSelfTestDialog() const
{
    return selfTestDialog;
}

void MainWindow::onSelfAutoTestAction()
{
    if (selfTestDialog) {
        selfTestDialog->activateWindow();
        return;
    }
    if (!hostWidget)
        return;
    auto* dialog =
        new SelfTestDialog(hostWidget->chipInfo(), hostWidget->editItems(), testInstruments(), nullptr);
    connect(dialog, &SelfTestDialog::setBtnClicked, hostWidget, &PageHost::onClickedSetBtn);
    connect(hostWidget, &PageHost::setBtnClickedFinished, dialog, &SelfTestDialog::onSetBtnResult);
    trackTestWindow(&MainWindow::selfTestDialog, dialog);
    dialog->open();
}

DeviationTestDialog* MainWindow::openDeviationTestDialog() const
{
    return deviationTestDialog;
}

void MainWindow::onDeviationAutoTestAction()
{
    if (deviationTestDialog) {
        deviationTestDialog->activateWindow();
        return;
    }
    if (!hostWidget)
        return;
    auto* dialog =
        new DeviationTestDialog(hostWidget->chipInfo(), hostWidget->editItems(), testInstruments(), nullptr);
    connect(dialog, &DeviationTestDialog::setBtnClicked, hostWidget, &PageHost::onClickedSetBtn);
    connect(hostWidget, &PageHost::setBtnClickedFinished, dialog, &DeviationTestDialog::onSetBtnResult);
    trackTestWindow(&MainWindow::deviationTestDialog, dialog);
    dialog->open();
}

VoltmeterTestDialog* MainWindow::openVoltmeterTestDialog() const
{
    return voltmeterTestDialog;
}

void MainWindow::onVoltmeterAutoTestAction()
{
    if (voltmeterTestDialog) {
        voltmeterTestDialog->activateWindow();
        return;
    }
    if (!hostWidget)
        return;
    auto* dialog = new VoltmeterTestDialog(hostWidget->chipInfo(), testInstruments(), nullptr);
    connect(dialog, &VoltmeterTestDialog::setBtnClicked, hostWidget, &PageHost::onClickedSetBtn);
    connect(hostWidget, &PageHost::setBtnClickedFinished, dialog, &VoltmeterTestDialog::onSetBtnResult);
    trackTestWindow(&MainWindow::voltmeterTestDialog, dialog);
    dialog->open();
}

SensitivityTestDialog* MainWindow::openSensitivityTestDialog() const
{
    return sensitivityTestDialog;
}

void MainWindow::onSensitivityAutoTestAction()
{
    if (sensitivityTestDialog) {
        sensitivityTestDialog->activateWindow();
        return;
    }
    if (!hostWidget)
        return;
    // No page configuration here: only closing and finishing are wired.
    auto* dialog = new SensitivityTestDialog(hostWidget->chipInfo(), testInstruments(), nullptr);
    trackTestWindow(&MainWindow::sensitivityTestDialog, dialog);
    dialog->open();
}

void MainWindow::onRegisterTestAction()
{
    if (registerDialog) {
        registerDialog->activateWindow();
        return;
    }
    if (!hostWidget)
        return;
    // The configuration is assembled once, at opening; unlike the real-time window, this dialog is
    // not updated afterwards.
    auto* dialog = new RegisterDialog(hostWidget->chipInfo(), hostWidget->assembleConfig(), nullptr);
    trackToolWindow(registerDialog, dialog);
    dialog->open();
}

void MainWindow::onRealRegisterTestAction()
{
    if (registerRealTimeDialog) {
        registerRealTimeDialog->activateWindow();
        return;
    }
    if (!hostWidget)
        return;
    auto* dialog = new RegisterRealTimeDialog(nullptr);
    trackToolWindow(registerRealTimeDialog, dialog);
    // Every page edit sends a freshly assembled configuration. The dialog is the context, so the
    // connection ends with it.
    connect(hostWidget, &PageHost::editItemChanged, dialog, [this, dialog] {
        if (hostWidget)
            dialog->setRegData(hostWidget->assembleConfig());
    });
    // The first data is set before the window is shown, so it does not open empty.
    dialog->setRegData(hostWidget->assembleConfig());
    dialog->open();
}

void MainWindow::onTaviToolsAction()
{
    if (taviToolsDialog) {
        taviToolsDialog->activateWindow();
        return;
    }
    // Tavi tools need no page host, so they open even after it has been released; trackToolWindow
    // then skips the closing link.
    auto* dialog = new TaviToolsDialog(nullptr);
    trackToolWindow(taviToolsDialog, dialog);
    dialog->open();
}

void MainWindow::onDebugWidgetTestAction()
{
    PrintWidget* dock = PrintWidget::instance();
    // The debug dock is added only when the splitter does not hold it yet, as happens when
    // config.widget kept it out at start.
    if (splitter && splitter->indexOf(dock) < 0)
        splitter->addWidget(dock);
}

void MainWindow::onRegDefaultParamTestAction()
{
    if (!hostWidget)
        return;
    // presetsStored makes the page reread its presets while the modal dialog is still open.
    DefaultParamDialog dialog(hostWidget->chipInfo(), this);
    connect(&dialog, &DefaultParamDialog::presetsStored, hostWidget, &PageHost::rereadPresets);
    dialog.exec();
}

void MainWindow::onTxPowerParamTestAction()
{
    if (!hostWidget)
        return;
    PowerParamDialog dialog(hostWidget->chipInfo(), this);
    dialog.exec();
}

void MainWindow::onAboutHelpAction()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::onDocumentHelpAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // Document names come from downloaded data: only files inside the document folder are opened.
    const QString folder = QFileInfo(appFilePath(QStringLiteral("document"))).canonicalFilePath();
    const QString name = action->data().toString();
    if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name))
        return;
    // A name such as ../x.pdf resolves outside the folder and fails the prefix check. A file that
    // does not exist gives an empty path. Both cases open nothing.
    const QString path = QFileInfo(folder + QLatin1Char('/') + name).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return;
    // Errors from opening come back as text and are shown as a Tips warning.
    FileOpener::open(path, [this](const QString& text) { tips(this, text); });
}

void MainWindow::onCheckUpdateHelpAction()
{
    auto* dialog = new UpdateDialog(this);
    dialog->open();
}

void MainWindow::onDataUpdateHelpAction()
{
    auto* dialog = new UpdateDataDialog(this);
    // While data files are in use, the dialog is never shown and is deleted later; otherwise it is
    // shown before its update starts.
    if (dialog->isDataInUse()) {
        tips(this, tr("Please close all files and try again later"));
        dialog->deleteLater();
        return;
    }
    dialog->open();
    dialog->start();
}
