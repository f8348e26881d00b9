#pragma once

#include "dbrecords.h"

// One "testTable" row: a stored test setting or rule cell of chip `cid`.
inline S_TestTable testTableRow(int cid, int eid, int enable, int data, const QString& text = QString())
{
    S_TestTable r;
    r.cid = cid;
    r.eid = eid;
    r.enable = enable;
    r.data = data;
    r.dataString = text;
    return r;
}

// A chip known by its id alone, as the test windows and their settings key the rows they store.
inline S_ChipsTable chipWithId(int cid)
{
    S_ChipsTable chip;
    chip.cid = cid;
    chip.name = QStringLiteral("ZX%1").arg(cid);
    return chip;
}
