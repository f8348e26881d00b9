#include "chipwidget.h"
#include "edititem.h"
#include "fixturechippage.h"
#include "testappfolder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// CRC-16/MCRF4XX written out bit by bit, independent of the product's table-free helper.
quint16 referenceCrc(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc;
}

QString line(const QString& name, const QString& valueAndUnit)
{
    QString text = QStringLiteral(" * ") + name;
    text += QString(59 - text.size(), QLatin1Char(' '));
    return text + QStringLiteral("= ") + valueAndUnit + QLatin1Char('\n');
}

} // namespace

class TestChipWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsItemsFromTheDatabase();
    void buildingReportsNothing();
    void replaysSelectorsAndLinkSources();
    void disabledSourceIsNotReplayed();
    void selectorShowsTabsAndAppliesLinks();
    void dataRateLinks_data();
    void dataRateLinks();
    void linksAreRestoredOnlyByIndexRows();
    void lineEditChangeRequestsNoTabsNorLinks();
    void linkCycleTerminates();
    void registerImageAndExportLines();
    void plainPageHoldsOnlyTheDefaultPreset();
    void defaultPresetSelection_data();
    void defaultPresetSelection();
    void presetsFilterByGroupAndKey();
    void registerHelpers();
    void exportLineLayout_data();
    void exportLineLayout();
    void rangeUpdateRelabelsSilently();

private:
    std::unique_ptr<TestAppFolder> folder;
    std::unique_ptr<QWidget> holder;
    FixtureChipPage* page = nullptr;
    void buildFixturePage();
};

void TestChipWidget::initTestCase()
{
    // One application folder for the whole run: the settings singleton reads it once, with the
    // Eid labels switched on.
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->writeAdmin(QStringLiteral("admin"), QStringLiteral("123456")));
    QVERIFY(folder->writeConfig(configXml(QString(), QStringLiteral("<eid>true</eid>"),
                                          QStringLiteral("<user>admin</user><pwd>123456</pwd>"))));
}

void TestChipWidget::init()
{
    QVERIFY(folder->buildDatabaseFromFiles(
        {QStringLiteral("data/base.sql"), QStringLiteral("tests/support/fixtures/chippage.sql")}));
}

void TestChipWidget::cleanup()
{
    holder.reset();
    page = nullptr;
}

void TestChipWidget::buildFixturePage()
{
    holder = std::make_unique<QWidget>();
    page = new FixtureChipPage(pagetest::fixtureChip());
    QCOMPARE(page->chipInfo().cid, 90);
    pagetest::buildPage(page, holder.get());
}

void TestChipWidget::buildsItemsFromTheDatabase()
{
    buildFixturePage();
    const QList<int> eids = page->editItems().keys();
    QCOMPARE(eids, (QList<int>{0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0201, 0x0202, 0x0301,
                               0x0401}));

    EditItem* rf = page->getEditItem(0x0101);
    QCOMPARE(rf->name(), QStringLiteral("RF Frequency(300~928)(0x0101)"));
    QCOMPARE(rf->unit(), QStringLiteral("MHz"));
    QCOMPARE(rf->text(), QStringLiteral("433.92"));
    QVERIFY(rf->isValid());

    EditItem* power = page->getEditItem(0x0102);
    QVERIFY(power->lineEdit()->isHidden());
    QCOMPARE(power->count(), 4);
    QCOMPARE(power->currentIndex(), 2);
    QCOMPARE(power->name(), QStringLiteral("Power(0x0102)"));

    EditItem* sync = page->getEditItem(0x0103);
    QCOMPARE(sync->base(), 16);
    QCOMPARE(sync->currentIndex(), 0xD391);
    auto* validator = qobject_cast<const QRegularExpressionValidator*>(sync->lineEdit()->validator());
    QVERIFY(validator);
    QCOMPARE(validator->regularExpression().pattern(), QStringLiteral("^(0x)?[0-9A-Fa-f]{0,4}$"));
    QCOMPARE(validator->parent(), page);

    // A format without a range leaves the item in base 10.
    QCOMPARE(page->getEditItem(0x0104)->base(), 10);

    EditItem* deviation = page->getEditItem(0x0105);
    QVERIFY(!ChipWidget::isItemEnabled(deviation));
    QCOMPARE(deviation->text(), QStringLiteral("20"));

    QCOMPARE(page->groupLayout(1)->itemAtPosition(1, 1)->widget(), page->getEditItem(0x0104));
    QCOMPARE(page->groupLayout(2)->itemAtPosition(1, 0)->widget(), page->getEditItem(0x0202));
    QCOMPARE(page->groupLayout(3)->originCorner(), Qt::TopLeftCorner);
    QCOMPARE(page->groupLayout(99), nullptr);
    QCOMPARE(page->itemsRow(0x0301).gid, 3);
    QCOMPARE(page->itemsRow(0x7777).eid, 0);
    QCOMPARE(page->getEditItem(0x7777), nullptr);

    std::unique_ptr<QGroupBox> diagram(page->createDiagramBox(1));
    QCOMPARE(diagram->styleSheet(), QStringLiteral("QGroupBox{border:none}"));
}

