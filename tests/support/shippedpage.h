#pragma once

#include "chipswidget.h"
#include "dbmanager.h"

#include <memory>

// A chip page from the database's rows, in the page host as the main window shows it; nullptr
// when the database has no chip with that id. Link the page host to use it.
inline std::unique_ptr<ChipsWidget> openShippedPage(int cid)
{
    QVector<S_ChipsTable> chips;
    {
        DbManager db;
        db.findChipsTable(chips, cid, QString());
    }
    if (chips.isEmpty())
        return nullptr;
    auto host = std::make_unique<ChipsWidget>(chips.first());
    host->resize(1200, 800);
    host->show();
    return host;
}
