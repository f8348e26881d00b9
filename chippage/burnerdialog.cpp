/*
 * Runs a burner download step by step: the page's register image, a header file's registers, an
 * address rule with its step, custom address frames and finally a closing request. The add*Row
 * calls register row widgets by kind. onClickedDownloadBtn counts each row whose own enabled state
 * is set, then sends the matching requests in a fixed order. Each request goes through
 * BoardExchange::judge, which may leave text in workingMessage. The first failure stops the chain,
 * and showFailure reports it. The outcome is copied to message and result, which getResult hands
 * back; closing the window stores a cancel message.
 */
#include "burnerdialog.h"

#include "boardexchange.h"
#include "boundedfilereader.h"
#include "buttonrow.h"
#include "edititem.h"
#include "serialmanager.h"
#include "taviprotocol.h"
#include "uiprompter.h"
#include "utils.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <optional>

namespace {

// A custom address frame is cut once its data pass this many bytes.
constexpr int kCustomFrameBytes = 1000;
// Each address takes 4 bytes, and a frame is sent once its block passes 1000 bytes. That makes
// frames of 251 addresses (251 × 4 = 1004), with the last frame holding the rest.
constexpr int kCustomAddrBytes = 4;

// An unsigned 32-bit hexadecimal number, blanks and an "0x" prefix allowed.
bool readHex32(QString text, quint32& value)
{
    // Blanks are trimmed again after the prefix, so both " 0x 1A" and "1A" read as 0x1A.
    text = text.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2).trimmed();
    bool ok = false;
    const uint number = text.toUInt(&ok, 16);
    // On a failed parse the value is set to 0, so callers that ignore the return value get 0.
    value = ok ? number : 0;
    return ok;
}

QString failedText()
{
    // Used only when no step of the download has left its own message.
    return QObject::tr("Download is failed,please try again later\uFF01\n");
}

} // namespace

