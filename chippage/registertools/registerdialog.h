#pragma once

#include "dbrecords.h"
#include "regdata.h"

#include <QDialog>
#include <QMap>
#include <QModelIndex>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TaviPacket;

// The chip's registers as the board holds them: a grid of the registers of "registerTable", read
// from and written to the board one at a time or as a short user list, with a bit editor and the
// CRCs of the exported registers computed over the board's values.
//
// Board exchanges wait in a local event loop, so a close request can arrive while one runs: every
// way out (Escape, the close button, the page host going away) closes through
// BusyScope::closeWhenIdle, which hides the dialog at once and finishes it when the exchange has
// returned.
class RegisterDialog : public QDialog
{
    Q_OBJECT
public:
    RegisterDialog(S_ChipsTable chip, S_RegData data, QWidget* parent = nullptr);
    ~RegisterDialog() override;

    QSize sizeHint() const override;

    bool readRegisters(QMap<quint8, quint8>& regs);
    bool writeRegisters(QMap<quint8, quint8> regs);
    void loadRegisterTable();
    void refreshTable();
    void showCurrentRegister();
    void updateCrcLabels();
    void refreshRegList();
    void updateListValues();

    // For the tests and the list rows.
    QTableView* tableView() const { return view; }
    QStandardItemModel* tableModel() const { return model; }
    QMap<quint8, quint8> registers() const { return regMap; }
    int columns() const { return columnCount; }
    int currentRegister() const { return currentReg; }
    QLineEdit* valueEdit() const { return regEdit; }
    QCheckBox* bitBox(int bit) const { return bitBoxes.value(bit); }
    QLabel* noIdCrcLabel() const { return noIdLabel; }
    QLabel* regCrcLabel() const { return crcLabel; }
    QGroupBox* registerListBox() const { return listBox; }
    QMap<int, QLineEdit*> listEdits() const { return listValues; }

public slots:
    void onClickedItem(const QModelIndex& index);
    void onDoubleClickedItem(const QModelIndex& index);
    void onShowContextMenu(const QPoint& pos);
    void onAddListItem();
    void onRegEditChanged(const QString& text);
    void onClickedRegCheckBox();
    void onClickedReadBtn();
    void onClickedWriteBtn();
    void onClickedReadsBtn();
    void onClickedSetsBtn();
    // The R, W and - buttons of one list row.
    void readListRegister(int address);
    void writeListRegister(int address);
    void removeListRegister(int address);
    // Adds the register of a grid cell to the list, as the context menu's "Add List" does.
    void addListItem(const QModelIndex& index);

protected:
    // The one way every close goes; the close event reaches it through reject().
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initialRead();
    QString regName(int address) const;
    // One register exchange with the board: false when it fails or the board refuses an item (then
    // after a message of failureText and the refused registers). readBack, when given, receives the
    // value of every item the board answered.
    bool exchangeRegisters(const TaviPacket& request, const QString& failureText,
                           QMap<quint8, quint8>* readBack);
    void copyBack(const QMap<quint8, quint8>& regs);
    // The registers of a finished exchange into the table, the selected cell kept.
    void showExchanged(const QMap<quint8, quint8>& regs);
    QModelIndex rememberedSelection() const;
    void restoreSelection(const QModelIndex& index);
    // The value of a list row's edit: false (after a message) when it is not one hex byte.
    bool listValue(int address, quint8& value);
    bool cellRegister(const QModelIndex& index, int& address, int& value) const;

    QTableView* view = nullptr;
    QStandardItemModel* model = nullptr;
    S_ChipsTable chipInfo;
    S_RegData regData;
    QMap<quint8, quint8> regMap;
    int columnCount = 1;
    bool twoDigitNames = true;
    quint8 currentReg = 0;
    QLabel* regLabel = nullptr;
    QLineEdit* regEdit = nullptr;
    QMap<int, QCheckBox*> bitBoxes;
    QLabel* noIdLabel = nullptr;
    QLabel* crcLabel = nullptr;
    QModelIndex contextIndex;
    QGroupBox* listBox = nullptr;
    QMap<int, QLineEdit*> listValues;
};
