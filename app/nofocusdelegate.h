#pragma once

#include <QStyledItemDelegate>

// Paints cells like the standard delegate but without the focus frame around the clicked cell;
// selected rows still look selected.
class NoFocusDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