void TestChipWidget::buildingReportsNothing()
{
    holder = std::make_unique<QWidget>();
    page = new FixtureChipPage(pagetest::fixtureChip(), holder.get());
    QSignalSpy changed(page, &ChipWidget::editChanged);
    std::unique_ptr<QGroupBox> a(page->createGroupBox(1));
    std::unique_ptr<QGroupBox> b(page->createDiagramSideBox(2));
    std::unique_ptr<QGroupBox> c(page->createTabGroupBox(3));
    QCOMPARE(changed.count(), 0);
    QVERIFY(page->hookCalls.isEmpty());
    // The hook sees the first real change.
    page->getEditItem(0x0101)->setText(QStringLiteral("868"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(page->hookCalls.size(), 1);
    QCOMPARE(page->hookCalls.at(0).eid, 0x0101);
    QCOMPARE(page->hookCalls.at(0).index, -1);
}

void TestChipWidget::replaysSelectorsAndLinkSources()
{
    holder = std::make_unique<QWidget>();
    page = new FixtureChipPage(pagetest::fixtureChip());
    auto* layout = new QVBoxLayout(holder.get());
    layout->addWidget(page);
    layout->addWidget(page->createGroupBox(1));
    layout->addWidget(page->createDiagramSideBox(2));
    layout->addWidget(page->createTabGroupBox(3));
    QSignalSpy packets(page, &ChipWidget::packetIndexChanged);
    page->emitPacketIndexes();
    QCOMPARE(packets.count(), 1);
    QCOMPARE(packets.at(0).at(0).toInt(), 0x0201);
    QCOMPARE(packets.at(0).at(1).toInt(), 0);

    page->hookCalls.clear();
    packets.clear();
    page->refreshItemLinks({1, 2, 3});
    QVector<int> replayed;
    for (const auto& call : qAsConst(page->hookCalls)) {
        if (call.eid == 0x0201 || call.eid == 0x0202)
            replayed.append(call.eid);
    }
    QCOMPARE(replayed, (QVector<int>{0x0201, 0x0202}));
    // The selector's replay requests its tabs again.
    QCOMPARE(packets.count(), 1);
    // Its links ran: the Address item got the format of index 0.
    auto* validator =
        qobject_cast<const QRegularExpressionValidator*>(page->getEditItem(0x0104)->lineEdit()->validator());
    QVERIFY(validator);
    QCOMPARE(validator->regularExpression().pattern(), QStringLiteral("^[0-9]{0,3}$"));
}

void TestChipWidget::disabledSourceIsNotReplayed()
{
    buildFixturePage();
    page->getEditItem(0x0202)->setEnabled(false);
    page->hookCalls.clear();
    page->refreshItemLinks({1, 2, 3});
    bool dataRate = false;
    bool packet = false;
    for (const auto& call : qAsConst(page->hookCalls)) {
        dataRate |= call.eid == 0x0202;
        packet |= call.eid == 0x0201;
    }
    QVERIFY(!dataRate);
    QVERIFY(packet);
    // A group that is not on the page is not replayed either.
    page->hookCalls.clear();
    page->getEditItem(0x0202)->setEnabled(true);
    page->refreshItemLinks({1, 3});
    QVERIFY(page->hookCalls.isEmpty());
}

void TestChipWidget::selectorShowsTabsAndAppliesLinks()
{
    buildFixturePage();
    QSignalSpy packets(page, &ChipWidget::packetIndexChanged);
    EditItem* packet = page->getEditItem(0x0201);
    EditItem* address = page->getEditItem(0x0104);
    EditItem* sync = page->getEditItem(0x0103);

    packet->setCurrentIndex(1);
    QCOMPARE(packets.count(), 1);
    QCOMPARE(packets.at(0).at(0).toInt(), 0x0201);
    QCOMPARE(packets.at(0).at(1).toInt(), 1);
    QVERIFY(address->lineEdit()->isHidden());
    QCOMPARE(address->count(), 2);
    QCOMPARE(address->text(), QStringLiteral("Unicast"));
    // Range link on a base-16 item: both bounds in base 16, the value above them stays, invalid.
    QCOMPARE(sync->name(), QStringLiteral("Sync Word(0~255)(0x0103)"));
    QCOMPARE(sync->base(), 16);
    QCOMPARE(sync->text(), QStringLiteral("D391"));
    QVERIFY(!sync->isValid());
    QCOMPARE(page->itemsRow(0x0103).max, QStringLiteral("FFFF"));
    sync->setText(QStringLiteral("FF"));
    QVERIFY(sync->isValid());

    packet->setCurrentIndex(0);
    QCOMPARE(packets.count(), 2);
    QCOMPARE(packets.at(1).at(1).toInt(), 0);
    QVERIFY(!address->lineEdit()->isHidden());
    QCOMPARE(address->count(), 0);
    QCOMPARE(address->text(), QStringLiteral("12"));
    QCOMPARE(address->base(), 10);
    // Nothing undoes the range link of the other option.
    QCOMPARE(sync->name(), QStringLiteral("Sync Word(0~255)(0x0103)"));
}

void TestChipWidget::dataRateLinks_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::newRow("9.6 retunes") << 0 << 2 << true << "Wide Deviation(5~50)(0x0105)"
                                 << "25"
                                 << "kHz";
    QTest::newRow("2.4 after 9.6 keeps all but the unit") << 2 << 1 << true << "Wide Deviation(5~50)(0x0105)"
                                                          << "25"
                                                          << "Hz";
    QTest::newRow("2.4 after 1.2 keeps it disabled") << 0 << 1 << false << "Deviation(1~300)(0x0105)"
                                                     << "20"
                                                     << "Hz";
    QTest::newRow("1.2 after 9.6 restores") << 2 << 0 << false << "Deviation(1~300)(0x0105)"
                                            << "20"
                                            << "kHz";
}

void TestChipWidget::dataRateLinks()
{
    QFETCH(int, from);
    QFETCH(int, index);
    QFETCH(bool, enabled);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, unit);
    buildFixturePage();
    EditItem* rate = page->getEditItem(0x0202);
    EditItem* deviation = page->getEditItem(0x0105);
    rate->setCurrentIndex(from);
    rate->setCurrentIndex(index);
    QCOMPARE(ChipWidget::isItemEnabled(deviation), enabled);
    QCOMPARE(deviation->name(), name);
    QCOMPARE(deviation->unit(), unit);
    QCOMPARE(deviation->text(), text);
    QVERIFY(deviation->isValid());
}

