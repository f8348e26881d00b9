/*
 * Builds the working window for the chip of a part number. The constructor looks the chip up and
 * sets up the page host, menus, a splitter with the optional debug dock and the status bar, then
 * defers a chip check and a network check to the event loop. Status-bar labels show each link's
 * state from the start and then follow its signals. The network result enables the update actions
 * and may offer an update. closeEvent asks before exiting unless a chip switch closes the window,
 * then deletes the page host so later network results find it null.
 */
#include "mainwindow.h"

#include "ammeter.h"
#include "checknetworkthread.h"
#include "chipswidget.h"
#include "configmanager.h"
#include "dbmanager.h"
#include "listwidget.h"
#include "n9020a.h"
#include "networksettings.h"
#include "printwidget.h"
#include "scope.h"
#include "serialmanager.h"
#include "shellsettings.h"
#include "signalgenerator.h"
#include "updatedialog.h"
#include "voltmeter.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

MainWindow::MainWindow(const QString& partNumber, QWidget* parent) : QMainWindow(parent)
{
    QVector<S_ChipsTable> chips;
    {
        // The database object lives only for this lookup; its destructor runs at the closing
        // brace, before the window is built.
        DbManager db;
        db.findChipsTable(chips, -1, partNumber);
    }
    // Only the first match is used; with no match the window title stays unset and the window
    // works on a default-built chip record.
    const S_ChipsTable chip = chips.isEmpty() ? S_ChipsTable() : chips.first();
    if (!chips.isEmpty())
        setWindowTitle(tr("ZAVIX (%1)").arg(chip.name));
    ConfigManager::instance()->setChip(chip.name);

    // Created before createCentralWidget, which places it in the splitter.
    chipsWidget = new ChipsWidget(chip, nullptr);
    createMenus(chip);
    createCentralWidget();
    createStatusBar();
    setWindowIcon(QIcon(QStringLiteral(":/images/zavix.png")));
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    // Both checks wait for the event loop, so they run after the constructor has returned;
    // checkChip may close this window, which by then is fully built.
    QTimer::singleShot(10, this, [this, chip] { checkChip(chip); });
    QTimer::singleShot(50, this, [this] { startNetworkCheck(); });
}

void MainWindow::createCentralWidget()
{
    // The dock is one shared instance, so text from an earlier window is cleared here.
    PrintWidget::instance()->clear();

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle{background:#000}"));
    splitter->addWidget(chipsWidget);
    // Adding the shared dock to the splitter reparents it into this window; with the widget switch
    // off the dock is not placed here.
    if (ConfigManager::instance()->config().widget)
        splitter->addWidget(PrintWidget::instance());

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);
    setCentralWidget(central);
    setMinimumSize(1124, 768);
}

QLabel* MainWindow::addConnectionLabel(const QString& objectName, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFixedWidth(160);
    statusBar()->addWidget(label, 0);
    return label;
}

void MainWindow::createStatusBar()
{
    auto* bar = new QStatusBar;
    bar->setStyleSheet(QStringLiteral(
        "QStatusBar{background-color:#f0f0f0; color:#333333; border-top:1px solid #c0c0c0; font-size:9pt;}"));
    setStatusBar(bar);

    const QString serialStart = QStringLiteral("Serial:Unconnected  ");
    QLabel* serialLabel = addConnectionLabel(QStringLiteral("serialLabel"), serialStart);
    SerialManager* serial = SerialManager::instance();
    // Each label starts from the link's current state and then follows its signal; the
    // connection's context is this window, so the updates stop when the window is destroyed.
    if (serial->isConnected(QString()))
        serialLabel->setText(QStringLiteral("Serial:%1  ").arg(serial->portName()));
    connect(serial, &SerialManager::connectChanged, this, [serialLabel, serialStart](bool connected, int) {
        serialLabel->setText(connected
                                 ? QStringLiteral("Serial:%1  ").arg(SerialManager::instance()->portName())
                                 : serialStart);
    });

    if (ConfigManager::instance()->config().autoTest)
        addInstrumentLabels();

    // An empty permanent label sits before the link label at the right end of the bar.
    bar->addPermanentWidget(new QLabel);
    auto* urlLabel = new QLabel(QStringLiteral(ZAVIX_MAKER_URL));
    urlLabel->setObjectName(QStringLiteral("urlLabel"));
    urlLabel->setFixedWidth(160);
    urlLabel->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(urlLabel);
}

