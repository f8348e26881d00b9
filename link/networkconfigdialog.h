#pragma once

#include "dbrecords.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QStandardItemModel;
class QTableView;

// The stored addresses of one TCP/GPIB instrument kind ("network_%04X" rows) and its stored
// auto-connect flag. It edits what is stored only; it never talks to an instrument.
class NetworkConfigDialog : public QDialog
{
    Q_OBJECT
public:
    NetworkConfigDialog(int deviceKind, const QString& title, QWidget* parent = nullptr);
    ~NetworkConfigDialog() override;

    QSize sizeHint() const override;

    QTableView* table() const { return tableView; }
    QStandardItemModel* tableModel() const { return model; }
    QCheckBox* autoConnectBox() const { return autoBox; }

public slots:
    void onClickedAddBtn();
    void onClickedModifyBtn();
    void onClickedDelBtn();
    void onUpdateAutoConnect(bool on);

private:
    // Runs the editing window on the four field texts (IDN, IP, Port, Remark); true when accepted.
    bool editEntry(QStringList& fields);
    void setHeader();
    void loadTable();
    QVector<S_NetworkTable> tableEntries() const;
    void store(const QVector<S_NetworkTable>& entries);
    // The first selected whole row; -1 when there is none (after the message when nothing is selected).
    int selectedRow();

    QTableView* tableView = nullptr;
    QStandardItemModel* model = nullptr;
    int kind = 0;
    QCheckBox* autoBox = nullptr;
};
