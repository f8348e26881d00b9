// The register dialog against a simulated board on a pseudo-terminal: the frames it sends, what
// it makes of the answers, its CRC labels and a close while an exchange is still waiting.
#include "boardsimulator.h"
#include "busyscope.h"
#include "registerdialog.h"
#include "scriptedprompter.h"
#include "serialmanager.h"
#include "testappfolder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The register fixture for chip 90: each address at index i is stored with the database value 0x40
// + i. For example, 0x05 → 0x41 and 0x80 → 0x44.
const int kCid = 90;
const QVector<int> kRegisters{0x00, 0x05, 0x12, 0x20, 0x80, 0x81, 0x82};

QString fixtureSql()
{
    QString sql =
        QStringLiteral("INSERT INTO \"chipsTable\" VALUES (90, 1, 'ZX9000', 'Fixture', '433MHz', 'FSK', "
                       "'10kbps', 'QFN20', 31, '', 0, '', 1);\n");
    // Each row is index, address, value. The order of kRegisters fixes the indexes used by every
    // expected value below.
    for (int i = 0; i < kRegisters.size(); ++i)
        sql += QStringLiteral("INSERT INTO \"registerTable\" VALUES (90, %1, %2, %3, '');\n")
                   .arg(i)
                   .arg(kRegisters.at(i))
                   .arg(0x40 + i);
    // Chip 91: an address above 255 shares its low byte with another and turns on four-digit names.
    sql += QStringLiteral("INSERT INTO \"registerTable\" VALUES (91, 0, 5, 1, '');\n"
                          "INSERT INTO \"registerTable\" VALUES (91, 1, 18, 2, '');\n"
                          "INSERT INTO \"registerTable\" VALUES (91, 2, 274, 3, '');\n");
    return sql;
}

// The name appears in the window title, "ZAVIX (ZX9000)".
S_ChipsTable chip()
{
    S_ChipsTable c;
    c.cid = kCid;
    c.name = QStringLiteral("ZX9000");
    return c;
}

// The CRC of the board side, computed by the simulator's own routine.
quint16 crcOf(const QByteArray& values)
{
    return simCrc16(values.constData(), values.size());
}

// Collects cell texts row by row and skips empty cells, so its size counts only the registers
// shown.
QStringList gridTexts(const RegisterDialog& dialog)
{
    QStringList texts;
    QStandardItemModel* model = dialog.tableModel();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->item(r, c))
                texts << model->item(r, c)->text();
    return texts;
}

// Runs `action` when the target's deferred delete arrives: the target as it is when it is freed,
// after every call of its own has returned.
class BeforeFree : public QObject
{
public:
    // The filter is installed on the target, so the action sees the object just before it is
    // destroyed.
    BeforeFree(QObject* target, std::function<void()> action) : action(std::move(action))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete)
            action();
        // Returns false so the deferred delete still reaches the target and frees it.
        return false;
    }

private:
    std::function<void()> action;
};

} // namespace

class TstRegisterDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void initialReadShowsBoardValuesAndCrcs();
    void crcLabelsWithoutBoardValueShowError();
    void writeSendsRegisterThenCrc();
    void readFailureListsRegisters_data();
    void readFailureListsRegisters();
    void writeFailureNamesRegister();
    void addressAbove255UsesFourDigitNames();
    void bitEditor();
    void listRowsReadAndWrite();
    void listRefusesValuesThatAreNotOneByte_data();
    void listRefusesValuesThatAreNotOneByte();
    void closeDuringPendingReadFinishesAfterIt_data();
    void closeDuringPendingReadFinishesAfterIt();
    void failedReadStillLetsTheDialogClose();

private:
    std::unique_ptr<RegisterDialog> openDialog(const S_RegData& data = S_RegData());

    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<BoardSimulator> sim;
    std::unique_ptr<ScriptedPrompter> prompter;
    QString port;
    SerialManager* link = nullptr;
};

void TstRegisterDialog::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabase({fixtureSql()}));
    QDir().mkpath(folder->filePath("ports"));
    // The pid in the name keeps the port unique for each test process.
    port = folder->filePath(QStringLiteral("ports/zxreg-%1").arg(QCoreApplication::applicationPid()));
    // Set before the SerialManager singleton is first obtained below.
    qputenv("ZAVIX_SERIAL_PORTS", port.toLocal8Bit());
    link = SerialManager::instance();
}

