#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVector>

class EditItem;
class QCheckBox;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;

// The window the instrument address dialogs share: the stored entries of one instrument kind in a
// numbered table (a double-click modifies), the kind's stored auto-connect flag and the
// Add/Modify/Del/Close buttons. Every change stores the whole list and reloads the table from what
// was stored. A subclass says what an entry is: its fields as texts in column order, how the list is
// read and stored, and what its editing window adds to the plain fields.
class AddressTableDialog : public QDialog
{
    Q_OBJECT
public:
    ~AddressTableDialog() override;

    QTableView* table() const { return tableView; }
    QStandardItemModel* tableModel() const { return model; }
    QCheckBox* autoConnectBox() const { return autoBox; }

public slots:
    void onClickedAddBtn();
    void onClickedModifyBtn();
    void onClickedDelBtn();
    void onUpdateAutoConnect(bool on);

protected:
    // fieldNames name the editing window's fields (ids firstFieldId on) and, after " NO.", the
    // columns; tips are lines shown under the Auto Connect box. The table stays empty until the
    // subclass's constructor calls loadTable(), when its overrides can be called.
    AddressTableDialog(int deviceKind, const QString& title, const QStringList& fieldNames, int firstFieldId,
                       const QStringList& tips, QWidget* parent);

    int deviceKind() const { return kind; }
    // Fills the table from what is stored.
    void loadTable();

    // The stored entries of this kind, each as its field texts.
    virtual QVector<QStringList> readEntries() const = 0;
    virtual void storeEntries(const QVector<QStringList>& entries) = 0;
    // Called on the editing window's fields before they get their texts (validators, for one).
    virtual void prepareFields(const QList<EditItem*>& items);
    // Called once the fields are laid out, to add rows above Ok/Cancel; adding tells Add from Modify.
    virtual void addEditorRows(QDialog& window, QVBoxLayout* layout, const QList<EditItem*>& items,
                               bool adding);

private:
    // Runs the editing window on the field texts; true when accepted.
    bool editEntry(QStringList& fields, bool adding);
    void setHeader();
    QVector<QStringList> tableEntries() const;
    void store(const QVector<QStringList>& entries);
    // The first selected whole row; -1 when there is none (after the message when nothing is selected).
    int selectedRow();

    QTableView* tableView = nullptr;
    QStandardItemModel* model = nullptr;
    int kind = 0;
    QStringList names;
    int firstId = 0;
    QCheckBox* autoBox = nullptr;
};
