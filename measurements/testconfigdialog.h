#pragma once

#include "dbrecords.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVector>

#include <functional>

class Arrow;
class EditItem;
class QHBoxLayout;

// What the settings windows of the bench tests share: items built from their stored rows or
// their defaults, saved one row each, the default rows written once per chip, and the pieces of
// their forms (the step chain's arrow rows, the Save/Ok and Cancel row). The windows differ in the
// policy they pass and in the items of their forms.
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

    // A default row of a policy.
    static S_TestTable defaultRow(int eid, int enable, int data, const QString& text = QString());

protected:
    // A down arrow of the given height, and width when it is not 0.
    static Arrow* downArrow(int height, int width = 0);
    // `arrow` (none when null) beside a column of items; `closeColumn` puts a stretch under the items.
    static QHBoxLayout* arrowRow(Arrow* arrow, const QList<QWidget*>& column, bool closeColumn = false);
    // A down arrow of the given height (none for 0) beside a column of items.
    static QHBoxLayout* arrowRow(int arrowHeight, const QList<QWidget*>& column, bool closeColumn = false);
    // The accept button (`save` runs before the window is accepted) and Cancel, which closes it.
    QHBoxLayout* createButtonRow(const QString& acceptText, const std::function<void()>& save);
    // The boxes side by side above the button row (made after them, so it follows them in the
    // focus chain).
    void layOut(const QList<QWidget*>& boxes, const QString& acceptText, const std::function<void()>& save);

    S_ChipsTable chip;
    Policy policy;
    QMap<int, EditItem*> itemMap;
};