void TstRegisterDialog::cleanupTestCase()
{
    // The singleton outlives every test and is shut down once, with a 5000 ms limit.
    QVERIFY(link->shutdown(5000));
}

void TstRegisterDialog::init()
{
    prompter = std::make_unique<ScriptedPrompter>();
    sim = std::make_unique<BoardSimulator>(port);
    QVERIFY(sim->isValid());
    // Board values are 0xA0 + i, unlike the database's 0x40 + i. A cell text therefore tells
    // whether it came from the board or the database: Reg05 shows 0xA1 from the board and 0x41
    // from the database.
    for (int i = 0; i < kRegisters.size(); ++i)
        sim->setRegister(kRegisters.at(i), quint8(0xA0 + i));
    QVERIFY(link->manualConnect(port));
    QVERIFY(link->isConnected(port));
    // The connection's handshake is frame 0, so the dialog's first read is frame index 1 and
    // frameCount becomes 2.
    QTRY_COMPARE(sim->frameCount(), 1); // the handshake
}

void TstRegisterDialog::cleanup()
{
    // The link is disconnected and awaited before the simulator behind the port is destroyed.
    if (link->isConnected()) {
        link->disconnectPort();
        QTRY_VERIFY(!link->isConnected());
    }
    sim.reset();
    prompter.reset();
}

std::unique_ptr<RegisterDialog> TstRegisterDialog::openDialog(const S_RegData& data)
{
    // Showing the dialog starts its first read of the board.
    auto dialog = std::make_unique<RegisterDialog>(chip(), data);
    dialog->show();
    return dialog;
}

void TstRegisterDialog::initialReadShowsBoardValuesAndCrcs()
{
    S_RegData data;
    data.regs = {{0x05, 0x11}, {0x12, 0x22}, {0x80, 0x33}};
    data.noIdRegs = {{0x12, 0x00}};
    auto dialog = openDialog(data);
    // The database values show until the board has answered.
    QVERIFY(gridTexts(*dialog).contains(QStringLiteral("Reg05 = 0x41")));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ZAVIX (ZX9000)"));

    // The first read is command 1 with one empty item per register, each with oid 0x1000 |
    // address. For 0x05 that is 0x1005.
    QTRY_COMPARE(sim->frameCount(), 2);
    const SimFrame read = sim->frames().at(1);
    QCOMPARE(read.cmd, 1);
    QCOMPARE(read.items.size(), kRegisters.size());
    for (int i = 0; i < kRegisters.size(); ++i) {
        QCOMPARE(read.items.at(i).oid, 0x1000 | kRegisters.at(i));
        QVERIFY(read.items.at(i).data.isEmpty());
    }
    QTRY_VERIFY(gridTexts(*dialog).contains(QStringLiteral("Reg05 = 0xA1")));
    // The dialog stays disabled while its first read runs.
    QTRY_VERIFY(dialog->isEnabled());
    QCOMPARE(gridTexts(*dialog).size(), kRegisters.size());
    // Cell (0, 0) becomes the editor's register.
    QCOMPARE(dialog->currentRegister(), 0x00);
    QCOMPARE(dialog->valueEdit()->text(), QStringLiteral("0xA0"));

    // CRCs over the board's values of the exported registers; the No ID CRC replaces 0x12.
    const QByteArray board("\xA1\xA2\xA4", 3);
    const QByteArray noId("\xA1\x00\xA4", 3);
    QCOMPARE(dialog->regCrcLabel()->text(), QString::asprintf("Reg   CRC: 0x%04X", crcOf(board)));
    QCOMPARE(dialog->noIdCrcLabel()->text(), QString::asprintf("No ID CRC: 0x%04X", crcOf(noId)));
    QVERIFY(prompter->boxAsks.isEmpty());
}

