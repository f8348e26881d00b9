// The burner dialog against the simulated board: its rows, the address rules and custom address
// frames, the header loader with its File CRC check, and every message it reports.
#include "boardfixture.h"
#include "burnerdialog.h"
#include "edititem.h"
#include "exportconfigdialog.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "uiprompter.h"

#include "utils.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Hands out queued file choices instead of asking the desktop.
class ScriptedPrompter : public UiPrompter
{
public:
    // Records each request as the caption, a space and the filter, so a test can check which
    // prompt was shown. An empty queue answers with an empty string, which the dialog takes as a
    // cancelled choice.
    QString getOpenFileName(QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        captions.append(caption + QLatin1Char(' ') + filter);
        return choices.isEmpty() ? QString() : choices.takeFirst();
    }
    // Paths handed out in order, one per request; init clears them before every test so no
    // leftover choice reaches the next one.
    QStringList choices;
    QStringList captions;
};

// A minimal chip record with only a cid and a name of the form ZX<cid>, so 100 gives ZX100; every
// other field keeps its default.
S_ChipsTable chipRecord(int cid)
{
    S_ChipsTable chip;
    chip.cid = cid;
    chip.name = QStringLiteral("ZX%1").arg(cid);
    return chip;
}

// A register image marked valid, carrying the given stored CRC and register map, in the form the
// dialog's data row takes.
S_RegData image(quint16 crc, const QMap<quint8, quint8>& regs)
{
    S_RegData data;
    data.valid = 1;
    data.crc = crc;
    data.regs = regs;
    return data;
}

// Finds the dialog's row for an eid. The address-rule row must be in option mode and every other
// row in line-edit mode, so an item with the right eid but the other mode is passed over. Returns
// null when nothing matches.
EditItem* row(BurnerDialog& dialog, int eid)
{
    const QList<EditItem*> items = dialog.findChildren<EditItem*>();
    for (EditItem* item : items) {
        if (item->eid() == eid && item->isOptionMode() == (eid == BurnerDialog::AddrRuleRow))
            return item;
    }
    return nullptr;
}

// Text of the line edit inside the group box titled "Config File", or an empty string when the
// dialog has no such box.
QString configFileText(BurnerDialog& dialog)
{
    const QList<QGroupBox*> boxes = dialog.findChildren<QGroupBox*>();
    for (QGroupBox* box : boxes) {
        if (box->title() == QLatin1String("Config File"))
            return box->findChild<QLineEdit*>()->text();
    }
    return QString();
}

// Builds a custom address file of count lines, each a hex address without prefix followed by a
// semicolon; count 2 gives "10000000;\n10000001;\n".
QByteArray addressLines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(0x10000000 + i, 16) + ";\n";
    return text;
}

} // namespace

// Each slot builds its own BurnerDialog against the one simulated board that initTestCase
// connects, with the scripted prompter standing in for every file dialog.
class TstBurnerDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void parseConfigFile_data();
    void parseConfigFile();
    void parseCustomAddrFile();

    void ruleRequests_data();
    void ruleRequests();
    void customAddressesSplitWithProgress();
    void headerRoundTrip_data();
    void headerRoundTrip();
    void shortHeaderHasNoQuestion();
    void failureMessages_data();
    void failureMessages();
    void cancelledLoadForgetsEarlierChoice();
    void closeAndEscape();

private:
    // Simulated board plus a temporary folder, started and connected once for the whole run.
    BoardFixture fixture;
    ScriptedPrompter prompter;
};

// The board must be up and linked before any dialog is made. The prompter is installed as the
// process-wide instance so every Load and Import File click reads from its queue.
void TstBurnerDialog::initTestCase()
{
    QVERIFY(fixture.start());
    QVERIFY(fixture.connectBoard());
    UiPrompter::setInstance(&prompter);
}

