#pragma once

#include "dbmanager.h"
#include "pagehost.h"

#include <QString>

#include <memory>

// A chip page from the database's rows, in the page host as the main window shows it; nullptr
// when the database has no chip with that id. Link the page host to use it.
inline std::unique_ptr<PageHost> openShippedPage(int cid)
{
    QVector<S_ChipsTable> chips;
    {
        DbManager db;
        db.findChipsTable(chips, cid, QString());
    }
    if (chips.isEmpty())
        return nullptr;
    auto host = std::make_unique<PageHost>(chips.first());
    host->resize(1200, 800);
    host->show();
    return host;
}

// The Set request of a page's image as the board simulator records it (chip id, operation, work
// mode, CRC, then each register at its object id).
inline QString setFrameText(int cid, const S_RegData& data)
{
    QString text = QStringLiteral("2|7:%1 3:01 9:02 5:%2")
                       .arg(cid, 2, 16, QLatin1Char('0'))
                       .arg(data.crc, data.crc > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
    for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it)
        text += QString::asprintf(" %x:%02x", 0x1000 + it.key(), it.value());
    return text;
}
