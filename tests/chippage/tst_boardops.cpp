// The page's own board operations against the simulated board: the exact request frames and how
// the board's result codes come back to the caller.
#include "boardfixture.h"
#include "burnerdialog.h"
#include "chipwidget.h"
#include "modalanswerer.h"

#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Builds a minimal chip record from its id: a name derived from the id and flags 0x1F. Each page
// under test is built from this record alone.
S_ChipsTable chipRecord(int cid)
{
    S_ChipsTable chip;
    chip.cid = cid;
    chip.name = QStringLiteral("ZX%1").arg(cid);
    chip.flags = 0x1F;
    return chip;
}

// Wraps a CRC and an address-to-value map into a configuration marked valid.
S_RegData image(quint16 crc, const QMap<quint8, quint8>& regs)
{
    S_RegData data;
    data.valid = 1;
    data.crc = crc;
    data.regs = regs;
    return data;
}

// Records whether a burner dialog window became visible while it runs.
class DialogWatch : public QObject
{
public:
    // The 1 ms timer checks the top-level widgets whenever the event loop runs. A BurnerDialog
    // that is visible at one of those checks, even briefly inside a blocking call, sets seen, and
    // nothing resets it.
    DialogWatch()
    {
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [this]() {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows) {
                if (qobject_cast<BurnerDialog*>(window) && window->isVisible())
                    seen = true;
            }
        });
        timer.start();
    }
    bool seen = false;

private:
    QTimer timer;
};

} // namespace

// Lets QTest carry the byte list as a data column.
Q_DECLARE_METATYPE(QList<quint8>)

class TstBoardOps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void requestFrames_data();
    void requestFrames();
    void resultJudgement_data();
    void resultJudgement();
    void burnStopsAfterFailedFirstRequest();
    void refusedWithoutLink();
    void silentDownload();
    void silentDownloadFailureReportsBoardText();
    void customDownloadShowsDialog();

private:
    BoardFixture fixture;
};

void TstBoardOps::initTestCase()
{
    QVERIFY(fixture.start());
    QVERIFY(fixture.connectBoard());
}

void TstBoardOps::init()
{
    fixture.board->clearReplyCodes();
    if (!SerialManager::instance()->isConnected())
        QVERIFY(fixture.connectBoard());
}

void TstBoardOps::cleanupTestCase()
{
    fixture.stop();
}

void TstBoardOps::requestFrames_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("crc");
    QTest::addColumn<QList<quint8>>("regs"); // address, value pairs
    QTest::addColumn<QStringList>("frames");

    // Registers 0x00 = 0x12 and 0x05 = 0x00. They appear in the frames as items 1000:12 and
    // 1005:00, that is 0x1000 | address.
    const QList<quint8> two{0x00, 0x12, 0x05, 0x00};
    QTest::newRow("set") << "set" << 6 << 0x00A5 << two
                         << QStringList{"2|7:06 3:01 9:02 5:a5 1000:12 1005:00"};
    // Values are written in lowercase hex without fixed width, so a CRC of 0x00A5 shows as a5 and
    // 0x1A5C as 1a5c.
    QTest::newRow("set two-byte crc")
        << "set" << 6 << 0x1A5C << two << QStringList{"2|7:06 3:01 9:02 5:1a5c 1000:12 1005:00"};
    // An empty image still sends the chip, mode and CRC items, just with no register items.
    QTest::newRow("set empty image") << "set" << 6 << 0xFFFF << QList<quint8>{}
                                     << QStringList{"2|7:06 3:01 9:02 5:ffff"};
    // Chip id 300 = 0x012C needs two bytes, and register 0xFF becomes item 10ff.
    QTest::newRow("set chip above 255") << "set" << 300 << 0x0001 << QList<quint8>{0xFF, 0xFF}
                                        << QStringList{"2|7:012c 3:01 9:02 5:01 10ff:ff"};
    // Start sends 9:04 and 4:01, with no CRC and no registers.
    QTest::newRow("start") << "start" << 6 << 0x00A5 << two << QStringList{"2|7:06 3:01 9:04 4:01"};
    // Burn sends two requests: the full image with 9:08, then a closing 8:01. A forced burn closes
    // with 8:02 instead.
    QTest::newRow("burn") << "burn" << 6 << 0x00A5 << two
                          << QStringList{"2|7:06 3:01 9:08 5:a5 1000:12 1005:00", "2|8:01"};
    QTest::newRow("burn forced") << "burn forced" << 6 << 0x00A5 << two
                                 << QStringList{"2|7:06 3:01 9:08 5:a5 1000:12 1005:00", "2|8:02"};
}