// Clears reply codes that a previous test set and any unused file choices, so each test starts
// from a board that accepts every frame.
void TstBurnerDialog::init()
{
    fixture.board->clearReplyCodes();
    prompter.choices.clear();
    prompter.captions.clear();
}

// Every test, failing downloads included, must leave the serial link connected.
void TstBurnerDialog::cleanup()
{
    QVERIFY(SerialManager::instance()->isConnected());
}

void TstBurnerDialog::cleanupTestCase()
{
    // Uninstalls the prompter before it is destroyed along with the test object.
    UiPrompter::setInstance(nullptr);
    fixture.stop();
}

// Each row gives the header text, the parsed registers as "addr:value" hex pairs in ascending
// address order, whether a File CRC line armed the check, and the stored CRC.
void TstBurnerDialog::parseConfigFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("regs");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<int>("storedCrc");

    // A commented File CRC line arms the check, and entries inside the braces are read one per
    // line.
    QTest::newRow("header lines")
        << QByteArray(" * File CRC         = 0x1A5C\n{\n    {0x00, 0x12},\n    {0x05, 0xAB},\n}; \n")
        << "0:12 5:ab" << true << 0x1A5C;
    QTest::newRow("no prefix and blanks")
        << QByteArray("File CRC= 1a5c \r\n  { 10 ,  0x7 },\r\n") << "10:7" << true << 0x1A5C;
    // 0x12345 keeps only its low 16 bits, which gives 0x2345.
    QTest::newRow("low 16 bits of the crc")
        << QByteArray("File CRC = 0x12345\n{1,2},\n") << "1:2" << true << 0x2345;
    // An unreadable CRC value leaves the check unarmed and stores 0, while the register entries
    // are still read.
    QTest::newRow("garbage crc stores 0 unarmed")
        << QByteArray("File CRC = zz\n{1,2},\n") << "1:2" << false << 0;
    QTest::newRow("equals first is no crc line")
        << QByteArray("=File CRC 0x10\n{1,2},\n") << "1:2" << false << 0;
    // An entry needs a comma after its closing brace, so the first line is dropped and only 3:4 is
    // kept.
    QTest::newRow("no comma behind the brace")
        << QByteArray("{0x01, 0x02}\n{0x03, 0x04},\n") << "3:4" << false << 0;
    QTest::newRow("later line replaces") << QByteArray("{1,2},\n{1,9},\n") << "1:9" << false << 0;
    // Each unreadable number reads as 0: zz becomes address 0 and qq becomes value 0.
    QTest::newRow("unreadable numbers are 0")
        << QByteArray("{zz,0x12},\n{0x02,qq},\n") << "0:12 2:0" << false << 0;
    QTest::newRow("one part only") << QByteArray("{0x12},\n") << "" << false << 0;
    // Addresses above 0xFF are kept whole and sort after 0xFF.
    QTest::newRow("full address kept")
        << QByteArray("{0x1FF, 0x2},\n{0x0FF, 0x1},\n") << "ff:1 1ff:2" << false << 0;
    QTest::newRow("array head and braces")
        << QByteArray("const unsigned char rf_config[][2] = \n{\n}; \n") << "" << false << 0;
}

// Prints the parsed map as space-separated hex pairs, so a single string comparison checks all
// registers and their order at once.
void TstBurnerDialog::parseConfigFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, regs);
    QFETCH(bool, armed);
    QFETCH(int, storedCrc);

    const BurnerDialog::ConfigFile file = BurnerDialog::parseConfigFile(text);
    QStringList got;
    for (auto it = file.regs.cbegin(); it != file.regs.cend(); ++it)
        got.append(QString::number(it.key(), 16) + QLatin1Char(':') + QString::number(it.value(), 16));
    QCOMPARE(got.join(QLatin1Char(' ')), regs);
    QCOMPARE(file.crcArmed, armed);
    QCOMPARE(int(file.storedCrc), storedCrc);
}

