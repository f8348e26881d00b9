// MainWindow's menu bar, its device submenus and the launchers of its tool windows.
#include "mainwindow.h"

#include "aboutdialog.h"
#include "ammeter.h"
#include "appfolder.h"
#include "chipswidget.h"
#include "configmanager.h"
#include "dbmanager.h"
#include "defaultparamdialog.h"
#include "listconfigdialog.h"
#include "n9020a.h"
#include "networkconfigdialog.h"
#include "powerparamdialog.h"
#include "printwidget.h"
#include "registerdialog.h"
#include "registerrealtimedialog.h"
#include "scope.h"
#include "serialmanager.h"
#include "signalgenerator.h"
#include "taviprotocol.h"
#include "tavitoolsdialog.h"
#include "uiprompter.h"
#include "updatedatadialog.h"
#include "updatedialog.h"
#include "usbconfigdialog.h"
#include "voltmeter.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>

namespace {

// Every failure message in this file goes through here: a warning box titled Tips with a single OK
// button, parented to the given widget.
void tips(QWidget* parent, const QString& text)
{
    UiPrompter::instance()->warning(parent, QStringLiteral("Tips"), text, QMessageBox::Ok);
}

// Packs a network record into a QVariantMap so it can be kept in a QAction's data; networkEntry
// reads back exactly these four keys, so the two must change together.
QVariantMap networkData(const S_NetworkTable& entry)
{
    return {{QStringLiteral("idn"), entry.idn},
            {QStringLiteral("ip"), entry.ip},
            {QStringLiteral("port"), entry.port},
            {QStringLiteral("remark"), entry.remark}};
}

S_NetworkTable networkEntry(const QVariantMap& data)
{
    S_NetworkTable entry;
    entry.idn = data.value(QStringLiteral("idn")).toString();
    entry.ip = data.value(QStringLiteral("ip")).toString();
    // A missing or non-numeric port reads as 0, since QVariant::toInt returns 0 when conversion
    // fails.
    entry.port = data.value(QStringLiteral("port")).toInt();
    entry.remark = data.value(QStringLiteral("remark")).toString();
    return entry;
}

bool isGpibAddress(const QString& ip)
{
    return ip.isEmpty() || ip == QLatin1String("0.0.0.0");
}

// Starts a device submenu: "Auto Connect" and a separator.
QMenu* startDeviceMenu(QObject* sender)
{
    // Only a QMenu sender passes; called directly, the result is null and every caller returns.
    // Clearing is needed because each submenu is rebuilt on every aboutToShow.
    auto* menu = qobject_cast<QMenu*>(sender);
    if (menu)
        menu->clear();
    return menu;
}

// Reads the network records of one device kind; with none, the submenu holds only Auto Connect,
// separators and Configuration.
QVector<S_NetworkTable> networkEntries(uint kind)
{
    QVector<S_NetworkTable> entries;
    DbManager db;
    db.findNetworkTable(entries, kind);
    return entries;
}

} // namespace