// Only the outer layout and the button are built here. Rows are added later by the add*Row calls,
// in any mix.
BurnerDialog::BurnerDialog(S_ChipsTable chipRecord, QWidget* parent)
    : QDialog(parent), chip(std::move(chipRecord))
{
    setWindowTitle(tr("Burner Configuration"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    rowsLayout = new QVBoxLayout;
    layout->addLayout(rowsLayout);

    auto* separator = new QLabel(this);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("QLabel { background-color: gray; }"));
    layout->addWidget(separator);

    auto* buttonRow = new ButtonRow;
    actionButton = buttonRow->addButton(tr("Set"), this, this, &BurnerDialog::onClickedDownloadBtn);
    // The button's state comes from the connection at construction time. Later changes come
    // through setButtonEnabled.
    actionButton->setEnabled(SerialManager::instance()->isConnected());
    layout->addLayout(buttonRow);
}

BurnerDialog::~BurnerDialog() = default;

QSize BurnerDialog::sizeHint() const
{
    // The width is fixed at 450, and the current height is kept.
    return QSize(450, height());
}

void BurnerDialog::setRow(int kind, QWidget* widget)
{
    // A second widget of the same kind replaces the first in the map, which lets a row be counted
    // only once.
    rows.insert(kind, widget);
}

// isEnabledTo ignores visibility, so the hidden flag rows count as long as they are enabled. A
// kind with no registered widget never counts.
bool BurnerDialog::rowCounts(int kind) const
{
    QWidget* row = rows.value(kind, nullptr);
    // The row's own state: the dialog itself is disabled while a download runs.
    return row && row->isEnabledTo(this);
}

void BurnerDialog::addRegDataRow(S_RegData regData)
{
    data = std::move(regData);
    // The row is never shown. It only marks that the stored page image is to be sent.
    auto* row = new EditItem(PageDataRow, Qt::Vertical, this);
    row->hide();
    setRow(PageDataRow, row);
}

void BurnerDialog::addConfigFileRow()
{
    auto* row = new EditItem(ConfigFileRow, Qt::Vertical, this);
    row->hide();
    setRow(ConfigFileRow, row);

    // The visible part is a group box with a read-only path field and a Load button. The hidden
    // row above is what makes the file count.
    auto* box = new QGroupBox(tr("Config File"), this);
    auto* boxLayout = new QHBoxLayout(box);
    configFileEdit = new QLineEdit(box);
    configFileEdit->setReadOnly(true);
    configFileEdit->setStyleSheet(QStringLiteral("QLineEdit { color: gray; }"));
    configFileEdit->setText(tr("Please choose config file"));
    auto* loadButton = new QPushButton(tr("Load"), box);
    boxLayout->addWidget(configFileEdit);
    boxLayout->addWidget(loadButton);
    rowsLayout->addWidget(box);

    connect(loadButton, &QPushButton::clicked, this, [this]() {
        // Cleared first, so a cancelled choice leaves no path, and loadConfigFile then asks for a
        // file. The field's text is not reset.
        configFilePath.clear();
        const QString path = UiPrompter::instance()->getOpenFileName(this, tr("please choose config file"),
                                                                     QString(), tr(".h(*.h)"));
        if (path.isEmpty())
            return;
        configFilePath = path;
        configFileEdit->setText(path);
    });
}

void BurnerDialog::addAddrRulesRows()
{
    auto* box = new QGroupBox(tr("Addr Scroll"), this);
    auto* boxLayout = new QHBoxLayout(box);

    // The options are indexed 0, 1 and 2. The download adds this index to the NoChange rule value.
    auto* rule = new EditItem(AddrRuleRow, tr("Addr Rules"),
                              QStringList{tr("No Change"), tr("Step"), tr("Custom")}, Qt::Vertical, box);
    auto* step = new EditItem(AddrStepRow, tr("Step"), Qt::Vertical, box);
    step->setText(QStringLiteral("1"));
    // Accepts a signed decimal integer. The value goes to the board as its low 16 bits.
    step->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[+-]?[0-9]+$")), step));

    auto* custom = new QVBoxLayout;
    custom->setContentsMargins(0, 0, 0, 0);
    custom->addWidget(new QLabel(tr("Custom"), box));
    importButton = new QPushButton(tr("Import File"), box);
    custom->addWidget(importButton);
    addrScrollBar = new QProgressBar(box);
    addrScrollBar->setTextVisible(false);
    addrScrollBar->setRange(0, 100);
    addrScrollBar->setValue(0);
    addrScrollBar->setFixedSize(120, 2);
    custom->addWidget(addrScrollBar);

    boxLayout->addWidget(rule);
    boxLayout->addWidget(step);
    boxLayout->addLayout(custom);
    rowsLayout->addWidget(box);

    auto* customRow = new EditItem(CustomAddrRow, Qt::Vertical, this);
    customRow->hide();

    // All three start disabled, so until the user picks another rule only the rule row itself
    // counts.
    step->setEnabled(false);
    importButton->setEnabled(false);
    customRow->setEnabled(false);

    setRow(AddrRuleRow, rule);
    setRow(AddrStepRow, step);
    setRow(CustomAddrRow, customRow);

    // Index 1 enables the step field. Index 2 enables the import button and the custom row, which
    // marks custom addresses for download. Index 0 disables all of them.
    connect(rule, &EditItem::editChanged, this, [step, customRow, this](EditItem*, QString, int index) {
        step->setEnabled(index == 1);
        importButton->setEnabled(index == 2);
        customRow->setEnabled(index == 2);
    });
    connect(importButton, &QPushButton::clicked, this, [this]() {
        // A cancelled dialog leaves the path empty, and sendCustomAddrFile then asks for a file.
        customAddrFilePath.clear();
        customAddrFilePath = UiPrompter::instance()->getOpenFileName(
            this, tr("please choose custom addr file"), QString(), tr(".h(*.h)"));
    });
}

void BurnerDialog::setButtonText(const QString& text)
{
    actionButton->setText(text);
}

void BurnerDialog::setButtonEnabled(bool enabled)
{
    actionButton->setEnabled(enabled);
}

bool BurnerDialog::getResult(QString& text)
{
    text = message;
    return result;
}

void BurnerDialog::closeEvent(QCloseEvent* event)
{
    // Every close comes here, including the close() after a successful download. That caller
    // writes its own result afterwards.
    message = tr("Cancel, Please set the burning configuration and try again");
    result = false;
    event->accept();
}

bool BurnerDialog::exchange(const TaviPacket& request)
{
    // Every step's error text from the board collects in workingMessage, which is stored only when
    // the download ends.
    return BoardExchange::judge(request, workingMessage);
}

void BurnerDialog::onClickedDownloadBtn()
{
    bool pageData = false;
    bool configFile = false;
    bool customAddrs = false;
    std::optional<uint> rule;
    std::optional<quint16> step;
    // QMap iterates in ascending key order, so rows are visited by their RowKind values.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (!rowCounts(it.key()))
            continue;
        switch (it.key()) {
        case PageDataRow:
            pageData = true;
            break;
        case ConfigFileRow:
            configFile = true;
            break;
        case CustomAddrRow:
            customAddrs = true;
            break;
        case AddrRuleRow: {
            // The options are in the order of the rule values.
            const int index = static_cast<EditItem*>(it.value())->currentIndex();
            // For example, index 2 (Custom) gives NoChange + 2.
            rule = TaviProtocol::AddressRule::NoChange + uint(index);
            break;
        }
        case AddrStepRow: {
            bool ok = false;
            const qlonglong number = static_cast<EditItem*>(it.value())->text().toLongLong(&ok, 10);
            // Keeps the low 16 bits: "-1" gives 0xFFFF and "70000" gives 4464. Text that does not
            // parse sends 0.
            step = ok ? quint16(number & 0xFFFF) : quint16(0);
            break;
        }
        default:
            break;
        }
    }

    // Disabling the dialog does not change rowCounts, because that function looks only at each
    // row's own state.
    setEnabled(false);
    workingMessage.clear();

    bool ok = true;
    if (pageData)
        ok = sendRegDataFrame();
    if (ok && configFile)
        ok = loadConfigFile();
    if (ok) {
        // Whenever addAddrRulesRows was called, the rule row is always enabled, so the rule
        // request is sent. Custom addresses follow only if it succeeded.
        if (rule || step) {
            ok = sendAddrRules(TaviProtocol::addressRuleRequest(rule, step));
            if (ok && customAddrs)
                ok = sendCustomAddrFile();
        } else if (customAddrs) {
            ok = sendCustomAddrFile();
        }
        setEnabled(true);
        if (ok)
            ok = sendBurnFrame();
    } else {
        setEnabled(true);
    }

    if (ok) {
        const QString done = workingMessage;
        // close() runs closeEvent, which stores the cancel text. message and result are set after
        // it, so the success outcome stays.
        close();
        message = done;
        result = true;
        return;
    }
    showFailure();
}