// Only lines with a readable hex address before the semicolon are kept, in file order. Blanks
// around the address are trimmed. An empty address, unreadable text, a missing semicolon and a
// value wider than 32 bits are all skipped, so these 9 lines give 4 addresses.
void TstBurnerDialog::parseCustomAddrFile()
{
    const QByteArray text = "0x10;first\n ; empty\n;at start\n  1F ; blanks\nzz;bad\nno semicolon\n"
                            "FFFFFFFF;max\n100000000;too wide\n20;\n";
    const QVector<quint32> addrs = BurnerDialog::parseCustomAddrFile(text);
    QCOMPARE(addrs, (QVector<quint32>{0x10, 0x1F, 0xFFFFFFFF, 0x20}));
}

// Each row gives the address rule index, the text typed into the step row and the frames one
// download sends, in order. Every download starts with the same data frame and ends with "2|8:03".
// The step is sent as its low 16 bits in 4 hex digits, so -1 becomes ffff, +300 becomes 012c,
// 65537 becomes 0001 and empty text becomes 0000.
void TstBurnerDialog::ruleRequests_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("frames");

    const QString data = QStringLiteral("2|7:64 3:02 9:10 5:a5 1000:12");
    QTest::newRow("no change") << 0 << "1" << QStringList{data, "2|a:01", "2|8:03"};
    QTest::newRow("step -1") << 1 << "-1" << QStringList{data, "2|a:02 b:ffff", "2|8:03"};
    QTest::newRow("step +300") << 1 << "+300" << QStringList{data, "2|a:02 b:012c", "2|8:03"};
    QTest::newRow("step low 16 bits") << 1 << "65537" << QStringList{data, "2|a:02 b:0001", "2|8:03"};
    QTest::newRow("step unreadable") << 1 << "" << QStringList{data, "2|a:02 b:0000", "2|8:03"};
    // The custom rule adds a frame for block 0 that holds the four addresses of addrs.h as 32-bit
    // values written one after another.
    QTest::newRow("custom") << 2 << "1"
                            << QStringList{data, "2|a:03", "3|0:10000000100000011000000210000003", "2|8:03"};
}

void TstBurnerDialog::ruleRequests()
{
    QFETCH(int, rule);
    QFETCH(QString, step);
    QFETCH(QStringList, frames);

    QVERIFY(fixture.folder.writeFile(QStringLiteral("addrs.h"), addressLines(4)));
    BurnerDialog dialog(chipRecord(100), nullptr);
    dialog.addRegDataRow(image(0x00A5, {{0x00, 0x12}}));
    dialog.addAddrRulesRows();
    // The step row is enabled only for rule 1 and Import File only for rule 2; both are checked
    // before any download.
    row(dialog, BurnerDialog::AddrRuleRow)->setCurrentIndex(rule);
    row(dialog, BurnerDialog::AddrStepRow)->setText(step);
    QCOMPARE(row(dialog, BurnerDialog::AddrStepRow)->isEnabledTo(&dialog), rule == 1);
    QPushButton* import = findPushButton(dialog, QStringLiteral("Import File"));
    QCOMPARE(import->isEnabled(), rule == 2);
    if (rule == 2) {
        prompter.choices.append(fixture.folder.filePath(QStringLiteral("addrs.h")));
        import->click();
        QCOMPARE(prompter.captions, QStringList{"please choose custom addr file .h(*.h)"});
    }

    // Frames are counted from here so that only this download's frames are compared.
    const int before = fixture.board->frameCount();
    dialog.onClickedDownloadBtn();
    // Seeded with text so the check proves that a successful result clears the message.
    QString message = QStringLiteral("earlier");
    QVERIFY(dialog.getResult(message));
    QCOMPARE(message, QString());
    QCOMPARE(framesSince(*fixture.board, before), frames);
}

