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
