#include "testconfigdialog.h"

#include "edititem.h"
#include "testtablestore.h"

TestConfigDialog::TestConfigDialog(const S_ChipsTable& chip, Policy policy, QWidget* parent)
    : QDialog(parent), chip(chip), policy(std::move(policy))
{
}

TestConfigDialog::~TestConfigDialog() = default;

void TestConfigDialog::loadDefaults(int cid, const Policy& policy)
{
    TestTableStore::writeDefaults(cid, policy.marker, policy.defaults);
}

void TestConfigDialog::loadDefaults()
{
    loadDefaults(chip.cid, policy);
}

EditItem* TestConfigDialog::createItem(int eid, const QString& name, const QStringList& options, bool checkable,
                                       const QString& defaultText, int orientation)
{
    S_TestTable stored;
    const bool found = TestTableStore::find(chip.cid, eid, stored);
    auto* item = new EditItem(eid, name, orientation, this);
    item->addItems(options);
    item->setText(defaultText);
    if (checkable) {
        item->setCheckable(true);
        item->setChecked(false);
    }
    if (found) {
        if (checkable || policy.checkStateToAll)
            item->setChecked(stored.enable != 0);
        item->setValue(stored.data);
    }
    if (EditItem* old = itemMap.value(eid))
        old->deleteLater();
    itemMap.insert(eid, item);
    return item;
}

void TestConfigDialog::saveItem(EditItem* item)
{
    S_TestTable row;
    row.cid = chip.cid;
    row.eid = item->eid();
    row.enable = item->isCheckable() ? (item->isChecked() ? 1 : 0) : policy.fixedEnable;
    if (policy.dataFromText)
        row.data = item->toInt(0);
    else
        row.data = item->count() > 0 ? item->currentIndex() : item->toInt();
    row.dataString = item->text();
    TestTableStore::save(row);
}

void TestConfigDialog::saveAll()
{
    for (EditItem* item : qAsConst(itemMap))
        saveItem(item);
}