void TstRegisterDialog::crcLabelsWithoutBoardValueShowError()
{
    S_RegData data;
    data.regs = {{0x05, 0x11}, {0x33, 0x22}}; // 0x33 is not in the register table
    auto dialog = openDialog(data);
    QTRY_COMPARE(sim->frameCount(), 2);
    QTRY_VERIFY(dialog->isEnabled());
    // 0x33 has no board value, so the register CRC cannot be computed.
    QCOMPARE(dialog->regCrcLabel()->text(), QStringLiteral("Reg   CRC: error"));
    QVERIFY(!dialog->noIdCrcLabel()); // no replaced registers: no No ID CRC label

    // An empty configuration gives the CRC of nothing.
    auto empty = std::make_unique<RegisterDialog>(chip(), S_RegData());
    QCOMPARE(empty->regCrcLabel()->text(), QStringLiteral("Reg   CRC: 0xFFFF"));
}

void TstRegisterDialog::writeSendsRegisterThenCrc()
{
    auto dialog = openDialog();
    QTRY_COMPARE(sim->frameCount(), 2);
    QTRY_VERIFY(dialog->isEnabled());

    const QModelIndex cell = dialog->tableModel()->index(0, 0);
    // One column at the offscreen default width is not guaranteed: find the cell of 0x12.
    QModelIndex reg12;
    for (int r = 0; r < dialog->tableModel()->rowCount(); ++r)
        for (int c = 0; c < dialog->tableModel()->columnCount(); ++c)
            if (dialog->tableModel()->index(r, c).data().toString().startsWith(QLatin1String("Reg12")))
                reg12 = dialog->tableModel()->index(r, c);
    QVERIFY(cell.isValid() && reg12.isValid());
    // Setting the current index and calling onClickedItem together mimic a user's click on that
    // cell.
    dialog->tableView()->setCurrentIndex(reg12);
    dialog->onClickedItem(reg12);
    QCOMPARE(dialog->currentRegister(), 0x12);
    QCOMPARE(dialog->valueEdit()->text(), QStringLiteral("0xA2"));

    // Hex without a "0x" prefix is accepted.
    dialog->valueEdit()->setText(QStringLiteral("5A"));
    dialog->onClickedWriteBtn();
    // The write has been sent and answered by the time the call returns, so no QTRY is needed.
    QCOMPARE(sim->frameCount(), 3);
    const SimFrame write = sim->frames().at(2);
    QVERIFY(write.valid);
    QCOMPARE(write.cmd, 2);
    QCOMPARE(write.items.size(), 5);
    // The frame carries four fixed items: oid 7 with the chip id, oids 3 and 9 with the bytes 1
    // and 2, and the register item 0x1012 with the new value.
    const QVector<QPair<int, QByteArray>> expected{{7, QByteArray(1, char(kCid))},
                                                   {3, QByteArray(1, 1)},
                                                   {9, QByteArray(1, 2)},
                                                   {0x1012, QByteArray(1, char(0x5A))}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(write.items.at(i).oid, expected.at(i).first);
        QCOMPARE(write.items.at(i).data, expected.at(i).second);
    }
    // The CRC of the written value comes last, in as few bytes as hold it.
    QCOMPARE(write.items.at(4).oid, 5);
    QCOMPARE(write.items.at(4).value(), quint32(crcOf(QByteArray(1, char(0x5A)))));
    QCOMPARE(sim->registerValue(0x12), 0x5A);
    QVERIFY(gridTexts(*dialog).contains(QStringLiteral("Reg12 = 0x5A")));
    // The selection survives the redraw.
    QCOMPARE(dialog->tableView()->currentIndex().row(), reg12.row());
    QCOMPARE(dialog->tableView()->currentIndex().column(), reg12.column());
}

void TstRegisterDialog::readFailureListsRegisters_data()
{
    QTest::addColumn<QVector<int>>("failing");
    QTest::addColumn<QString>("text");
    // Each failed name is followed by ", ", and a line break follows every fifth name. With seven
    // names, the break comes after Reg80.
    QTest::newRow("one") << QVector<int>{0x80} << QStringLiteral("Reg query value is failed: \nReg80, ");
    QTest::newRow("seven, break after the fifth")
        << kRegisters
        << QStringLiteral("Reg query value is failed: \nReg00, Reg05, Reg12, Reg20, Reg80, \nReg81, Reg82, ");
}