void TestChipWidget::linksAreRestoredOnlyByIndexRows()
{
    buildFixturePage();
    EditItem* rate = page->getEditItem(0x0202);
    EditItem* deviation = page->getEditItem(0x0105);
    rate->setCurrentIndex(2);
    QVERIFY(ChipWidget::isItemEnabled(deviation));
    deviation->setText(QStringLiteral("49"));
    QVERIFY(deviation->isValid());
    deviation->setText(QStringLiteral("60"));
    QVERIFY(!deviation->isValid());
    // "keep" leaves the enable state and only swaps the unit.
    rate->setCurrentIndex(1);
    QVERIFY(ChipWidget::isItemEnabled(deviation));
    QCOMPARE(deviation->unit(), QStringLiteral("Hz"));
    QCOMPARE(deviation->text(), QStringLiteral("60"));
    rate->setCurrentIndex(0);
    QVERIFY(!ChipWidget::isItemEnabled(deviation));
    QCOMPARE(deviation->name(), QStringLiteral("Deviation(1~300)(0x0105)"));
    QCOMPARE(deviation->text(), QStringLiteral("20"));
    QCOMPARE(deviation->unit(), QStringLiteral("kHz"));
    deviation->setEnabled(true);
    deviation->setText(QStringLiteral("250"));
    QVERIFY(deviation->isValid());
}

