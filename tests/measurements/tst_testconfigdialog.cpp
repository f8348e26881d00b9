// The settings window base under the policies the bench tests differ by: the `enable` stored for an
// item without check box, which items take the stored check state, and how `data` is taken.
#include "dbmanager.h"
#include "edititem.h"
#include "testappfolder.h"
#include "testconfigdialog.h"
#include "testtablerow.h"
#include "testtablestore.h"

#include <QComboBox>
#include <QtTest>

#include <memory>

namespace {

// Stores one row built by testTableRow for the given chip.
void store(int cid, int eid, int enable, int data)
{
    TestTableStore::save(testTableRow(cid, eid, enable, data));
}

} // namespace

class TstTestConfigDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void policies_data();
    void policies();
    void defaultsOnlyWithoutMarker();

private:
    std::unique_ptr<TestAppFolder> folder;
    // Each test row takes a new chip id counting up from 301, so stored rows never carry over.
    int nextCid = 300;
};

void TstTestConfigDialog::initTestCase()
{
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->buildDatabase());
}

void TstTestConfigDialog::policies_data()
{
    QTest::addColumn<int>("fixedEnable");
    QTest::addColumn<bool>("checkStateToAll");
    QTest::addColumn<bool>("dataFromText");
    QTest::addColumn<bool>("plainEnabled"); // the stored enable 0 disables the plain item's editor
    QTest::addColumn<int>("storedEnable");
    QTest::addColumn<int>("storedData");
    // storedEnable equals fixedEnable in every row. storedData is the chosen option index 1,
    // except under dataFromText, where the chosen text "20" becomes 20.
    QTest::newRow("power, self") << 49 << true << false << false << 49 << 1;
    QTest::newRow("FM deviation") << 1 << false << false << true << 1 << 1;
    QTest::newRow("supply voltage") << 49 << false << false << true << 49 << 1;
    QTest::newRow("sensitivity") << 1 << true << true << false << 1 << 20;
}

void TstTestConfigDialog::policies()
{
    QFETCH(int, fixedEnable);
    QFETCH(bool, checkStateToAll);
    QFETCH(bool, dataFromText);
    QFETCH(bool, plainEnabled);
    QFETCH(int, storedEnable);
    QFETCH(int, storedData);
    // Row 0x10 gives the plain item enable 0; row 0x11 gives the delay enable 1 and 250. Under
    // every policy the delay takes both, while the plain item's response to enable 0 varies.
    const int cid = ++nextCid;
    store(cid, 0x10, 0, 0);
    store(cid, 0x11, 1, 250);
    TestConfigDialog::Policy policy;
    policy.marker = 0x10;
    policy.fixedEnable = fixedEnable;
    policy.checkStateToAll = checkStateToAll;
    policy.dataFromText = dataFromText;
    TestConfigDialog dialog(chipWithId(cid), policy, nullptr);
    // The plain item has options "10" and "20" and no check box. The delay has a check box, and
    // its default "100" is replaced by the stored 250.
    EditItem* plain = dialog.createItem(0x10, QStringLiteral("Plain"), {"10", "20"}, false, "0", 1);
    EditItem* delay = dialog.createItem(0x11, QStringLiteral("Delay"), {}, true, "100", 1);
    QCOMPARE(plain->comboBox()->isEnabled(), plainEnabled);
    QVERIFY(delay->isChecked());
    QCOMPARE(delay->text(), QStringLiteral("250"));

    plain->setCurrentIndex(1);
    // saveAll writes both rows: plain at index 1 with text "20", and the delay unchanged.
    dialog.saveAll();
    S_TestTable row;
    QVERIFY(TestTableStore::find(cid, 0x10, row));
    QCOMPARE(row.enable, storedEnable);
    QCOMPARE(row.data, storedData);
    QCOMPARE(row.dataString, QStringLiteral("20"));
    QVERIFY(TestTableStore::find(cid, 0x11, row));
    QCOMPARE(row.enable, 1);
    QCOMPARE(row.data, 250);
}

void TstTestConfigDialog::defaultsOnlyWithoutMarker()
{
    // Fresh chip with no rows; the two defaults take eid 0x20, the marker, and 0x21.
    const int cid = ++nextCid;
    TestConfigDialog::Policy policy;
    policy.marker = 0x20;
    S_TestTable a;
    a.eid = 0x20;
    a.enable = 1;
    a.data = 3;
    S_TestTable b = a;
    b.eid = 0x21;
    policy.defaults = {a, b};
    // The marker row is absent, so both defaults are stored.
    TestConfigDialog::loadDefaults(cid, policy);
    QCOMPARE(TestTableStore::loadAll(cid).keys(), (QList<int>{0x20, 0x21}));
    // With the marker there, a missing row stays missing and a changed row stays changed.
    store(cid, 0x20, 0, 9);
    {
        DbManager db;
        QVERIFY(db.delTestTable(cid, 0x21));
    }
    // The marker row is present, so the deleted 0x21 is not restored and 0x20 keeps data 9.
    TestConfigDialog::loadDefaults(cid, policy);
    QCOMPARE(TestTableStore::loadAll(cid).keys(), QList<int>{0x20});
    QCOMPARE(TestTableStore::loadAll(cid).value(0x20).data, 9);
}

QTEST_MAIN(TstTestConfigDialog)
#include "tst_testconfigdialog.moc"
