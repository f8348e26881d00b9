// The page host with a model page from the shipped rows (WZ410): the page's own register map goes
// out on Set, and its one-time-programmable confirmation wraps the base Burn.
#include "boardfixture.h"
#include "chipwidget.h"
#include "dbmanager.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "pagehost.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Builds the expected text of an image frame for comparison with framesSince. The CRC is padded to
// four hex digits above 0xFF and to two otherwise. Registers follow in ascending address order,
// each address offset by 0x1000. Example: operation 2 and CRC 0x3A give "9:02 5:3a", and register
// 0x05 = 0x00 adds " 1005:00".
QString setFrameText(int operation, const S_RegData& data)
{
    QString text = QStringLiteral("2|7:02 3:01 9:%1 5:%2")
                       .arg(operation, 2, 16, QLatin1Char('0'))
                       .arg(data.crc, data.crc > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
    for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it)
        text += QString::asprintf(" %x:%02x", 0x1000 + it.key(), it.value());
    return text;
}

} // namespace

class TstModelPageHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void setSendsTheModelImage();
    void burnAsksFirst_data();
    void burnAsksFirst();

private:
    std::unique_ptr<PageHost> connectedHost();
    BoardFixture fixture;
};

void TstModelPageHost::initTestCase()
{
    QVERIFY(fixture.start({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ410.sql")}));
}

void TstModelPageHost::cleanupTestCase()
{
    fixture.stop();
}

// Picks the first chip row with cid 2 from the loaded database, and returns null on any failed
// step so the caller's QVERIFY fails.
std::unique_ptr<PageHost> TstModelPageHost::connectedHost()
{
    QVector<S_ChipsTable> chips;
    {
        DbManager db;
        db.findChipsTable(chips, 2, QString());
    }
    if (chips.isEmpty())
        return nullptr;
    auto host = std::make_unique<PageHost>(chips.first());
    // Wired before connectBoard so that the link report reaches the host.
    connect(SerialManager::instance(), &SerialManager::connectChanged, host.get(),
            qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    if (!fixture.connectBoard())
        return nullptr;
    // Burn becoming enabled within 3000 ms shows that the link report arrived.
    if (!QTest::qWaitFor([&host]() { return findPushButton(*host, QStringLiteral("Burn"))->isEnabled(); },
                         3000))
        return nullptr;
    return host;
}

void TstModelPageHost::setSendsTheModelImage()
{
    auto host = connectedHost();
    QVERIFY(host);
    QCOMPARE(QString::fromLatin1(host->findChild<ChipWidget*>()->metaObject()->className()),
             QStringLiteral("WZ410"));
    // The expected frames are computed from this same assembly, before any button is pressed.
    const S_RegData data = host->assembleConfig();
    QCOMPARE(data.valid, quint8(1));
    QVERIFY(!data.regs.isEmpty());

    // Set must finish without any message box.
    ModalAnswerer answerer;
    QSignalSpy finished(host.get(), &PageHost::setBtnClickedFinished);
    const int before = fixture.board->frameCount();
    findPushButton(*host, QStringLiteral("Set"))->click();
    QCOMPARE(framesSince(*fixture.board, before), QStringList{setFrameText(2, data)});
    QCOMPARE(finished.count(), 1);
    // The second signal argument is the result of the operation.
    QVERIFY(finished.first().at(1).toBool());
    QVERIFY(answerer.seen().isEmpty());
}

void TstModelPageHost::burnAsksFirst_data()
{
    // firstCode is the reply code given before Burn, with 0 leaving the default replies; answers
    // are queued in order for the boxes that appear.
    QTest::addColumn<int>("firstCode");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("frameKinds"); // "data" for the burn image, else the frame text
    QTest::addColumn<QString>("lastBox");

    // Continue sends the image, then "2|8:01", and reports success. Cancel sends nothing at all.
    QTest::newRow("continue") << 0 << QStringList{"Continue"} << QStringList{"data", "2|8:01"}
                              << "Burning Successful";
    QTest::newRow("cancel") << 0 << QStringList{"Cancel"} << QStringList{} << "Cancel burning";
    // With code 5 the board refuses the image and a second question follows. Continuing resends
    // the image, and this row sets no expected final box.
    QTest::newRow("already burned, forced")
        << 5 << QStringList{"Continue", "Continue"} << QStringList{"data", "data"} << "";
    // Cancel at the second question is a failure, never "Burning Successful".
    QTest::newRow("already burned, cancelled")
        << 5 << QStringList{"Continue", "Cancel"} << QStringList{"data"} << "Cancel burning";
}

void TstModelPageHost::burnAsksFirst()
{
    QFETCH(int, firstCode);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, frameKinds);
    QFETCH(QString, lastBox);

    auto host = connectedHost();
    QVERIFY(host);
    const S_RegData data = host->assembleConfig();
    // Codes left by an earlier row must not affect this one.
    fixture.board->clearReplyCodes();
    if (firstCode)
        fixture.board->setReplyCode(9, firstCode);
    ModalAnswerer answerer;
    for (const QString& answer : answers)
        answerer.queue(answer);
    const int before = fixture.board->frameCount();
    findPushButton(*host, QStringLiteral("Burn"))->click();
    // Cleared right after the click so this row's code does not reach later rows.
    fixture.board->clearReplyCodes();

    // The one-time-programmable question always comes first, before any frame.
    QVERIFY(!answerer.seen().isEmpty());
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("One Time Programmable(OTP), Do you want to continue?"));
    QCOMPARE(answerer.seen().first().buttons, (QStringList{"Continue", "Cancel"}));
    const QStringList frames = framesSince(*fixture.board, before);
    // Frames are compared in order. Each "data" entry stands for the image sent with operation 8.
    QCOMPARE(frames.size(), frameKinds.size());
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames.at(i),
                 frameKinds.at(i) == QLatin1String("data") ? setFrameText(8, data) : frameKinds.at(i));
    // An empty lastBox skips this check.
    if (!lastBox.isEmpty())
        QCOMPARE(answerer.seen().last().text, lastBox);
    if (firstCode == 5) {
        // The second question carries the board's text; the forced burn was answered with 5 again.
        QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Has been burned, do you want to continue?"));
    }
}

QTEST_MAIN(TstModelPageHost)
#include "tst_modelpagehost.moc"