// Builds the whole bar once; menus that depend on devices or data are filled on aboutToShow.
// setMenuBar replaces, and deletes, any previous bar.
void MainWindow::createMenus(const S_ChipsTable& chip)
{
    // Config is read once: these flags decide which menus exist, and a later change of the
    // configuration does not rebuild them.
    const S_Config config = ConfigManager::instance()->config();
    auto* bar = new QMenuBar(this);
    setMenuBar(bar);

    QMenu* system = bar->addMenu(tr("System"));
    system->addAction(tr("Select Chips"), this, &MainWindow::onSelectChipsSystemAction);
    system->addSeparator();
    system->addAction(tr("Exit"), this, &QWidget::close);

    QMenu* operation = bar->addMenu(tr("Operation"));
    exportAction = operation->addAction(tr("Export"), this, &MainWindow::onExportOperationAction);
    // Export follows the ConfigValid bit of each status the page reports; until the first report
    // it stays enabled, as a new QAction is.
    connect(chipsWidget, &ChipsWidget::btnStatusChanged, this, [this](int status) {
        if (exportAction)
            exportAction->setEnabled(status & TaviProtocol::PageStatus::ConfigValid);
    });
    QMenu* list = operation->addMenu(tr("List"));
    connect(list, &QMenu::aboutToShow, this, &MainWindow::onListOperationAction);
    QAction* custom =
        operation->addAction(tr("Custom Download"), this, &MainWindow::onCustomDownloadOperationAction);
    // Custom Download is enabled from the chip's Download flag here, and this file sets its state
    // nowhere else.
    custom->setEnabled(chipsWidget->chipInfo().flags & TaviProtocol::Operation::Download);

    QMenu* devices = bar->addMenu(tr("Devices"));
    QMenu* serial = devices->addMenu(tr("Serial Port"));
    connect(serial, &QMenu::aboutToShow, this, &MainWindow::onSerialDevicesAction);
    // The page's Set, Start, Burn and Download buttons follow the board link and its capabilities.
    connect(SerialManager::instance(), &SerialManager::connectChanged, chipsWidget,
            QOverload<bool, int>::of(&ChipsWidget::onBtnStatusChanged));
    if (config.autoTest) {
        // Each instrument pairs its menu title with the slot that rebuilds its submenu; these
        // menus exist only with autoTest.
        const QList<QPair<QString, void (MainWindow::*)()>> instruments{
            {tr("N9020A"), &MainWindow::onN9020ADevicesAction},
            {tr("Signal Generator"), &MainWindow::onSignalDevicesAction},
            {tr("Ammeter"), &MainWindow::onAmmeterDevicesAction},
            {tr("Voltmeter"), &MainWindow::onVoltmeterDevicesAction},
            {tr("Scope"), &MainWindow::onScopeDevicesAction},
        };
        for (const auto& instrument : instruments) {
            QMenu* menu = devices->addMenu(instrument.first);
            connect(menu, &QMenu::aboutToShow, this, instrument.second);
        }
    }

    if (config.test) {
        QMenu* test = bar->addMenu(tr("Test"));
        test->addAction(tr("Register Table"), this, &MainWindow::onRegisterTestAction);
        if (config.realTime)
            test->addAction(tr("Register Real Time"), this, &MainWindow::onRealRegisterTestAction);
        if (config.debugWidget)
            test->addAction(tr("Debug Widget"), this, &MainWindow::onDebugWidgetTestAction);
        // The chip's parameter groups decide two entries: a group with value 0 enables Reg Default
        // Param, any other value Tx Power Param; e.g. values {0, 3} give both, {5} only Tx Power.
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

        QMenu* tools = bar->addMenu(tr("Tools"));
        if (config.debugWidget)
            tools->addAction(tr("Tavi Protocol"), this, &MainWindow::onTaviToolsAction);
    }

    QMenu* help = bar->addMenu(tr("Help"));
    help->addAction(tr("About"), this, &MainWindow::onAboutHelpAction);
    if (!chip.documents.isEmpty()) {
        QMenu* documents = help->addMenu(tr("Document"));
        for (auto it = chip.documents.cbegin(); it != chip.documents.cend(); ++it) {
            // Each document key is the entry's title; its value is kept in the action's data and
            // read back by onDocumentHelpAction as a file name inside the document folder.
            QAction* action = documents->addAction(it.key(), this, &MainWindow::onDocumentHelpAction);
            action->setData(it.value());
        }
    }
    if (config.dataUpdate) {
        dataUpdateAction = help->addAction(tr("Data For Updates"), this, &MainWindow::onDataUpdateHelpAction);
        // Created disabled, as is Check For Updates below; no code in this file enables either.
        dataUpdateAction->setEnabled(false);
    }
    checkUpdateAction = help->addAction(tr("Check For Updates"), this, &MainWindow::onCheckUpdateHelpAction);
    checkUpdateAction->setEnabled(false);

    // Hidden entries: they open their windows whatever the menus show.
    connect(new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+F8")), this), &QShortcut::activated, this,
            &MainWindow::onRegisterTestAction);
    connect(new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+O")), this), &QShortcut::activated, this,
            &MainWindow::onRealRegisterTestAction);
}

void MainWindow::onExportOperationAction()
{
    if (chipsWidget)
        chipsWidget->onClickedExportBtn();
}

void MainWindow::onCustomDownloadOperationAction()
{
    if (chipsWidget)
        chipsWidget->customDownload();
}