// The 300 addresses take 1200 bytes, split into a first block of 1004 bytes (251 addresses) and a
// second of 196 bytes (49 addresses). The blocks carry oids 0 and 1, and the last address,
// 0x10000000 + 299 = 0x1000012B, ends the second block.
void TstBurnerDialog::customAddressesSplitWithProgress()
{
    QVERIFY(fixture.folder.writeFile(QStringLiteral("addrs.h"), addressLines(300)));
    BurnerDialog dialog(chipRecord(100), nullptr);
    dialog.addAddrRulesRows();
    row(dialog, BurnerDialog::AddrRuleRow)->setCurrentIndex(2);
    prompter.choices.append(fixture.folder.filePath(QStringLiteral("addrs.h")));
    findPushButton(dialog, QStringLiteral("Import File"))->click();
    QList<int> progress;
    QProgressBar* bar = dialog.findChild<QProgressBar*>();
    QVERIFY(bar);
    // Collects every value the bar takes during the download.
    connect(bar, &QProgressBar::valueChanged, this, [&progress](int value) { progress.append(value); });

    const int before = fixture.board->frameCount();
    dialog.onClickedDownloadBtn();
    QString message;
    QVERIFY(dialog.getResult(message));
    const QVector<SimFrame> frames = fixture.board->frames().mid(before);
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frameText(frames.at(0)), QStringLiteral("2|a:03"));
    QCOMPARE(frames.at(1).cmd, 3);
    QCOMPARE(frames.at(1).items.size(), 1);
    QCOMPARE(frames.at(1).items.first().oid, 0);
    QCOMPARE(frames.at(1).items.first().data.size(), 1004);
    QCOMPARE(frames.at(1).items.first().data.left(8), QByteArray::fromHex("1000000010000001"));
    QCOMPARE(frames.at(2).items.first().oid, 1);
    QCOMPARE(frames.at(2).items.first().data.size(), 196);
    QCOMPARE(frames.at(2).items.first().data.right(4), QByteArray::fromHex("1000012b"));
    QCOMPARE(frameText(frames.at(3)), QStringLiteral("2|8:03"));
    // One value per block: 251 of 300 addresses is 83.7%, reported as 83, then 99 after the last
    // block.
    QCOMPARE(progress, (QList<int>{83, 99}));
}

// Each row gives whether one register line of the exported header is edited, the answer given to
// the question this raises, and whether the download succeeds.
void TstBurnerDialog::headerRoundTrip_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ok");

    QTest::newRow("as exported") << false << "" << true;
    QTest::newRow("edited, continue") << true << "Continue" << true;
    QTest::newRow("edited, cancel") << true << "Cancel" << false;
}