void TstRegisterDialog::readFailureListsRegisters()
{
    QFETCH(QVector<int>, failing);
    QFETCH(QString, text);
    for (int a : failing)
        sim->setReplyCode(0x1000 | a, 3);
    auto dialog = openDialog();
    QTRY_COMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).kind, QStringLiteral("information"));
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips:"));
    QCOMPARE(prompter->boxAsks.at(0).text, text);
    QTRY_VERIFY(dialog->isEnabled());
    // A failed read copies nothing into the grid.
    QVERIFY(gridTexts(*dialog).contains(QStringLiteral("Reg80 = 0x44")));
}

void TstRegisterDialog::writeFailureNamesRegister()
{
    auto dialog = openDialog();
    QTRY_COMPARE(sim->frameCount(), 2);
    QTRY_VERIFY(dialog->isEnabled());
    sim->setReplyCode(0x1080, 2);
    QMap<quint8, quint8> regs{{0x80, 0x01}};
    // writeRegisters reports the failure and names the refused register in one box.
    QVERIFY(!dialog->writeRegisters(regs));
    QCOMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips:"));
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Reg set value is failed: \nReg80, "));
}

void TstRegisterDialog::addressAbove255UsesFourDigitNames()
{
    S_ChipsTable other = chip();
    // Chip 91's addresses are 5, 18 (0x12) and 274 (0x112). Because one address is above 255, all
    // names use four digits.
    other.cid = 91;
    sim->setReplyCode(0x1012, 4);
    auto dialog = std::make_unique<RegisterDialog>(other, S_RegData());
    dialog->show();
    // 0x112 and 0x12 share one entry; the later row wins until the board answers.
    QCOMPARE(gridTexts(*dialog), (QStringList{"Reg0005 = 0x01", "Reg0012 = 0x03"}));
    QTRY_COMPARE(prompter->boxAsks.size(), 1);
    QCOMPARE(prompter->boxAsks.at(0).text, QStringLiteral("Reg query value is failed: \nReg0012, "));
    // The read asks only for the low bytes, 0x1005 and 0x1012. Refusing 0x1012 names it "Reg0012".
    const SimFrame read = sim->frames().at(1);
    QCOMPARE(read.items.size(), 2);
    QCOMPARE(read.items.at(0).oid, 0x1005);
    QCOMPARE(read.items.at(1).oid, 0x1012);
}

void TstRegisterDialog::bitEditor()
{
    auto dialog = openDialog();
    QTRY_VERIFY(dialog->isEnabled());
    QTRY_COMPARE(sim->frameCount(), 2);
    for (int bit = 0; bit < 8; ++bit)
        dialog->bitBox(bit)->setChecked(false);
    dialog->bitBox(7)->click();
    dialog->bitBox(0)->click();
    QCOMPARE(dialog->valueEdit()->text(), QStringLiteral("0x81"));

    // Typing a value updates the boxes: 0x0F sets bits 0 to 3 and clears bits 4 to 7.
    dialog->valueEdit()->setText(QStringLiteral("0x0F"));
    for (int bit = 0; bit < 8; ++bit)
        QCOMPARE(dialog->bitBox(bit)->isChecked(), bit < 4);
}

void TstRegisterDialog::listRowsReadAndWrite()
{
    auto dialog = openDialog();
    QTRY_COMPARE(sim->frameCount(), 2);
    QTRY_VERIFY(dialog->isEnabled());
    // The list box is shown only while the list has at least one row.
    QVERIFY(!dialog->registerListBox()->isVisible());

    const QModelIndex first = dialog->tableModel()->index(0, 0); // Reg00
    dialog->addListItem(first);
    dialog->addListItem(first); // the same register twice: one row
    QCOMPARE(dialog->listEdits().keys(), QList<int>{0x00});
    QVERIFY(dialog->registerListBox()->isVisible());

    dialog->listEdits().value(0x00)->setText(QStringLiteral("0x3C"));
    // Writing one list row updates both the board and the grid cell.
    dialog->writeListRegister(0x00);
    QCOMPARE(sim->registerValue(0x00), 0x3C);
    QVERIFY(gridTexts(*dialog).contains(QStringLiteral("Reg00 = 0x3C")));

    sim->setRegister(0x00, 0x77);
    // Reading the list fetches the board's current value into the edit and into the grid.
    dialog->onClickedReadsBtn();
    QCOMPARE(dialog->listEdits().value(0x00)->text(), QStringLiteral("0x77"));
    QVERIFY(gridTexts(*dialog).contains(QStringLiteral("Reg00 = 0x77")));

    dialog->removeListRegister(0x00);
    QVERIFY(dialog->listEdits().isEmpty());
    QVERIFY(!dialog->registerListBox()->isVisible());
    QVERIFY(prompter->boxAsks.isEmpty());
}

