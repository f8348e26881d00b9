#pragma once

#include <QStyledItemDelegate>

// Gives every row of an option list the same height, whatever the style would choose.
class ComboBoxItemDelegate : public QStyledItemDelegate
{
public:
    explicit ComboBoxItemDelegate(int rowHeight, QObject* parent = nullptr);
    ~ComboBoxItemDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height;
};
