#pragma once

#include "dbrecords.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVector>

class EditItem;

// What the settings windows of the bench tests share: items built from their stored rows or
// their defaults, saved one row each, and the default rows written once per chip. The windows
// differ only in the policy they pass.
class TestConfigDialog : public QDialog
{
    Q_OBJECT
public:
    struct Policy
    {
        int marker = 0;              // the Eid whose absence writes the defaults
        int fixedEnable = 49;        // `enable` stored for an item without check box
        bool checkStateToAll = true; // the stored check state is applied to every item, or to checkable ones
        bool dataFromText = false;   // `data` is the text as a number first, the option index only when it is none
        QVector<S_TestTable> defaults; // cid is filled in when they are written
    };

    TestConfigDialog(const S_ChipsTable& chip, Policy policy, QWidget* parent);
    ~TestConfigDialog() override;

    // Writes the policy's defaults for the chip when its marker row is missing.
    static void loadDefaults(int cid, const Policy& policy);
    void loadDefaults();

    EditItem* createItem(int eid, const QString& name, const QStringList& options, bool checkable,
                         const QString& defaultText, int orientation);
    void saveItem(EditItem* item);
    // Every item in ascending Eid order.
    void saveAll();

    QMap<int, EditItem*> items() const { return itemMap; }
    S_ChipsTable chipInfo() const { return chip; }

protected:
    S_ChipsTable chip;
    Policy policy;
    QMap<int, EditItem*> itemMap;
};
