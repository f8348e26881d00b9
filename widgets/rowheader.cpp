/*
 * Caches section sizes by label text so that each distinct label is measured once; the cache is
 * emptied when a font or style change arrives through the header's own events or its viewport's.
 */
#include "rowheader.h"

#include <QEvent>

RowHeader::RowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

QSize RowHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel* rows = model();
    // A sort indicator, or a size, font or icon from the model, makes the size depend on more than
    // the label, so the cache is not used.
    if (!rows || isSortIndicatorShown())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    for (const int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole)})
        if (rows->headerData(logicalIndex, orientation(), role).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString label = rows->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // The cache is keyed by label alone: rows with the same label share one measured size.
    const auto known = measured.constFind(label);
    if (known != measured.constEnd())
        return *known;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    measured.insert(label, size);
    return size;
}

bool RowHeader::viewportEvent(QEvent* event)
{
    forgetOnRestyle(event);
    return QHeaderView::viewportEvent(event);
}

void RowHeader::changeEvent(QEvent* event)
{
    forgetOnRestyle(event);
    QHeaderView::changeEvent(event);
}

void RowHeader::forgetOnRestyle(const QEvent* event)
{
    // Only font and style changes clear the cache; other events leave it as it is.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measured.clear();
}