void TstBurnerDialog::headerRoundTrip()
{
    QFETCH(bool, edited);
    QFETCH(QString, answer);
    QFETCH(bool, ok);

    S_ChipsTable chip = chipRecord(100);
    chip.name = QStringLiteral("ZX100");
    chip.flags = 0x1F;
    S_RegData config;
    {
        // The page host lives only inside this block, so it is gone before the header is written
        // and the dialog is made.
        PageHost host(chip);
        config = host.assembleConfig();
    }
    // The board link is connected again and must succeed before anything is exported or sent.
    QVERIFY(fixture.connectBoard());
    QVERIFY(config.regs.size() >= 3);
    const QString path = fixture.folder.filePath(QStringLiteral("rfconfig.h"));
    ExportConfigDialog exporter;
    QVERIFY(exporter.writeHeaderFile(path, config));

    // The values the board should receive: the exported registers, with 0x10 changed to 0x5A when
    // the header is edited.
    QMap<quint8, quint8> sent = config.regs;
    if (edited) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // Changing one value leaves the header's File CRC line no longer matching the registers,
        // which is what makes the dialog ask.
        const QByteArray line = QByteArray("    {0x10, 0xA5},");
        QVERIFY(text.contains(line));
        text.replace(line, QByteArray("    {0x10, 0x5A},"));
        QVERIFY(fixture.folder.writeFile(QStringLiteral("rfconfig.h"), text));
        sent.insert(0x10, 0x5A);
    }
    QByteArray values;
    for (quint8 value : qAsConst(sent))
        values.append(char(value));
    // The sent CRC covers the sent values in ascending address order, starting from 0xFFFF. It is
    // written as 4 hex digits after "5:", and each register follows as oid 0x1000 plus its
    // address.
    const quint16 crc = quint16(crc16(values.constData(), values.size(), 0xFFFF));
    QString expected = QStringLiteral("2|7:64 3:02 9:10 5:%1").arg(crc, 4, 16, QLatin1Char('0'));
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        expected += QString::asprintf(" %x:%02x", 0x1000 + it.key(), it.value());

    // An answer is queued only when a question is expected; any box that does appear is recorded
    // in seen().
    ModalAnswerer answerer;
    if (!answer.isEmpty())
        answerer.queue(answer);
    BurnerDialog dialog(chip, nullptr);
    dialog.setButtonText(QStringLiteral("Download"));
    dialog.addConfigFileRow();
    prompter.choices.append(path);
    findPushButton(dialog, QStringLiteral("Load"))->click();
    QCOMPARE(prompter.captions, QStringList{"please choose config file .h(*.h)"});
    QCOMPARE(configFileText(dialog), path);

    const int before = fixture.board->frameCount();
    dialog.onClickedDownloadBtn();
    QString message;
    QCOMPARE(dialog.getResult(message), ok);
    if (!edited) {
        QVERIFY(answerer.seen().isEmpty());
    } else {
        QVERIFY(!answerer.seen().isEmpty());
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("The config file register data has been modified, Do you want to continue!"));
        QCOMPARE(answerer.seen().first().buttons, (QStringList{"Continue", "Cancel"}));
    }
    if (ok) {
        QCOMPARE(framesSince(*fixture.board, before), (QStringList{expected, "2|8:03"}));
        QCOMPARE(message, QString());
    } else {
        // Cancelling sends nothing, and the CRC error is then reported in a second box after the
        // question.
        QCOMPARE(fixture.board->frameCount(), before);
        QCOMPARE(message, QStringLiteral("The config file CRC is error, Please try again later!"));
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(1).text, message);
    }
}

// Without a File CRC line the check is never armed, so no question appears. Values go out in
// address order, 0x00 then 0x01, so the CRC covers 0x10 followed by 0x20.
void TstBurnerDialog::shortHeaderHasNoQuestion()
{
    QVERIFY(fixture.folder.writeFile(
        QStringLiteral("short.h"),
        "const unsigned char rf_config[][2] = \n{\n    {0x01, 0x20},\n    {0x00, 0x10},\n}; \n"));
    ModalAnswerer answerer;
    BurnerDialog dialog(chipRecord(100), nullptr);
    dialog.addConfigFileRow();
    prompter.choices.append(fixture.folder.filePath(QStringLiteral("short.h")));
    findPushButton(dialog, QStringLiteral("Load"))->click();
    const int before = fixture.board->frameCount();
    dialog.onClickedDownloadBtn();
    QString message;
    QVERIFY(dialog.getResult(message));
    QVERIFY(answerer.seen().isEmpty());
    const char values[] = {0x10, 0x20};
    const quint16 crc = quint16(crc16(values, 2, 0xFFFF));
    QCOMPARE(framesSince(*fixture.board, before),
             (QStringList{
                 QStringLiteral("2|7:64 3:02 9:10 5:%1 1000:10 1001:20").arg(crc, 4, 16, QLatin1Char('0')),
                 "2|8:03"}));
}