// Rebuilds the List submenu: Add opens ListConfigDialog in mode 0 with the active edit items,
// Configuration in mode 1 with all edit items, then one entry per saved list of the current chip.
void MainWindow::onListOperationAction()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu || !chipsWidget)
        return;
    menu->clear();
    menu->addAction(tr("Add "), this, [this] {
        ListConfigDialog dialog(0, chipsWidget->chipInfo(), chipsWidget->activeEditItems(), nullptr);
        dialog.exec();
    });
    menu->addAction(tr("Configuration"), this, [this] {
        ListConfigDialog dialog(1, chipsWidget->chipInfo(), chipsWidget->editItems(), nullptr);
        dialog.exec();
    });
    menu->addSeparator();
    // cid and name are copied into each entry, so a click loads the list of the chip shown when
    // the menu opened.
    const int cid = chipsWidget->chipInfo().cid;
    QStringList names;
    {
        DbManager db;
        db.findListNameTable(names, cid);
    }
    for (const QString& name : names) {
        menu->addAction(name, this, [this, cid, name] {
            QMap<int, QString> values;
            {
                DbManager db;
                db.findListTable(values, cid, name);
            }
            if (chipsWidget)
                chipsWidget->setEditValues(values);
        });
    }
}

void MainWindow::onSerialDevicesAction()
{
    QMenu* menu = startDeviceMenu(sender());
    if (!menu)
        return;
    SerialManager* link = SerialManager::instance();
    menu->addAction(tr("Auto Connect"), link, &SerialManager::autoConnect);
    menu->addSeparator();
    const QStringList ports = link->availablePorts();
    for (const QString& port : ports) {
        QAction* action = menu->addAction(port);
        action->setCheckable(true);
        // Only the port the serial link is currently connected on is checked; e.g. while connected
        // on COM3, COM3 is checked and every other port is not.
        action->setChecked(link->isConnected(QString()) && link->portName() == port);
        // Failure only reports; the menu is rebuilt with fresh check marks at its next opening.
        connect(action, &QAction::triggered, this, [this, port] {
            if (!SerialManager::instance()->manualConnect(port))
                tips(this, tr("Connect %1 is failed, please try again later!").arg(port));
        });
    }
}

bool MainWindow::checkAddress(const QString& text, QString& ip, int& port)
{
    // indexOf below 1 means no colon at all or one in first place, i.e. an empty ip.
    if (text.indexOf(QLatin1Char(':')) < 1) {
        tips(this, tr("[%1] format is error, please try again later!").arg(text));
        return false;
    }
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    bool ok = false;
    port = parts.size() >= 2 ? parts.at(1).toInt(&ok, 10) : 0;
    if (!ok) {
        tips(this, tr("[%1]format is error, please try again later!").arg(text));
        return false;
    }
    ip = parts.at(0);
    return true;
}

