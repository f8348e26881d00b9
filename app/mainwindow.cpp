#include "mainwindow.h"

#include "benchdevices.h"
#include "checknetworkthread.h"
#include "configmanager.h"
#include "dbmanager.h"
#include "device.h"
#include "elidedlabel.h"
#include "listwidget.h"
#include "networksettings.h"
#include "pagehost.h"
#include "printwidget.h"
#include "screenfit.h"
#include "shellsettings.h"
#include "updatedialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

MainWindow::MainWindow(const QString& partNumber, QWidget* parent) : QMainWindow(parent)
{
    QVector<S_ChipsTable> chips;
    {
        DbManager db;
        db.findChipsTable(chips, -1, partNumber);
    }
    const S_ChipsTable chip = chips.isEmpty() ? S_ChipsTable() : chips.first();
    if (!chips.isEmpty())
        setWindowTitle(tr("ZAVIX (%1)").arg(chip.name));
    ConfigManager::instance()->setChip(chip.name);

    createCentralWidget(chip);
    createMenus(chip);
    createStatusBar();
    fitToPage();
    connect(ScreenFit::keep(this), &ScreenFit::fitting, this,
            [this](const QRect& freeArea, const QMargins& frame) {
                setMinimumSize(leastSize(freeArea.size(), frame));
            });
    setWindowIcon(QIcon(QStringLiteral(":/images/zavix.png")));
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    QTimer::singleShot(10, this, [this, chip] { checkChip(chip); });
    QTimer::singleShot(50, this, [this] { startNetworkCheck(); });
}

void MainWindow::createCentralWidget(const S_ChipsTable& chip)
{
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splitter = new QSplitter(Qt::Vertical, central);
    layout->addWidget(splitter);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle{background:#000}"));
    // A page taller or wider than the window scrolls at its full size instead of squeezing its items
    // over each other. The page host is built inside the styled splitter, in the area's viewport: a
    // page built elsewhere and moved under the style sheet would have every widget polished once more.
    pageArea = new QScrollArea(splitter);
    pageArea->setWidgetResizable(true);
    pageArea->setFrameShape(QFrame::NoFrame);
    hostWidget = new PageHost(chip, pageArea->viewport());

    PrintWidget::instance()->clear();

    pageArea->setWidget(hostWidget);
    splitter->addWidget(pageArea);
    if (ConfigManager::instance()->config().widget)
        splitter->addWidget(PrintWidget::instance());

    setCentralWidget(central);
    const QScreen* shown = screen();
    setMinimumSize(leastSize(shown ? shown->availableSize() : QSize(), ScreenFit::expectedFrame(this)));
}

QSize MainWindow::leastSize(const QSize& freeArea, const QMargins& frame)
{
    // The given least size, but never more than the screen offers: a smaller screen scrolls the page.
    const QSize least(1124, 768);
    // A screen that reports no free area tells nothing to fit to.
    if (freeArea.isEmpty())
        return least;
    return least.boundedTo(ScreenFit::roomFor(freeArea, frame));
}

void MainWindow::fitToPage()
{
    // The least window is smaller than the taller pages (a frame row and a mode group above the
    // tabs); such a page gets the size it asks for, as far as the screen allows, and scrolls beyond.
    // The scroll area's own hint is capped at a few dozen lines; the page's hint is what it needs.
    // ScreenFit bounds it by the room the screen leaves when the window is shown.
    const QSize wanted = sizeHint() + (hostWidget->sizeHint() - pageArea->sizeHint()).expandedTo(QSize(0, 0));
    resize(wanted.expandedTo(minimumSize()));
}

void MainWindow::createStatusBar()
{
    auto* bar = new QStatusBar;
    bar->setStyleSheet(QStringLiteral(
        "QStatusBar{background-color:#f0f0f0; color:#333333; border-top:1px solid #c0c0c0; font-size:9pt;}"));
    setStatusBar(bar);

    // An entry is 160 pixels wide, wider while the bar has room for a longer text (a long port
    // path, an instrument's model and port); where the room ends it is cut in the middle.
    const QVector<Device*> devices = benchDevices(ConfigManager::instance()->config().autoTest);
    for (Device* device : devices) {
        auto* label = new ElidedLabel(device->statusText());
        label->setObjectName(device->name().toLower() + QStringLiteral("Label"));
        label->setMinimumWidth(160);
        bar->addWidget(label, 0);
        connect(device, &Device::connectionChanged, this,
                [label](bool, const QString& text) { label->setText(text); });
    }

    bar->addPermanentWidget(new QLabel);
    auto* urlLabel = new ElidedLabel(QStringLiteral(ZAVIX_MAKER_URL));
    urlLabel->setObjectName(QStringLiteral("urlLabel"));
    urlLabel->setFixedWidth(160);
    urlLabel->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(urlLabel);
}

void MainWindow::checkChip(const S_ChipsTable& chip)
{
    if (chip.cid != 0)
        return;
    onSelectChipsSystemAction();
}

void MainWindow::onSelectChipsSystemAction()
{
    auto* list = new ListWidget;
    list->show();
    switchingChip = true;
    close();
}

void MainWindow::startNetworkCheck()
{
    auto* check = new CheckNetworkThread(nullptr);
    connect(check, &CheckNetworkThread::statusChanged, this, &MainWindow::onNetworkChanged);
    check->start(QThread::InheritPriority);
}

void MainWindow::onNetworkChanged(bool online)
{
    if (checkUpdateAction)
        checkUpdateAction->setEnabled(online);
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
    if (!hostWidget)
        return;
    auto* dialog = new UpdateDialog(this);
    if (dialog->hasNewVersion())
        dialog->open();
    else
        dialog->deleteLater(); // never shown: it must not run its own version query in the background
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!switchingChip) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Exit"), QStringLiteral("Are you sure to exit"),
                        QMessageBox::NoButton, this);
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.exec();
        if (box.clickedButton() != static_cast<QAbstractButton*>(ok)) {
            event->ignore();
            return;
        }
    }
    event->accept();
    releasePageHost();
    switchingChip = false;
}