void TstBurnerDialog::failureMessages_data()
{
    // An empty configText or addrText means that file is never written, so its path does not
    // exist. replyOid and replyCode make the board answer one oid with a failing code, and frames
    // counts the frames sent before the download stops.
    QTest::addColumn<QString>("configFile"); // "" none chosen, "-" no config row
    QTest::addColumn<QByteArray>("configText");
    QTest::addColumn<QString>("addrFile"); // "" none chosen, "-" no custom rule
    QTest::addColumn<QByteArray>("addrText");
    QTest::addColumn<int>("replyOid");
    QTest::addColumn<int>("replyCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("frames");

    const QByteArray good = "{0x00, 0x12},\n";
    // Ends with a full-width exclamation mark and a newline, exactly as the dialog reports it.
    const QString failed = QStringLiteral("Download is failed,please try again later\uFF01\n");
    QTest::newRow("no config file chosen")
        << "" << good << "-" << QByteArray() << 0 << 0 << "please choose config file!" << 0;
    QTest::newRow("config file missing") << "missing.h" << QByteArray() << "-" << QByteArray() << 0 << 0
                                         << "The config file is not exists!" << 0;
    QTest::newRow("config file without registers")
        << "cfg.h" << QByteArray("/* nothing */\n") << "-" << QByteArray() << 0 << 0
        << "The config file is error, Please choose new config file and try again later!" << 0;
    // Far above any real file: refused before anything is sent for it.
    const QByteArray padding = "/*" + QByteArray(4 << 20, 'x') + "*/\n";
    // 4 << 20 padding characters plus the comment marks and the register line put the file just
    // over 4 MB.
    QTest::newRow("config file larger than 4 MB")
        << "big.h" << good + padding << "-" << QByteArray() << 0 << 0
        << "The config file is larger than 4 MB, Please choose new config file and try again later!" << 0;
    // Errors in the custom file come after two frames, the data frame and the rule frame, have
    // already gone out.
    QTest::newRow("custom file larger than 4 MB") << "cfg.h" << good << "bigaddr.h" << "10;\n" + padding << 0
                                                  << 0 << "The custom addr file is larger than 4 MB!" << 2;
    QTest::newRow("no custom file chosen")
        << "cfg.h" << good << "" << QByteArray() << 0 << 0 << "please choose custom addr file!" << 2;
    QTest::newRow("custom file missing") << "cfg.h" << good << "missing.h" << QByteArray() << 0 << 0
                                         << "The custom addr file is not exists!" << 2;
    QTest::newRow("custom file without address") << "cfg.h" << good << "addr.h" << QByteArray("zz;\n") << 0
                                                 << 0 << "The custom addr file is error!" << 2;
    // Oid 9 is in the data frame, so the download stops after one frame. Oid 10 (a) is in the rule
    // frame, so it stops after two. Oid 8 is in the closing frame, which is third when no custom
    // frames are sent.
    QTest::newRow("code 1 on the data") << "cfg.h" << good << "-" << QByteArray() << 9 << 1 << failed << 1;
    QTest::newRow("code 4 on the rule")
        << "cfg.h" << good << "-" << QByteArray() << 10 << 4 << "Not connected to the chip!" << 2;
    QTest::newRow("code 3 on a custom frame") << "cfg.h" << good << "addr.h" << QByteArray("10;\n") << 0 << 3
                                              << "This function is not supported in this version!" << 3;
    QTest::newRow("code 6 on closing") << "cfg.h" << good << "-" << QByteArray() << 8 << 6
                                       << "The chip does not match the configuration!" << 3;
}

void TstBurnerDialog::failureMessages()
{
    QFETCH(QString, configFile);
    QFETCH(QByteArray, configText);
    QFETCH(QString, addrFile);
    QFETCH(QByteArray, addrText);
    QFETCH(int, replyOid);
    QFETCH(int, replyCode);
    QFETCH(QString, message);
    QFETCH(int, frames);

    if (!configFile.isEmpty() && !configText.isEmpty())
        QVERIFY(fixture.folder.writeFile(configFile, configText));
    if (!addrText.isEmpty())
        QVERIFY(fixture.folder.writeFile(addrFile, addrText));
    if (replyCode != 0)
        fixture.board->setReplyCode(replyOid, replyCode);

    ModalAnswerer answerer;
    BurnerDialog dialog(chipRecord(100), nullptr);
    dialog.addConfigFileRow();
    dialog.addAddrRulesRows();
    // Load is clicked only when a config file is named; with "" the row stays empty.
    if (!configFile.isEmpty()) {
        prompter.choices.append(fixture.folder.filePath(configFile));
        findPushButton(dialog, QStringLiteral("Load"))->click();
    }
    if (addrFile != QLatin1String("-")) {
        row(dialog, BurnerDialog::AddrRuleRow)->setCurrentIndex(2);
        if (!addrFile.isEmpty()) {
            prompter.choices.append(fixture.folder.filePath(addrFile));
            findPushButton(dialog, QStringLiteral("Import File"))->click();
        }
    }
    // A code on the custom frames: the frame's oid is its block number.
    if (replyCode == 3)
        fixture.board->setReplyCode(0, 3);

    const int before = fixture.board->frameCount();
    // Every failure must return false with the message, send exactly the expected frames, show a
    // single Tips warning box with only OK, and leave the dialog enabled again.
    dialog.onClickedDownloadBtn();
    QString result;
    QVERIFY(!dialog.getResult(result));
    QCOMPARE(result, message);
    QCOMPARE(fixture.board->frameCount() - before, frames);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
    QCOMPARE(answerer.seen().first().text, message);
    QCOMPARE(answerer.seen().first().buttons, QStringList{"OK"});
    QCOMPARE(answerer.seen().first().icon, int(QMessageBox::Warning));
    QVERIFY(dialog.isEnabled());
}

// The first Load picks cfg.h and the second is cancelled with an empty path. The line edit still
// shows cfg.h, yet the download reports that no config file is chosen.
void TstBurnerDialog::cancelledLoadForgetsEarlierChoice()
{
    QVERIFY(fixture.folder.writeFile(QStringLiteral("cfg.h"), "{0x00, 0x12},\n"));
    ModalAnswerer answerer;
    BurnerDialog dialog(chipRecord(100), nullptr);
    dialog.addConfigFileRow();
    prompter.choices = QStringList{fixture.folder.filePath(QStringLiteral("cfg.h")), QString()};
    findPushButton(dialog, QStringLiteral("Load"))->click();
    findPushButton(dialog, QStringLiteral("Load"))->click();
    QCOMPARE(configFileText(dialog), fixture.folder.filePath(QStringLiteral("cfg.h")));
    dialog.onClickedDownloadBtn();
    QString message;
    QVERIFY(!dialog.getResult(message));
    QCOMPARE(message, QStringLiteral("please choose config file!"));
}

void TstBurnerDialog::closeAndEscape()
{
    {
        // A dialog that never downloaded reports false with an empty message, and closing it sets
        // the cancel message.
        BurnerDialog dialog(chipRecord(100), nullptr);
        QString message = QStringLiteral("x");
        QVERIFY(!dialog.getResult(message));
        QCOMPARE(message, QString());
        QCOMPARE(findPushButton(dialog, QStringLiteral("Set"))->isEnabled(), true); // the link is up
        dialog.show();
        dialog.close();
        QVERIFY(!dialog.getResult(message));
        QCOMPARE(message, QStringLiteral("Cancel, Please set the burning configuration and try again"));
    }
    {
        // Esc rejects without a close event: the last download's result stays.
        BurnerDialog dialog(chipRecord(100), nullptr);
        // A successful download sets the result that Esc must leave in place.
        dialog.addRegDataRow(image(0x0001, {{0x00, 0x01}}));
        dialog.onClickedDownloadBtn();
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QString message = QStringLiteral("x");
        QVERIFY(dialog.getResult(message));
        QCOMPARE(message, QString());
    }
}

QTEST_MAIN(TstBurnerDialog)
#include "tst_burnerdialog.moc"