void TstBoardOps::requestFrames()
{
    QFETCH(QString, operation);
    QFETCH(int, cid);
    QFETCH(int, crc);
    QFETCH(QList<quint8>, regs);
    QFETCH(QStringList, frames);

    QMap<quint8, quint8> map;
    // Pairs are read two at a time, so an odd trailing byte is dropped.
    for (int i = 0; i + 1 < regs.size(); i += 2)
        map.insert(regs.at(i), regs.at(i + 1));
    ChipWidget page(chipRecord(cid));
    const int before = fixture.board->frameCount();
    // Presetting the text shows that success leaves the caller's error text alone.
    QString error = QStringLiteral("untouched");
    bool ok = false;
    if (operation == QLatin1String("set"))
        ok = page.setChipConfig(image(quint16(crc), map), error);
    else if (operation == QLatin1String("start"))
        ok = page.startChip(image(quint16(crc), map), error);
    else
        ok = page.burnChip(image(quint16(crc), map), error, operation == QLatin1String("burn forced"));
    QVERIFY(ok);
    QCOMPARE(error, QStringLiteral("untouched"));
    // The board's frames since the count was taken must match the expected list, in order.
    QCOMPARE(framesSince(*fixture.board, before), frames);
}

void TstBoardOps::resultJudgement_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    // Codes 0 and 1 leave the caller's text as it was, while 4, 5 and 6 replace it with the
    // board's message.
    QTest::newRow("0 success") << 0 << true << "earlier";
    QTest::newRow("1 fails without text") << 1 << false << "earlier";
    QTest::newRow("4 not connected to the chip") << 4 << false << "Not connected to the chip!";
    QTest::newRow("5 already burned") << 5 << false << "Has been burned, do you want to continue?";
    QTest::newRow("6 mismatch") << 6 << false << "The chip does not match the configuration!";
}

void TstBoardOps::resultJudgement()
{
    QFETCH(int, code);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    ChipWidget page(chipRecord(6));
    const S_RegData data = image(0x00A5, {{0x00, 0x12}});
    // The board judges every item of the request; one bad item decides the request.
    fixture.board->setReplyCode(5, code);
    QString setError = QStringLiteral("earlier");
    QCOMPARE(page.setChipConfig(data, setError), ok);
    QCOMPARE(setError, error);

    fixture.board->clearReplyCodes();
    fixture.board->setReplyCode(4, code);
    QString startError = QStringLiteral("earlier");
    QCOMPARE(page.startChip(data, startError), ok);
    QCOMPARE(startError, error);

    // A failing second request of Burn fails the whole burn with its text.
    fixture.board->clearReplyCodes();
    fixture.board->setReplyCode(8, code);
    const int before = fixture.board->frameCount();
    QString burnError = QStringLiteral("earlier");
    QCOMPARE(page.burnChip(data, burnError, false), ok);
    QCOMPARE(burnError, error);
    // Both Burn requests go out, because only the closing one carries the failing item 8.
    QCOMPARE(fixture.board->frameCount() - before, 2);
}

void TstBoardOps::burnStopsAfterFailedFirstRequest()
{
    ChipWidget page(chipRecord(6));
    // Failing item 9 fails the first Burn request, so the closing request is never sent.
    fixture.board->setReplyCode(9, 5);
    const int before = fixture.board->frameCount();
    QString error;
    QVERIFY(!page.burnChip(image(0x00A5, {{0x00, 0x12}}), error, false));
    QCOMPARE(error, QStringLiteral("Has been burned, do you want to continue?"));
    const QStringList frames = framesSince(*fixture.board, before);
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first().contains(QLatin1String("9:08")));
}

void TstBoardOps::refusedWithoutLink()
{
    // The link stays down for the rest of this test. The next init reconnects because it checks
    // isConnected.
    SerialManager::instance()->disconnectPort();
    QTRY_VERIFY(!SerialManager::instance()->isConnected());
    ChipWidget page(chipRecord(6));
    const int before = fixture.board->frameCount();
    QString error = QStringLiteral("earlier");
    QVERIFY(!page.setChipConfig(image(0x00A5, {{0x00, 0x12}}), error));
    QVERIFY(!page.burnChip(image(0x00A5, {{0x00, 0x12}}), error, true));
    // Without a link both calls fail before sending anything, and the error text stays as it was.
    QCOMPARE(error, QStringLiteral("earlier"));
    QCOMPARE(fixture.board->frameCount(), before);
}

