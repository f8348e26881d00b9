#pragma once

#include "dbrecords.h"

#include <QDialog>
#include <QMap>

class EditItem;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// Named configurations of a chip page: mode 0 saves the texts of the given edit items under a new
// name; any other mode lists the chip's saved configurations, applies one to the items or deletes it.
class ListConfigDialog : public QDialog
{
    Q_OBJECT
public:
    ListConfigDialog(int mode, S_ChipsTable chip, QMap<int, EditItem*> items, QWidget* parent = nullptr);
    ~ListConfigDialog() override;

    // For the tests.
    QLineEdit* nameLineEdit() const { return nameEdit; }
    QTableView* table() const { return tableView; }
    QStandardItemModel* tableModel() const { return model; }

public slots:
    void onClickedAddOkBtn();
    void onClickedUpdateBtn();
    void onClickedDelBtn();

private:
    void fillTable();
    // Column 0 of the first selected row; false (after the message) when nothing is selected.
    bool selectedName(QString& name);

    S_ChipsTable chipInfo;
    QMap<int, EditItem*> editItems;
    QTableView* tableView = nullptr;
    QStandardItemModel* model = nullptr;
    QLineEdit* nameEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* updateButton = nullptr;
    QPushButton* delButton = nullptr;
};
