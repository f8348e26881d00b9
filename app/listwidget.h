#pragma once

#include <QWidget>

class QModelIndex;
class QStandardItemModel;
class QTableView;

// The chip selection window: every enabled chip of the database in a read-only table with kind
// filters; picking one opens a MainWindow for its part number and closes this window.
class ListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr);
    ~ListWidget() override;

    // Reloads the table: 0 every chip, 1 transceivers, 2 transmitters, 3 receivers.
    void fill(int kind);
    QSize sizeHint() const override;

    QTableView* tableView() const { return table; }
    QStandardItemModel* chipModel() const { return model; }

public slots:
    void onRowItemClick(const QModelIndex& index);
    void onNextBtn();

private:
    void initUi();
    void initHeader();
    void openChip(const QString& partNumber);

    QTableView* table = nullptr;
    QStandardItemModel* model = nullptr;
};
