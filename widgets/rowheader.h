#pragma once

#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QString>

// The row numbers of a table that grows a row at a time. A plain header measures up to two
// hundred of its labels again for every row added, to size itself; this one measures a label
// once and keeps its size until the font or the style changes. Sections whose model gives them a
// size, a font or an icon, and a shown sort indicator, are measured every time.
class RowHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit RowHeader(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    // The header takes a new font or style from its viewport's event, which comes before its own.
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void forgetOnRestyle(const QEvent* event);

    mutable QHash<QString, QSize> measured;
};