void BurnerDialog::showFailure()
{
    if (workingMessage.isEmpty())
        workingMessage = failedText();
    // Modal, with a single OK button. message is stored after the box is dismissed.
    QMessageBox box(QMessageBox::Warning, tr("Tips"), workingMessage, QMessageBox::NoButton, this);
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
    message = workingMessage;
    result = false;
}

bool BurnerDialog::sendRegDataFrame()
{
    // Sends the page image with the CRC that the image already carries.
    return exchange(TaviProtocol::downloadRequest(chip.cid, data.crc, data.regs));
}

// A "File CRC" line with an "=" sets crcArmed only if its hex value parses, but storedCrc is
// always set, to 0 if the parse failed. A register line needs braces followed by a comma: "{0x12,
// 0xAB}," stores 0xAB at 0x12, while "{0x12, 0xAB}" is skipped. Fields that do not parse are
// stored as 0. A repeated address keeps its last value.
BurnerDialog::ConfigFile BurnerDialog::parseConfigFile(const QByteArray& text)
{
    ConfigFile file;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromLocal8Bit(raw);
        const int equals = line.indexOf(QLatin1Char('='));
        if (line.contains(QLatin1String("File CRC")) && equals > 0) {
            quint32 crc = 0;
            QString value = line.mid(equals + 1);
            value.remove(QLatin1Char('\r'));
            if (readHex32(value, crc))
                file.crcArmed = true;
            file.storedCrc = quint16(crc & 0xFFFF);
            continue;
        }
        const int open = line.indexOf(QLatin1Char('{'));
        const int close = line.indexOf(QLatin1Char('}'));
        if (open < 0 || close < 0 || line.indexOf(QLatin1Char(','), close + 1) < 0)
            continue;
        const QStringList parts = line.mid(open + 1, close - open - 1).split(QLatin1Char(','));
        if (parts.size() < 2)
            continue;
        quint32 addr = 0;
        quint32 value = 0;
        readHex32(parts.at(0), addr);
        readHex32(parts.at(1), value);
        file.regs.insert(addr, value);
    }
    return file;
}