void TstBoardOps::silentDownload()
{
    ChipWidget page(chipRecord(6));
    DialogWatch watch;
    ModalAnswerer answerer;
    const int before = fixture.board->frameCount();
    QString error = QStringLiteral("earlier");
    // With false, the download runs without a visible dialog. Its request carries 3:02 and 9:10
    // and is closed by 8:03.
    QVERIFY(page.downloadConfig(image(0x1A5C, {{0x00, 0x12}, {0x05, 0xAB}}), error, false));
    // Unlike Set, a successful download clears the error text to empty.
    QCOMPARE(error, QString());
    QCOMPARE(framesSince(*fixture.board, before),
             (QStringList{"2|7:06 3:02 9:10 5:1a5c 1000:12 1005:ab", "2|8:03"}));
    QVERIFY(!watch.seen);
    QVERIFY(answerer.seen().isEmpty());
    // The dialog was released with its result.
    QVERIFY(page.findChildren<BurnerDialog*>().isEmpty());
}

void TstBoardOps::silentDownloadFailureReportsBoardText()
{
    ChipWidget page(chipRecord(6));
    ModalAnswerer answerer;
    // Failing item 9 fails the first request. The board's text then comes back both in error and
    // in a single Tips box with only OK.
    fixture.board->setReplyCode(9, 4);
    const int before = fixture.board->frameCount();
    QString error;
    QVERIFY(!page.downloadConfig(image(0x0001, {{0x00, 0x12}}), error, false));
    QCOMPARE(error, QStringLiteral("Not connected to the chip!"));
    QCOMPARE(framesSince(*fixture.board, before).size(), 1); // no closing request
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Not connected to the chip!"));
    QCOMPARE(answerer.seen().first().buttons, QStringList{"OK"});
    QVERIFY(page.findChildren<BurnerDialog*>().isEmpty());
}

void TstBoardOps::customDownloadShowsDialog()
{
    ChipWidget page(chipRecord(6));
    QString buttonText;
    bool configRow = false;
    QList<bool> buttonStates;
    QTimer poll;
    poll.setInterval(5);
    // The poll runs inside the dialog's own event loop while downloadConfig blocks. It acts once,
    // when the dialog is the visible active modal widget, then stops.
    connect(&poll, &QTimer::timeout, this, [&]() {
        auto* dialog = qobject_cast<BurnerDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        QPushButton* action = nullptr;
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        // The action button is the last button found whose text is not Load.
        for (QPushButton* button : buttons) {
            if (button->text() != QLatin1String("Load"))
                action = button;
        }
        buttonText = action ? action->text() : QString();
        const QList<QGroupBox*> boxes = dialog->findChildren<QGroupBox*>();
        for (QGroupBox* box : boxes)
            configRow = configRow || box->title() == QLatin1String("Config File");
        // The page's status reports drive the dialog's button while it is open.
        emit page.btnStatusChanged(0x01);
        buttonStates.append(action && action->isEnabled());
        emit page.btnStatusChanged(0x11);
        buttonStates.append(action && action->isEnabled());
        // Closing without pressing the action cancels the download, so no frame reaches the board.
        dialog->close();
    });
    poll.start();

    const int before = fixture.board->frameCount();
    QString error;
    QVERIFY(!page.downloadConfig(image(0x0001, {{0x00, 0x12}}), error, true));
    QCOMPARE(error, QStringLiteral("Cancel, Please set the burning configuration and try again"));
    QCOMPARE(buttonText, QStringLiteral("Download"));
    QVERIFY(configRow);
    QCOMPARE(buttonStates, (QList<bool>{false, true}));
    QCOMPARE(fixture.board->frameCount(), before);
    // The dialog is gone, and so is its connection to the page's status.
    QVERIFY(page.findChildren<BurnerDialog*>().isEmpty());
    // This emit must not reach the dialog that was released.
    emit page.btnStatusChanged(0x11);
}

QTEST_MAIN(TstBoardOps)
#include "tst_boardops.moc"
