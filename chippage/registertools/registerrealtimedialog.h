#pragma once

#include "regdata.h"

#include <QDialog>
#include <QMap>
#include <QModelIndex>

class QCheckBox;
class QLabel;
class QStandardItemModel;
class QTableView;

// The register image the chip page would send now, redrawn after every page edit. It never talks
// to the board; picking a cell shows that register's value as eight (read-only) bits.
class RegisterRealTimeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RegisterRealTimeDialog(QWidget* parent = nullptr);
    ~RegisterRealTimeDialog() override;

    void setRegData(S_RegData data);
    void refreshCells();
    QSize sizeHint() const override;

    // For the tests.
    QTableView* tableView() const { return view; }
    QStandardItemModel* tableModel() const { return model; }
    QLabel* crcText() const { return crcLabel; }
    QLabel* hexText() const { return hexLabel; }
    QCheckBox* bitBox(int bit) const { return bitBoxes.value(bit); }
    int columns() const { return columnCount; }
    int selectedRegister() const { return selectedReg; }

public slots:
    void onClickedItem(const QModelIndex& index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableView* view = nullptr;
    QStandardItemModel* model = nullptr;
    QLabel* crcLabel = nullptr;
    QLabel* hexLabel = nullptr;
    S_RegData regData;
    int columnCount = 1;
    int selectedReg = 0;
    QMap<int, QCheckBox*> bitBoxes;
};
