// The register dialog on the shipped chip rows: what Test > Register shows for a transmitter page
// after Set, read back from a simulated board, with the CRC labels matching the page's File CRC.
#include "boardfixture.h"
#include "dbmanager.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "registerdialog.h"
#include "scriptedprompter.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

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

// The board's values of the given registers, in ascending address order, through the board's CRC.
quint16 boardCrc(const BoardSimulator& board, const QList<quint8>& addresses)
{
    QByteArray values;
    for (quint8 addr : addresses)
        values.append(char(board.registerValue(addr)));
    return simCrc16(values.constData(), values.size());
}

} // namespace

class TstShippedRegisterDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsBackWhatSetWrote_data();
    void readsBackWhatSetWrote();

private:
    BoardFixture fixture;
};

void TstShippedRegisterDialog::initTestCase()
{
    QVERIFY(fixture.start({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ410.sql"),
                           QStringLiteral("data/chips/WZ430.sql"), QStringLiteral("data/chips/WZ451.sql")}));
}

void TstShippedRegisterDialog::cleanupTestCase()
{
    fixture.stop();
}

void TstShippedRegisterDialog::readsBackWhatSetWrote_data()
{
    QTest::addColumn<int>("cid");
    QTest::newRow("WZ410") << 2;
    QTest::newRow("WZ430") << 3;
    QTest::newRow("WZ451") << 8;
}

void TstShippedRegisterDialog::readsBackWhatSetWrote()
{
    QFETCH(int, cid);
    QVector<S_ChipsTable> chips;
    {
        DbManager db;
        db.findChipsTable(chips, cid, QString());
    }
    QCOMPARE(chips.size(), 1);
    auto host = std::make_unique<PageHost>(chips.first());
    connect(SerialManager::instance(), &SerialManager::connectChanged, host.get(),
            qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    QVERIFY(fixture.connectBoard());
    QPushButton* set = findPushButton(*host, QStringLiteral("Set"));
    QVERIFY(set);
    QTRY_VERIFY(set->isEnabled());

    // The page's configuration goes to the board.
    const S_RegData data = host->assembleConfig();
    QCOMPARE(data.valid, quint8(1));
    QVERIFY(!data.regs.isEmpty());
    QVERIFY(data.noIdRegs.isEmpty());
    {
        ModalAnswerer answerer;
        set->click();
        QVERIFY(answerer.seen().isEmpty());
    }
    for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it)
        QCOMPARE(fixture.board->registerValue(it.key()), int(it.value()));

    // Test > Register: the chip and the configuration of that moment.
    ScriptedPrompter prompter;
    const int before = fixture.board->frameCount();
    auto dialog = std::make_unique<RegisterDialog>(host->chipInfo(), data);
    dialog->show();
    // Until the board answers, the grid shows the shipped defaults.
    const QList<quint8> shown = dialog->registers().keys();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(gridTexts(*dialog).size(), shown.size());

    // The initial read asks for every register of the list, and the grid shows the board's values.
    QTRY_COMPARE(fixture.board->frameCount(), before + 1);
    QTRY_VERIFY(dialog->isEnabled());
    const SimFrame read = fixture.board->frames().at(before);
    QCOMPARE(read.cmd, 1);
    QCOMPARE(read.items.size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(read.items.at(i).oid, 0x1000 | shown.at(i));
    for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it) {
        QVERIFY2(shown.contains(it.key()), qPrintable(QString::number(it.key())));
        QVERIFY(gridTexts(*dialog).contains(QString::asprintf("Reg%02X = 0x%02X", it.key(), it.value())));
    }
    // Board and page agree: the Reg CRC is the page's File CRC; no register is replaced for a NO ID CRC.
    QCOMPARE(dialog->regCrcLabel()->text(), QString::asprintf("Reg   CRC: 0x%04X", data.crc));
    QCOMPARE(boardCrc(*fixture.board, data.regs.keys()), data.crc);
    QVERIFY(!dialog->noIdCrcLabel());

    // A register changed on the board shows up in the next read, and the CRC no longer matches.
    const quint8 changed = data.regs.lastKey();
    fixture.board->setRegister(changed, quint8(~data.regs.value(changed)));
    dialog->onDoubleClickedItem(dialog->tableModel()->index(0, 0));
    QTRY_VERIFY(dialog->isEnabled());
    QVERIFY(gridTexts(*dialog).contains(
        QString::asprintf("Reg%02X = 0x%02X", changed, quint8(~data.regs.value(changed)))));
    const quint16 now = boardCrc(*fixture.board, data.regs.keys());
    QVERIFY(now != data.crc);
    QCOMPARE(dialog->regCrcLabel()->text(), QString::asprintf("Reg   CRC: 0x%04X", now));
    QVERIFY(prompter.boxAsks.isEmpty());
    dialog.reset();
}

QTEST_MAIN(TstShippedRegisterDialog)
#include "tst_shippedregisterdialog.moc"