void TestChipWidget::lineEditChangeRequestsNoTabsNorLinks()
{
    // A line-edit source with link rows for its "index": user edits must never fire them.
    QVERIFY(folder->runSql(QStringLiteral(
        "INSERT INTO tabLinkTable VALUES (90, 0, 257, 0, 4, '');"
        "INSERT INTO itemsLinkTable VALUES (90, 0, 257, 0, 263, 0, 2, '', '', '', 'on', '', '');")));
    buildFixturePage();
    QSignalSpy packets(page, &ChipWidget::packetIndexChanged);
    QSignalSpy changed(page, &ChipWidget::editChanged);
    page->hookCalls.clear();
    page->getEditItem(0x0107)->setText(QStringLiteral("off"));
    page->hookCalls.clear();
    changed.clear();
    page->getEditItem(0x0101)->setText(QStringLiteral("0"));
    QCOMPARE(packets.count(), 0);
    QCOMPARE(page->getEditItem(0x0107)->text(), QStringLiteral("off"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(page->hookCalls.size(), 1);
    QCOMPARE(page->hookCalls.at(0).index, -1);
    QCOMPARE(page->hookCalls.at(0).text, QStringLiteral("0"));
}

void TestChipWidget::linkCycleTerminates()
{
    buildFixturePage();
    // Link rows are read at every change, so rows added after the build take effect at once.
    QVERIFY(folder->runSql(QStringLiteral(
        "INSERT INTO itemsLinkTable VALUES (90, 0, 262, 1, 263, 0, 2, '', '', '', 'on', '', '');"
        "INSERT INTO itemsLinkTable VALUES (90, 0, 263, 1, 262, 0, 2, '', '', '', 'off', '', '');"
        "INSERT INTO itemsLinkTable VALUES (90, 0, 262, 0, 263, 0, 2, '', '', '', 'off', '', '');"
        "INSERT INTO itemsLinkTable VALUES (90, 0, 263, 0, 262, 0, 2, '', '', '', 'on', '', '');")));
    EditItem* a = page->getEditItem(0x0106);
    EditItem* b = page->getEditItem(0x0107);
    QCOMPARE(a->text(), QStringLiteral("off"));
    QCOMPARE(b->text(), QStringLiteral("off"));
    page->hookCalls.clear();
    a->setCurrentIndex(1);
    // A on -> B on -> A off; the nested change of A is not followed through its links again.
    QCOMPARE(a->text(), QStringLiteral("off"));
    QCOMPARE(b->text(), QStringLiteral("on"));
    QCOMPARE(page->hookCalls.size(), 3);
    QCOMPARE(page->hookCalls.at(0).eid, 0x0106);
    QCOMPARE(page->hookCalls.at(0).index, 0);
    QCOMPARE(page->hookCalls.at(1).eid, 0x0107);
    QCOMPARE(page->hookCalls.at(1).index, 1);
    QCOMPARE(page->hookCalls.at(2).eid, 0x0106);
    QCOMPARE(page->hookCalls.at(2).index, 1);
    // The guard is released afterwards: B's next change runs its links (B off -> A on -> B on).
    b->setCurrentIndex(0);
    QCOMPARE(a->text(), QStringLiteral("on"));
    QCOMPARE(b->text(), QStringLiteral("on"));
}

void TestChipWidget::registerImageAndExportLines()
{
    buildFixturePage();
    const S_RegData data = pagetest::assemble(page, {1, 2, 3});
    const QMap<quint8, quint8> expected{{0x00, 0x12}, {0x01, 0x06}, {0x02, 0x9F}, {0x03, 0x00}, {0x05, 0xCD},
                                        {0x08, 0xD3}, {0x09, 0x91}, {0x10, 0x44}, {0x20, 0x3F}};
    QCOMPARE(data.regs, expected);
    QCOMPARE(data.valid, quint8(1));

    const QByteArray values("\x12\x06\x9F\x00\xCD\xD3\x91\x44\x3F", 9);
    const quint16 fileCrc = referenceCrc(values);
    QCOMPARE(referenceCrc("123456789"), quint16(0x6F91));
    QCOMPARE(data.crc, fileCrc);
    QByteArray noId = values;
    noId[5] = 0;
    noId[6] = 0;
    const QString expectedComment =
        line(QStringLiteral("Chip"), QStringLiteral("ZX9000")) +
        line(QStringLiteral("RF Frequency"), QStringLiteral("433.92MHz")) +
        line(QStringLiteral("Power"), QStringLiteral("10dBm")) +
        line(QStringLiteral("Sync Word (hex)"), QStringLiteral("D391")) +
        line(QStringLiteral("NO ID CRC"), QString::asprintf("0x%04X", referenceCrc(noId))) +
        line(QStringLiteral("File CRC"), QString::asprintf("0x%04X", fileCrc));
    QCOMPARE(data.comment, expectedComment);

    // A disabled item converts nothing; enabling it adds its field on top of what is there.
    EditItem* deviation = page->getEditItem(0x0105);
    deviation->setEnabled(true);
    deviation->setText(QStringLiteral("45"));
    const S_RegData again = pagetest::assemble(page, {1, 2, 3});
    QCOMPARE(again.regs.value(0x0A), quint8(45));
    // Out of range while enabled makes the configuration invalid.
    page->getEditItem(0x0101)->setText(QStringLiteral("1000"));
    QCOMPARE(pagetest::assemble(page, {1, 2, 3}).valid, quint8(0));
    // Disabling the page (as the host does during an operation) changes nothing of the image.
    page->getEditItem(0x0101)->setText(QStringLiteral("433.92"));
    holder->setEnabled(false);
    const S_RegData disabled = pagetest::assemble(page, {1, 2, 3});
    QCOMPARE(disabled.regs, again.regs);
    QCOMPARE(disabled.valid, quint8(1));
}

void TestChipWidget::plainPageHoldsOnlyTheDefaultPreset()
{
    holder = std::make_unique<QWidget>();
    ChipWidget* plain = new ChipWidget(pagetest::fixtureChip());
    pagetest::buildPage(plain, holder.get());
    const S_RegData data = pagetest::assemble(plain, {1, 2, 3});
    const QMap<quint8, quint8> expected{{0x00, 0x12}, {0x05, 0xCD}, {0x10, 0x44}};
    QCOMPARE(data.regs, expected);
    QVERIFY(!data.comment.contains(QStringLiteral("NO ID CRC")));
    QVERIFY(data.comment.endsWith(line(
        QStringLiteral("File CRC"), QString::asprintf("0x%04X", referenceCrc(QByteArray("\x12\xCD\x44"))))));
}

void TestChipWidget::defaultPresetSelection_data()
{
    QTest::addColumn<QString>("indexRows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first value-0 row") << "(90,0,0,1,1,'P'),(90,0,0,3,0,'D'),(90,0,0,2,0,'E')"
                                       << "07=77";
    QTest::newRow("group 0 stops the scan") << "(90,0,0,0,0,'none'),(90,0,0,2,0,'D')"
                                            << "";
    QTest::newRow("only power tables") << "(90,0,0,1,1,'P')"
                                       << "";
    QTest::newRow("other chip's rows") << "(91,0,0,2,0,'D')"
                                       << "";
}

void TestChipWidget::defaultPresetSelection()
{
    QFETCH(QString, indexRows);
    QFETCH(QString, expected);
    QVERIFY(folder->runSql(
        QStringLiteral("DELETE FROM paramTable WHERE groups = 0; INSERT INTO paramTable VALUES ") +
        indexRows + QLatin1Char(';')));
    ChipWidget plain(pagetest::fixtureChip());
    plain.loadDefaultRegisters();
    QStringList pairs;
    const QMap<quint8, quint8> regs = plain.regData().regs;
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        pairs << QString::asprintf("%02X=%02X", it.key(), it.value());
    QCOMPARE(pairs.join(QLatin1Char(',')), expected);
}

void TestChipWidget::presetsFilterByGroupAndKey()
{
    ChipWidget plain(pagetest::fixtureChip());
    QCOMPARE(plain.regPreset(1, 20), (QMap<quint8, quint8>{{0x20, 0x7F}}));
    QCOMPARE(plain.regPreset(1, -10), (QMap<quint8, quint8>{{0x20, 0x0F}}));
    QCOMPARE(plain.regPreset(1, 5), (QMap<quint8, quint8>{}));
    QCOMPARE(plain.regPreset(2, 0), (QMap<quint8, quint8>{{0x00, 0x12}, {0x05, 0xAB}, {0x10, 0x44}}));
    QCOMPARE(plain.regPresetGroup(2), (QMap<quint8, quint8>{{0x00, 0x12}, {0x05, 0xCD}, {0x10, 0x44}}));
    plain.applyRegPreset({});
    QVERIFY(plain.regData().regs.isEmpty());
    plain.applyRegPreset(plain.regPreset(1, 0));
    QCOMPARE(plain.regGet(0x20), quint8(0x1F));
}

void TestChipWidget::registerHelpers()
{
    ChipWidget plain(pagetest::fixtureChip());
    QCOMPARE(plain.regGet(0x44), quint8(0));
    plain.regSet(0x44, 0x5A);
    QCOMPARE(plain.regGet(0x44), quint8(0x5A));
    plain.mergeRegisters({{0x44, 0x01}, {0x01, 0x02}});
    QCOMPARE(plain.regData().regs, (QMap<quint8, quint8>{{0x01, 0x02}, {0x44, 0x01}}));
    plain.setNoIdReg(33, 0);
    plain.setRegValid(1);
    plain.setRegCrc(0xBEEF);
    plain.appendExportLine(QStringLiteral("X"), QStringLiteral("1"), QString());
    plain.clearRegData();
    const S_RegData data = plain.regData();
    QVERIFY(data.regs.isEmpty());
    QVERIFY(data.comment.isEmpty());
    QCOMPARE(data.valid, quint8(1));
    QCOMPARE(data.crc, quint16(0xBEEF));
    QCOMPARE(data.noIdRegs, (QMap<quint8, quint8>{{33, 0}}));
}

void TestChipWidget::exportLineLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short") << "RF Frequency"
                           << " * RF Frequency                                            = 433.92MHz\n";
    QTest::newRow("56 characters") << QString(56, QLatin1Char('n'))
                                   << QStringLiteral(" * ") + QString(56, QLatin1Char('n')) + "= 433.92MHz\n";
    QTest::newRow("longer name is split") << QString(60, QLatin1Char('n'))
                                          << QStringLiteral(" * ") + QString(56, QLatin1Char('n')) + "= " +
                                                 QString(4, QLatin1Char('n')) + "433.92MHz\n";
}

void TestChipWidget::exportLineLayout()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ChipWidget::exportLine(name, QStringLiteral("433.92"), QStringLiteral("MHz")), expected);
}

void TestChipWidget::rangeUpdateRelabelsSilently()
{
    buildFixturePage();
    EditItem* rf = page->getEditItem(0x0101);
    QSignalSpy reports(rf, &EditItem::editChanged);
    page->setItemMaximum(0x0101, QStringLiteral("400"), 10);
    QCOMPARE(rf->name(), QStringLiteral("RF Frequency(300~400)(0x0101)"));
    QCOMPARE(page->itemsRow(0x0101).max, QStringLiteral("400"));
    QVERIFY(!rf->isValid());
    page->setItemMinimum(0x0101, QString(), 10);
    QCOMPARE(rf->name(), QStringLiteral("RF Frequency(<400)(0x0101)"));
    QCOMPARE(reports.count(), 0);
    page->setItemMaximum(0x7777, QStringLiteral("1"), 10);
    QCOMPARE(page->editItems().size(), 11);
}

QTEST_MAIN(TestChipWidget)
#include "tst_chipwidget.moc"