// Takes the text before the first ';' as a hex address; for example, "0x0100;" gives 0x100. Lines
// with no ';', a leading ';' or a value that does not parse are skipped. Duplicates and file order
// are kept.
QVector<quint32> BurnerDialog::parseCustomAddrFile(const QByteArray& text)
{
    QVector<quint32> addrs;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromLocal8Bit(raw);
        const int semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon <= 0)
            continue;
        quint32 addr = 0;
        if (readHex32(line.left(semicolon), addr))
            addrs.append(addr);
    }
    return addrs;
}

// Only the low byte of each value goes in, so 0x1AB adds 0xAB. crc16 comes from utils and starts
// from 0xFFFF.
quint16 BurnerDialog::registerCrc(const QMap<quint32, quint32>& regs)
{
    QByteArray values;
    values.reserve(regs.size());
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        values.append(char(it.value() & 0xFF));
    return quint16(crc16(values.constData(), values.size(), 0xFFFF));
}

bool BurnerDialog::loadConfigFile()
{
    if (configFilePath.isEmpty()) {
        workingMessage = tr("please choose config file!");
        return false;
    }
    QFile file(configFilePath);
    if (!QFileInfo::exists(configFilePath)) {
        workingMessage = tr("The config file is not exists!");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        workingMessage = tr("The config file open is failed!");
        return false;
    }
    QByteArray content;
    // A false result means the whole file was not read within the reader's limit. The message
    // names that limit.
    const bool whole = BoundedFileReader::readAll(file, content);
    file.close();
    if (!whole) {
        workingMessage =
            tr("The config file is larger than %1, Please choose new config file and try again later!")
                .arg(BoundedFileReader::limitText());
        return false;
    }
    const ConfigFile config = parseConfigFile(content);
    if (config.regs.isEmpty()) {
        workingMessage = tr("The config file is error, Please choose new config file and try again later!");
        return false;
    }
    // The request always carries this computed CRC, never the one claimed in the file.
    const quint16 crc = registerCrc(config.regs);
    // The user is asked only when the file claimed a CRC that parsed and it differs. Choosing
    // Continue sends the registers anyway.
    if (config.crcArmed && config.storedCrc != crc) {
        QMessageBox box(QMessageBox::Warning, tr("Tips"),
                        tr("The config file register data has been modified, Do you want to continue!"),
                        QMessageBox::NoButton, this);
        QPushButton* proceed = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() != proceed) {
            workingMessage = tr("The config file CRC is error, Please try again later!");
            return false;
        }
    }

    return exchange(TaviProtocol::downloadRequest(chip.cid, crc, config.regs));
}

bool BurnerDialog::sendAddrRules(const TaviPacket& rules)
{
    return exchange(rules);
}

bool BurnerDialog::sendCustomAddrFile()
{
    if (customAddrFilePath.isEmpty()) {
        workingMessage = tr("please choose custom addr file!");
        return false;
    }
    if (!QFileInfo::exists(customAddrFilePath)) {
        workingMessage = tr("The custom addr file is not exists!");
        return false;
    }
    QFile file(customAddrFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        workingMessage = tr("The custom addr file open is failed!");
        return false;
    }
    QByteArray content;
    const bool whole = BoundedFileReader::readAll(file, content);
    file.close();
    if (!whole) {
        workingMessage = tr("The custom addr file is larger than %1!").arg(BoundedFileReader::limitText());
        return false;
    }
    const QVector<quint32> addrs = parseCustomAddrFile(content);
    if (addrs.isEmpty()) {
        workingMessage = tr("The custom addr file is error!");
        return false;
    }

    QVector<quint32> block;
    int frameNumber = 0;
    // Sends a block when it passes the frame size, or at the last address. For 600 addresses,
    // frames go at i = 250, 501 and 599, and the bar reads 41, 83 and 99.
    for (int i = 0; i < addrs.size(); ++i) {
        block.append(addrs.at(i));
        if (block.size() * kCustomAddrBytes <= kCustomFrameBytes && i + 1 < addrs.size())
            continue;
        if (addrScrollBar)
            addrScrollBar->setValue(int(qint64(i) * 100 / addrs.size()));
        // Frames are numbered from 0. The first refused frame ends the download, and later blocks
        // are not sent.
        if (!exchange(TaviProtocol::customAddressFrame(frameNumber, block)))
            return false;
        block.clear();
        ++frameNumber;
    }
    return true;
}

bool BurnerDialog::sendBurnFrame()
{
    return exchange(TaviProtocol::burnerClosingRequest());
}
