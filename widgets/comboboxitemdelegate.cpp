#include "comboboxitemdelegate.h"

ComboBoxItemDelegate::ComboBoxItemDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), height(rowHeight)
{
}

ComboBoxItemDelegate::~ComboBoxItemDelegate() = default;

// Keeps the width the base delegate computes and replaces only the height with the row height
// given at construction.
QSize ComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
}