namespace {

QString signalConnectedText(const S_NetworkTable& entry)
{
    // A GPIB entry with idn "SG" on port 19 reads "SG:GPIB0::19::INSTR" with no trailing blanks;
    // any other entry shows idn, ip and port joined by colons, followed by two spaces.
    if (SignalGenerator::isGpibEntry(entry))
        return entry.idn + QStringLiteral(":GPIB0::") + QString::number(entry.port) +
               QStringLiteral("::INSTR");
    return QStringLiteral("%1:%2:%3  ").arg(entry.idn, entry.ip, QString::number(entry.port));
}

} // namespace

void MainWindow::addInstrumentLabels()
{
    // Asking a facade for its state creates it, with its worker thread where it has one.
    const QString analyzerStart = QStringLiteral("N9020A:Unconnected  ");
    QLabel* analyzerLabel = addConnectionLabel(QStringLiteral("n9020aLabel"), analyzerStart);
    N9020A* analyzer = N9020A::instance();
    auto analyzerText = [] {
        N9020A* a = N9020A::instance();
        return QStringLiteral("N9020A:%1:%2  ").arg(a->peerAddress(), QString::number(a->peerPort()));
    };
    if (analyzer->isConnected(QString(), 0))
        analyzerLabel->setText(analyzerText());
    connect(analyzer, &N9020A::connectChanged, this,
            [analyzerLabel, analyzerStart, analyzerText](bool connected) {
                analyzerLabel->setText(connected ? analyzerText() : analyzerStart);
            });

    const QString signalStart = QStringLiteral("Signal:Unconnected  ");
    QLabel* signalLabel = addConnectionLabel(QStringLiteral("signalLabel"), signalStart);
    SignalGenerator* generator = SignalGenerator::instance();
    if (generator->isConnected())
        signalLabel->setText(signalConnectedText(generator->networkTable()));
    // The generator's and the scope's signals carry a status rather than a flag, so their labels
    // also show a connecting state; any other status reads as unconnected.
    connect(generator, &SignalGenerator::connected, this, [signalLabel](ConnectStatus status) {
        // The entry is read again at each signal, so the label shows the entry in use at that
        // moment.
        const S_NetworkTable entry = SignalGenerator::instance()->networkTable();
        switch (status) {
        case ConnectStatusConnecting:
            signalLabel->setText(QStringLiteral("%1:Connecting  ").arg(entry.idn));
            break;
        case ConnectStatusConnected:
            signalLabel->setText(signalConnectedText(entry));
            break;
        default:
            signalLabel->setText(QStringLiteral("%1:Unconnected  ").arg(entry.idn));
            break;
        }
    });

    const QString ammeterStart = QStringLiteral("Ammeter:Unconnected  ");
    QLabel* ammeterLabel = addConnectionLabel(QStringLiteral("ammeterLabel"), ammeterStart);
    Ammeter* ammeter = Ammeter::instance();
    auto ammeterText = [] {
        Ammeter* a = Ammeter::instance();
        return QStringLiteral("Ammeter:%1(%2)  ").arg(a->deviceName(), a->portName());
    };
    if (ammeter->isConnected(QString()))
        ammeterLabel->setText(ammeterText());
    connect(ammeter, &Ammeter::connectChanged, this,
            [ammeterLabel, ammeterStart, ammeterText](bool connected) {
                ammeterLabel->setText(connected ? ammeterText() : ammeterStart);
            });

    const QString voltmeterStart = QStringLiteral("Voltmeter:Unconnected  ");
    QLabel* voltmeterLabel = addConnectionLabel(QStringLiteral("voltmeterLabel"), voltmeterStart);
    Voltmeter* voltmeter = Voltmeter::instance();
    auto voltmeterText = [] {
        return QStringLiteral("Voltmeter:%1  ").arg(Voltmeter::instance()->deviceText());
    };
    if (voltmeter->isConnected())
        voltmeterLabel->setText(voltmeterText());
    connect(voltmeter, &Voltmeter::connectChanged, this,
            [voltmeterLabel, voltmeterStart, voltmeterText](bool connected) {
                voltmeterLabel->setText(connected ? voltmeterText() : voltmeterStart);
            });

    const QString scopeStart = QStringLiteral("Scope:Unconnected  ");
    QLabel* scopeLabel = addConnectionLabel(QStringLiteral("scopeLabel"), scopeStart);
    Scope* scope = Scope::instance();
    if (scope->isConnected())
        scopeLabel->setText(QStringLiteral("Scope:%1  ").arg(scope->peerAddress()));
    connect(scope, &Scope::connected, this, [scopeLabel, scopeStart](ConnectStatus status) {
        switch (status) {
        case ConnectStatusConnecting:
            scopeLabel->setText(QStringLiteral("Scope:Connecting  "));
            break;
        case ConnectStatusConnected:
            scopeLabel->setText(QStringLiteral("Scope:%1  ").arg(Scope::instance()->peerAddress()));
            break;
        default:
            scopeLabel->setText(scopeStart);
            break;
        }
    });
}

