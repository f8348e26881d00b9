/*
 * Implements the shared base of the bench test settings windows. Items are built with their
 * creation text and then overwritten by the chip's stored row for their Eid. Saving writes one row
 * per item, with enable and data chosen by the window's policy. A subclass builds its boxes with
 * createItem and the arrow helpers, then passes them with its save action to layOut, which adds
 * the accept and Cancel row.
 */
#include "testconfigdialog.h"

#include "arrow.h"
#include "edititem.h"
#include "testtablestore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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
    // The creation text stays only when no stored row is found, and a checkable item starts
    // unchecked for the same reason.
    item->setText(defaultText);
    if (checkable) {
        item->setCheckable(true);
        item->setChecked(false);
    }
    if (found) {
        // With checkStateToAll set, the stored enable also sets the check state of an item that
        // has no check box.
        if (checkable || policy.checkStateToAll)
            item->setChecked(stored.enable != 0);
        item->setValue(stored.data);
    }
    // An item already made for this Eid is scheduled for deletion and replaced, so saveAll writes
    // each Eid once.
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
    // A non-checkable item stores the policy's fixed enable: 49 by default, 1 in the sensitivity
    // policy.
    row.enable = item->isCheckable() ? (item->isChecked() ? 1 : 0) : policy.fixedEnable;
    // With dataFromText the text is read as a number. Otherwise an item with options stores its
    // option index, so the second entry gives 1, and a free-text item stores its text as an
    // integer.
    if (policy.dataFromText)
        row.data = item->toInt(0);
    else
        row.data = item->count() > 0 ? item->currentIndex() : item->toInt();
    // The text is kept as well, so a value the integer cannot hold is still stored.
    row.dataString = item->text();
    TestTableStore::save(row);
}

void TestConfigDialog::saveAll()
{
    for (EditItem* item : qAsConst(itemMap))
        saveItem(item);
}

S_TestTable TestConfigDialog::defaultRow(int eid, int enable, int data, const QString& text)
{
    S_TestTable row;
    row.eid = eid;
    row.enable = enable;
    row.data = data;
    row.dataString = text;
    return row;
}

Arrow* TestConfigDialog::downArrow(int height, int width)
{
    // Made without a parent; adding it to a layout that is set on a widget reparents it.
    auto* arrow = new Arrow(Qt::DownArrow);
    if (width > 0)
        arrow->setFixedSize(width, height);
    else
        arrow->setFixedHeight(height);
    return arrow;
}

QHBoxLayout* TestConfigDialog::arrowRow(Arrow* arrow, const QList<QWidget*>& column, bool closeColumn)
{
    auto* line = new QHBoxLayout;
    if (arrow)
        line->addWidget(arrow);
    auto* items = new QVBoxLayout;
    for (QWidget* w : column)
        items->addWidget(w);
    if (closeColumn)
        items->addStretch();
    line->addLayout(items);
    line->addStretch();
    return line;
}

QHBoxLayout* TestConfigDialog::arrowRow(int arrowHeight, const QList<QWidget*>& column, bool closeColumn)
{
    // A height of 0 or less gives no arrow.
    return arrowRow(arrowHeight > 0 ? downArrow(arrowHeight) : nullptr, column, closeColumn);
}

QHBoxLayout* TestConfigDialog::createButtonRow(const QString& acceptText, const std::function<void()>& save)
{
    auto* accept = new QPushButton(acceptText, this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    // Connected before accept, so save runs first and the window is accepted only after it.
    connect(accept, &QPushButton::clicked, this, save);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel closes the window, which ends exec without acceptance.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    return buttons;
}

void TestConfigDialog::layOut(const QList<QWidget*>& boxes, const QString& acceptText,
                              const std::function<void()>& save)
{
    QHBoxLayout* buttons = createButtonRow(acceptText, save);
    auto* content = new QHBoxLayout;
    for (QWidget* box : boxes)
        content->addWidget(box);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addLayout(buttons);
}