void TstRegisterDialog::listRefusesValuesThatAreNotOneByte_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sent");
    // Only one hex byte is accepted, with or without "0x". "1FF" is refused because it exceeds
    // 0xFF, and "0x" alone is refused because it has no digits.
    QTest::newRow("letters") << "zz" << false;
    QTest::newRow("above a byte") << "1FF" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("bare prefix") << "0x" << false;
    QTest::newRow("hex byte with prefix") << "0x7f" << true;
    QTest::newRow("hex byte") << "FF" << true;
}

void TstRegisterDialog::listRefusesValuesThatAreNotOneByte()
{
    QFETCH(QString, value);
    QFETCH(bool, sent);
    auto dialog = openDialog();
    QTRY_COMPARE(sim->frameCount(), 2);
    QTRY_VERIFY(dialog->isEnabled());
    dialog->addListItem(dialog->tableModel()->index(0, 0));
    dialog->listEdits().value(0x00)->setText(value);

    // Pass 0 writes the single row and pass 1 uses the write-all button. A refused value adds one
    // box per pass and sends nothing; an accepted value sends one frame per pass and raises no
    // box.
    for (int row = 0; row < 2; ++row) {
        const int before = sim->frameCount();
        if (row == 0)
            dialog->writeListRegister(0x00);
        else
            dialog->onClickedSetsBtn();
        QCOMPARE(sim->frameCount(), before + (sent ? 1 : 0));
        QCOMPARE(prompter->boxAsks.size(), sent ? 0 : row + 1);
    }
    if (!sent) {
        QCOMPARE(prompter->boxAsks.at(0).title, QStringLiteral("Tips:"));
        QVERIFY(prompter->boxAsks.at(0).text.contains(QLatin1String("Reg00")));
        QCOMPARE(sim->registerValue(0x00), 0xA0);
    } else {
        // The expected board value is the text parsed as hex: "0x7f" → 0x7F and "FF" → 0xFF.
        QCOMPARE(sim->registerValue(0x00),
                 int(value.mid(value.startsWith("0x") ? 2 : 0).toUInt(nullptr, 16)));
    }
}

void TstRegisterDialog::closeDuringPendingReadFinishesAfterIt_data()
{
    QTest::addColumn<bool>("firstRead");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // close() is what the close button and the page host going away both call. The dialog is
    // disabled during its first read, so Escape only reaches it during a later one.
    QTest::newRow("close button during the first read, then the page host goes") << true << "close"
                                                                                 << "close";
    QTest::newRow("Escape during a read, then the page host goes") << false << "escape"
                                                                   << "close";
    QTest::newRow("close button during a read, then Escape") << false << "close"
                                                             << "escape";
}

