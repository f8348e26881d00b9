// One user change on a shipped page, with everything it sets off on the way (item links that
// chain, the model hook, the item the hook mirrors, a packet-format switch with its tab replays),
// reaches the page host as one assembly, and that assembly holds the settled page.
#include "chipwidget.h"
#include "edititem.h"
#include "pagehost.h"
#include "shippedpage.h"
#include "testappfolder.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Test rows on the encoder page: Auto Repeat on turns Frame Data Invert on, whose link sets the
// SyncWord order, whose hook gives the Stop order the same value.
const char* const kChainLinks =
    "INSERT INTO itemsLinkTable VALUES (6, 0, 12293, 1, 12300, 0, 2, '', '', '', 'On', '', '');\n"
    "INSERT INTO itemsLinkTable VALUES (6, 0, 12300, 1, 12804, 0, 2, '', '', '', 'LSB First', '', '');\n";

QString valueOf(const EditItem* item)
{
    return item->text();
}

} // namespace

class TstPageChanges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneAssemblyOfTheSettledPage_data();
    void oneAssemblyOfTheSettledPage();

private:
    TestAppFolder folder;
};

void TstPageChanges::initTestCase()
{
    QVERIFY(folder.buildDatabaseFromFiles({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ450.sql"),
                                           QStringLiteral("data/chips/WZ500.sql")},
                                          {QString::fromLatin1(kChainLinks)}));
}

void TstPageChanges::oneAssemblyOfTheSettledPage_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("value");    // option index or text
    QTest::addColumn<int>("followerEid");  // an item the change sets on its way
    QTest::addColumn<QString>("followerValue");
    QTest::addColumn<int>("minReports");   // reports of the page, the change's own included

    QTest::newRow("link chain, hook, mirrored item") << 6 << 0x3005 << "1" << 0x3603 << "LSB First" << 4;
    QTest::newRow("hook cuts a mirrored length") << 6 << 0x3202 << "8" << 0x3602 << "24" << 4;
    QTest::newRow("packet format with tab replays") << 1 << 0x1000 << "1" << 0x1000 << "" << 20;
    QTest::newRow("data rate rule") << 1 << 0x0103 << "38.4" << 0x0103 << "38.4" << 2;
}

void TstPageChanges::oneAssemblyOfTheSettledPage()
{
    QFETCH(int, cid);
    QFETCH(int, eid);
    QFETCH(QString, value);
    QFETCH(int, followerEid);
    QFETCH(QString, followerValue);
    QFETCH(int, minReports);

    std::unique_ptr<PageHost> host = openShippedPage(cid);
    QVERIFY(host);
    auto* page = host->findChild<ChipWidget*>();
    EditItem* item = host->editItems().value(eid);
    EditItem* follower = host->editItems().value(followerEid);
    QVERIFY(page && item && follower);
    QLabel* crc = nullptr;
    for (QLabel* label : host->findChildren<QLabel*>()) {
        if (label->text().startsWith(QLatin1String(" CRC : ")))
            crc = label;
    }
    QVERIFY(crc);

    QSignalSpy assemblies(host.get(), &PageHost::editItemChanged);
    QSignalSpy reports(page, &ChipWidget::editChanged);
    const S_RegData before = page->regData();
    if (item->isOptionMode())
        item->setCurrentIndex(value.toInt());
    else
        item->setText(value);

    QVERIFY2(reports.count() >= minReports, qPrintable(QString::number(reports.count())));
    QCOMPARE(assemblies.count(), 1);
    if (!followerValue.isEmpty())
        QCOMPARE(valueOf(follower), followerValue);
    // The image of that one assembly (the page keeps it, the label shows its CRC) is the image of
    // the settled page.
    const S_RegData shown = page->regData();
    const S_RegData settled = host->assembleConfig();
    QVERIFY(shown.regs != before.regs || shown.comment != before.comment);
    QCOMPARE(shown.regs, settled.regs);
    QCOMPARE(shown.comment, settled.comment);
    QCOMPARE(shown.crc, settled.crc);
    QCOMPARE(shown.valid, settled.valid);
    QCOMPARE(crc->text(), QString::asprintf(" CRC : 0x%04X", settled.crc));
}

QTEST_MAIN(TstPageChanges)
#include "tst_pagechanges.moc"
