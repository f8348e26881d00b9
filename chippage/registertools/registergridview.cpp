/*
 * Builds the register grid over a caller's model: headers hidden, every column stretched to share
 * the width, and in-place editing turned off.
 */
#include "registergridview.h"

#include <QHeaderView>
#include <QStandardItemModel>

RegisterGridView::RegisterGridView(QStandardItemModel* model, QWidget* parent) : QTableView(parent)
{
    setModel(model);
    setContentsMargins(0, 0, 0, 0);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