void MainWindow::checkChip(const S_ChipsTable& chip)
{
    // A cid of 0 sends the user back to chip selection instead of working on this record.
    if (chip.cid != 0)
        return;
    onSelectChipsSystemAction();
}

void MainWindow::onSelectChipsSystemAction()
{
    // The selection window is shown before this one closes, so a visible window remains;
    // switchingChip makes closeEvent skip its question.
    auto* list = new ListWidget;
    list->show();
    switchingChip = true;
    close();
}

void MainWindow::startNetworkCheck()
{
    // The thread has no parent and the window keeps no pointer to it. Its statusChanged, emitted
    // from the worker thread, reaches onNetworkChanged in this window's thread through an
    // automatic connection, which queues it.
    auto* check = new CheckNetworkThread(nullptr);
    connect(check, &CheckNetworkThread::statusChanged, this, &MainWindow::onNetworkChanged);
    check->start(QThread::InheritPriority);
}

void MainWindow::onNetworkChanged(bool online)
{
    // Either action may be null; each use checks it.
    if (checkUpdateAction)
        checkUpdateAction->setEnabled(online);
    // With data updating on, going offline disables the data update action and ends here. Coming
    // online enables that action only for the admin network login and goes on to the update offer,
    // as coming online with data updating off also does.
    if (ConfigManager::instance()->config().dataUpdate) {
        if (!online) {
            if (dataUpdateAction)
                dataUpdateAction->setEnabled(false);
            return;
        }
        if (dataUpdateAction &&
            NetworkSettings::instance()->value(QStringLiteral("network_auth")) == QLatin1String("admin"))
            dataUpdateAction->setEnabled(true);
    } else if (!online) {
        return;
    }

    // A window that was closed before the check came back stays closed: no update offer pops up
    // from a hidden window.
    if (!chipsWidget)
        return;
    // The dialog has this window as its parent, so it goes with the window if it is still open.
    auto* dialog = new UpdateDialog(this);
    if (dialog->hasNewVersion())
        dialog->open();
    else
        dialog->deleteLater(); // never shown: it must not run its own version query in the background
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A chip switch closes without the question; switchingChip is reset below for any later close.
    if (!switchingChip) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Exit"), QStringLiteral("Are you sure to exit"),
                        QMessageBox::NoButton, this);
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.exec();
        // Any answer but OK, whether Cancel or closing the box, ignores the event and keeps the
        // window open.
        if (box.clickedButton() != static_cast<QAbstractButton*>(ok)) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Deleting the page host takes it out of the splitter, and the null pointer lets pageHost()
    // and onNetworkChanged see that the window has closed.
    delete chipsWidget;
    chipsWidget = nullptr;
    switchingChip = false;
}