void MainWindow::onN9020ADevicesAction()
{
    QMenu* menu = startDeviceMenu(sender());
    if (!menu)
        return;
    N9020A* analyzer = N9020A::instance();
    menu->addAction(tr("Auto Connect"), analyzer, &N9020A::autoConnect);
    menu->addSeparator();
    for (const S_NetworkTable& entry : networkEntries(DeviceSpectrumAnalyzer)) {
        // The label is also the address: the click handler parses it back with checkAddress rather
        // than keeping the record.
        const QString text = entry.ip + QLatin1Char(':') + QString::number(entry.port);
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        // Checked when the analyzer's current connection matches this ip and port.
        action->setChecked(analyzer->isConnected(entry.ip, entry.port));
        connect(action, &QAction::triggered, this, [this, text] {
            QString ip;
            int port = 0;
            if (!checkAddress(text, ip, port))
                return;
            if (!N9020A::instance()->manualConnect(ip, port, 1000))
                tips(this, tr("Connect %1 is failed, please try again later!").arg(text));
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Configuration"), this, [this] {
        NetworkConfigDialog dialog(DeviceSpectrumAnalyzer, tr("N9020A Configuration"), this);
        dialog.exec();
    });
}

void MainWindow::onSignalDevicesAction()
{
    QMenu* menu = startDeviceMenu(sender());
    if (!menu)
        return;
    SignalGenerator* generator = SignalGenerator::instance();
    QAction* autoAction = menu->addAction(tr("Auto Connect"));
    // Unlike the N9020A menu, Auto Connect goes through a lambda forwarding triggered's checked
    // argument; with generator as context the connection ends if it is destroyed.
    connect(autoAction, &QAction::triggered, generator,
            [](bool checked) { SignalGenerator::instance()->autoConnect(checked); });
    menu->addSeparator();
    for (const S_NetworkTable& entry : networkEntries(DeviceSignalGenerator)) {
        const QString text = isGpibAddress(entry.ip)
                                 ? entry.idn + QStringLiteral(" - GPIB0:") + QString::number(entry.port)
                                 : entry.idn + QStringLiteral(" - ") + entry.ip + QLatin1Char(':') +
                                       QString::number(entry.port);
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(generator->isConnected(entry));
        // The whole record rides in the action's data, since a GPIB label has no ip:port to parse
        // back; the click rebuilds it with networkEntry.
        action->setData(networkData(entry));
        connect(action, &QAction::triggered, this, [this, action] {
            const S_NetworkTable chosen = networkEntry(action->data().toMap());
            if (!SignalGenerator::instance()->manualConnect(chosen))
                tips(this, tr("Connect %1 is failed, please try again later!").arg(chosen.idn));
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Configuration"), this, [this] {
        NetworkConfigDialog dialog(DeviceSignalGenerator, tr("Signal Generator Configuration"), this);
        dialog.exec();
    });
}

// Same shape as the serial menu, but ports come from the ammeter itself and there is no
// Configuration entry.
void MainWindow::onAmmeterDevicesAction()
{
    QMenu* menu = startDeviceMenu(sender());
    if (!menu)
        return;
    Ammeter* ammeter = Ammeter::instance();
    menu->addAction(tr("Auto Connect"), ammeter, &Ammeter::autoConnect);
    menu->addSeparator();
    const QStringList ports = ammeter->availablePorts();
    for (const QString& port : ports) {
        QAction* action = menu->addAction(port);
        action->setCheckable(true);
        action->setChecked(ammeter->isConnected(port));
        connect(action, &QAction::triggered, this, [this, port] {
            if (!Ammeter::instance()->manualConnect(port, 1000))
                tips(this, tr("Connect %1 is failed, please try again later!").arg(port));
        });
    }
}

void MainWindow::onVoltmeterDevicesAction()
{
    QMenu* menu = startDeviceMenu(sender());
    if (!menu)
        return;
    Voltmeter* supply = Voltmeter::instance();
    menu->addAction(tr("Auto Connect"), supply, &Voltmeter::autoConnect);
    menu->addSeparator();
    QVector<S_UsbTable> entries;
    {
        DbManager db;
        db.findUsbTable(entries, DevicePowerSupply);
    }
    for (const S_UsbTable& entry : entries) {
        // The label joins device name and interface type; the connection itself uses the resource
        // string from Voltmeter::resourceOf, stored in the action's data.
        const QString text = entry.deviceName + QLatin1Char(':') + entry.interfaceType;
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(supply->isConnected(entry));
        action->setData(Voltmeter::resourceOf(entry));
        connect(action, &QAction::triggered, this, [this, action, text] {
            if (!Voltmeter::instance()->manualConnect(action->data().toString(), 1000))
                tips(this, tr("Connect %1 is failed, please try again later!").arg(text));
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Configuration"), this, [this] {
        UsbConfigDialog dialog(DevicePowerSupply, tr("Voltmeter Configuration"), this);
        dialog.exec();
    });
}

// Built like the N9020A menu, with a forwarding Auto Connect as for the signal generator and
// manualConnect called without a timeout argument.
void MainWindow::onScopeDevicesAction()
{
    QMenu* menu = startDeviceMenu(sender());
    if (!menu)
        return;
    Scope* scope = Scope::instance();
    QAction* autoAction = menu->addAction(tr("Auto Connect"));
    connect(autoAction, &QAction::triggered, scope,
            [](bool checked) { Scope::instance()->autoConnect(checked); });
    menu->addSeparator();
    for (const S_NetworkTable& entry : networkEntries(DeviceScope)) {
        const QString text = entry.ip + QLatin1Char(':') + QString::number(entry.port);
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(scope->isConnected(entry.ip, entry.port));
        connect(action, &QAction::triggered, this, [this, text] {
            QString ip;
            int port = 0;
            if (!checkAddress(text, ip, port))
                return;
            if (!Scope::instance()->manualConnect(ip, port))
                tips(this, tr("Connect %1 is failed, please try again later!").arg(text));
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Configuration"), this, [this] {
        NetworkConfigDialog dialog(DeviceScope, tr("Scope Configuration"), this);
        dialog.exec();
    });
}

// A window deleted while it still holds its page host (tests do that; the program hides closed
// windows) drops the host first: its closed() closes the tool windows, whose handlers still need
// this window's members.
MainWindow::~MainWindow()
{
    // Deleted before the other members and nulled at once, so handlers run during the cascade find
    // no page host; the chipsWidget checks in this file rely on that.
    delete chipsWidget;
    chipsWidget = nullptr;
}

// Returns the open register window or null; the QPointer member is null once the window has
// finished or been deleted.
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
    member = dialog;
    if (chipsWidget)
        connect(chipsWidget, &ChipsWidget::closed, dialog, &QWidget::close);
    connect(dialog, &QDialog::finished, this, [dialog, &member](int) {
        // deleteLater rather than delete, as finished is emitted from inside the window's own
        // code.
        dialog->deleteLater();
        // Cleared only if the member still names this window, so an older window finishing cannot
        // forget a newer one; member is a field of this window, the connection's context.
        if (member == dialog)
            member = nullptr;
    });
}

void MainWindow::onRegisterTestAction()
{
    // A second request raises the open window instead of making another.
    if (registerDialog) {
        registerDialog->activateWindow();
        return;
    }
    if (!chipsWidget)
        return;
    // No parent: the window is top level and trackToolWindow handles its lifetime; it gets a
    // snapshot of the chip and assembled configuration.
    auto* dialog = new RegisterDialog(chipsWidget->chipInfo(), chipsWidget->assembleConfig(), nullptr);
    trackToolWindow(registerDialog, dialog);
    // open() returns at once, unlike the exec() used for the other dialogs here, so the window
    // outlives this slot.
    dialog->open();
}

void MainWindow::onRealRegisterTestAction()
{
    if (registerRealTimeDialog) {
        registerRealTimeDialog->activateWindow();
        return;
    }
    if (!chipsWidget)
        return;
    auto* dialog = new RegisterRealTimeDialog(nullptr);
    trackToolWindow(registerRealTimeDialog, dialog);
    // Refreshed on every edit; with dialog as context the connection ends when the window is
    // deleted.
    connect(chipsWidget, &ChipsWidget::editItemChanged, dialog, [this, dialog] {
        if (chipsWidget)
            dialog->setRegData(chipsWidget->assembleConfig());
    });
    dialog->setRegData(chipsWidget->assembleConfig());
    dialog->open();
}

void MainWindow::onTaviToolsAction()
{
    if (taviToolsDialog) {
        taviToolsDialog->activateWindow();
        return;
    }
    auto* dialog = new TaviToolsDialog(nullptr);
    trackToolWindow(taviToolsDialog, dialog);
    dialog->open();
}

void MainWindow::onDebugWidgetTestAction()
{
    PrintWidget* dock = PrintWidget::instance();
    // The indexOf check makes repeat clicks no-ops: the log widget is added to the splitter at
    // most once.
    if (splitter && splitter->indexOf(dock) < 0)
        splitter->addWidget(dock);
}

void MainWindow::onRegDefaultParamTestAction()
{
    if (!chipsWidget)
        return;
    // exec() blocks until closed; the dialog lives on the stack and needs no tracking.
    DefaultParamDialog dialog(chipsWidget->chipInfo(), this);
    dialog.exec();
}

void MainWindow::onTxPowerParamTestAction()
{
    if (!chipsWidget)
        return;
    PowerParamDialog dialog(chipsWidget->chipInfo(), this);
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
    // Canonical form resolves .. and links, so a name such as ../other.pdf lands outside and fails
    // the prefix test; the trailing '/' stops a sibling document2 from passing.
    const QString path = QFileInfo(folder + QLatin1Char('/') + name).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainWindow::onCheckUpdateHelpAction()
{
    // Each click creates a new dialog parented to this window; none is tracked or reused.
    auto* dialog = new UpdateDialog(this);
    dialog->open();
}

void MainWindow::onDataUpdateHelpAction()
{
    auto* dialog = new UpdateDataDialog(this);
    // The dialog is created first because the in-use test is its own member; when data is in use
    // it is discarded and only the tip is shown.
    if (dialog->isDataInUse()) {
        tips(this, tr("Please close all files and try again later"));
        dialog->deleteLater();
        return;
    }
    dialog->open();
    dialog->start();
}
