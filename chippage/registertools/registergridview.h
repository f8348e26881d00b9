#pragma once

#include <QTableView>

class QStandardItemModel;

// The grid of "RegXX = 0xYY" cells in the register windows: no headers, columns sharing the width,
// nothing edited in place.
class RegisterGridView : public QTableView
{
    Q_OBJECT
public:
    RegisterGridView(QStandardItemModel* model, QWidget* parent);
};
