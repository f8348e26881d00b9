#pragma once

#include "dbrecords.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QStandardItemModel;
class QTableView;

// The stored USB instruments of one kind ("usb_%04X" rows, the parts of each VISA resource name)
// and its stored auto-connect flag. It edits what is stored only; its one use of the driver is the
// search for attached instruments behind "Scan".
class UsbConfigDialog : public QDialog
{
    Q_OBJECT
public:
    UsbConfigDialog(int deviceKind, const QString& title, QWidget* parent = nullptr);
    ~UsbConfigDialog() override;

    QSize sizeHint() const override;

    QTableView* table() const { return tableView; }
    QStandardItemModel* tableModel() const { return model; }
    QCheckBox* autoConnectBox() const { return autoBox; }

    // The fields that "Scan" fills from the first resource name found (interface type, vendor,
    // product, serial number, device type); false when the name has fewer than five parts.
    static bool scanFields(const QString& resource, QStringList& fields);

public slots:
    void onClickedAddBtn();
    void onClickedModifyBtn();
    void onClickedDelBtn();
    void onUpdateAutoConnect(bool on);

private:
    // Runs the editing window on the seven field texts; true when accepted.
    bool editEntry(QStringList& fields, bool withScan);
    void setHeader();
    void loadTable();
    QVector<S_UsbTable> tableEntries() const;
    void store(const QVector<S_UsbTable>& entries);
    int selectedRow();

    QTableView* tableView = nullptr;
    QStandardItemModel* model = nullptr;
    int kind = 0;
    QCheckBox* autoBox = nullptr;
};