// Two closes while a read waits for a slow board: the dialog hides at the first, the second
// changes nothing, and the dialog finishes once, rejected, after the read has returned; freed on
// `finished` as the main window frees it, it goes exactly once.
void TstRegisterDialog::closeDuringPendingReadFinishesAfterIt()
{
    QFETCH(bool, firstRead);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The QPointer shows when the dialog has been freed. raw stays usable for the spies and
    // lambdas, which run before that.
    QPointer<RegisterDialog> dialog = new RegisterDialog(chip(), S_RegData());
    RegisterDialog* raw = dialog.data();
    QSignalSpy finished(raw, &QDialog::finished);
    QSignalSpy destroyed(raw, &QObject::destroyed);
    int answersAtFinished = -1;
    bool busyAtFinished = true;
    // Like the main window, the dialog is freed on finished. deleteWhenIdle is given the dialog
    // while the test records whether a read was still busy at that moment.
    connect(raw, &QDialog::finished, raw, [&, raw] {
        answersAtFinished = sim->answerCount();
        busyAtFinished = BusyScope::isBusy(raw);
        BusyScope::deleteWhenIdle(raw);
    });
    QStringList gridWhenFreed;
    BeforeFree beforeFree(raw, [&, raw] { gridWhenFreed = gridTexts(*raw); });
    // For the first read, the delay must be set before show. Otherwise the initial read finishes
    // first, and 0x00 is changed to 0x5C so that an applied late answer would be visible in the
    // grid.
    if (firstRead)
        sim->setAnswerDelay(1500);
    raw->show();
    if (!firstRead) {
        QTRY_COMPARE(sim->frameCount(), 2);
        QTRY_VERIFY(raw->isEnabled());
        sim->setAnswerDelay(1500);
        sim->setRegister(0x00, 0x5C);
    }
    // Frame 1 is the initial read. The test's own readRegisters is frame 2, counted as 3 frames.
    const int framesAtRead = firstRead ? 2 : 3;
    const int answersBefore = sim->answerCount();
    const auto closeOnce = [&](const QString& how) {
        if (how == QLatin1String("escape"))
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            dialog->close();
    };

    // The read waits in a local event loop: the closes have to come from inside it.
    bool busyAtClose = false;
    bool hiddenAtClose = false;
    int answersAtClose = -1;
    bool closingMeanwhile = false;
    bool aliveMeanwhile = false;
    int finishedMeanwhile = -1;
    QTimer poll;
    // The poll runs inside the read's local event loop once the read's frame has been sent. It
    // closes twice, then flushes deferred deletes to show that the dialog is neither freed nor
    // finished while the read waits.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (sim->frameCount() < framesAtRead)
            return;
        poll.stop();
        busyAtClose = BusyScope::isBusy(raw);
        closeOnce(first);
        hiddenAtClose = dialog->isHidden();
        answersAtClose = sim->answerCount();
        closeOnce(second);
        hiddenAtClose = hiddenAtClose && dialog->isHidden();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveMeanwhile = !dialog.isNull();
        closingMeanwhile = dialog && BusyScope::isClosing(dialog);
        finishedMeanwhile = finished.count();
    });
    poll.start(5);
    if (!firstRead) {
        QMap<quint8, quint8> regs{{0x00, 0}};
        // The read waited on here returns false.
        QVERIFY(!raw->readRegisters(regs));
        QVERIFY(dialog); // freed from the event loop, not under the read
    }

    // The 8000 ms limit leaves room for the 1500 ms answer delay.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 8000);
    QVERIFY(busyAtClose); // the read holds its scope
    QVERIFY(hiddenAtClose);
    QCOMPARE(answersAtClose, answersBefore); // hidden before the board answered
    QVERIFY(aliveMeanwhile);
    QVERIFY(closingMeanwhile);
    QCOMPARE(finishedMeanwhile, 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    // finished comes only after the board's one answer, and by then no read holds the dialog busy.
    QCOMPARE(answersAtFinished, answersBefore + 1);
    QVERIFY(!busyAtFinished);
    // The board's answer arrived, but the closing dialog left its grid alone.
    QVERIFY(
        gridWhenFreed.contains(firstRead ? QStringLiteral("Reg00 = 0x40") : QStringLiteral("Reg00 = 0xA0")));
    QCOMPARE(destroyed.count(), 1);
    // No frame follows the read that was in progress.
    QCOMPARE(sim->frameCount(), framesAtRead);
}

void TstRegisterDialog::failedReadStillLetsTheDialogClose()
{
    // With the link down, the initial read is refused at once, so the dialog never becomes busy.
    link->disconnectPort();
    QTRY_VERIFY(!link->isConnected());
    auto dialog = openDialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QTest::qWait(300); // the initial read is refused at once: the link is down
    QVERIFY(dialog->isEnabled());
    // Register 0x00 keeps its database value, 0x40, in the editor.
    QCOMPARE(dialog->valueEdit()->text(), QStringLiteral("0x40"));
    QVERIFY(!BusyScope::isBusy(dialog.get()));
    QVERIFY(prompter->boxAsks.isEmpty()); // the link failure is logged, not shown

    // close succeeds and emits finished exactly once.
    QVERIFY(dialog->close());
    QCOMPARE(finished.count(), 1);
    QVERIFY(dialog->isHidden());
}

QTEST_MAIN(TstRegisterDialog)
#include "tst_registerdialog.moc"
