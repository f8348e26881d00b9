/*
 * Reads and writes the testTable rows of one chip through a DbManager made for each call. find and
 * loadAll release theirs before they use the rows, while save and writeDefaults keep theirs open
 * for a lookup followed by a write.
 */
#include "testtablestore.h"

#include "dbmanager.h"

namespace TestTableStore {

bool find(int cid, int eid, S_TestTable& row)
{
    QVector<S_TestTable> rows;
    {
        DbManager db;
        db.findTestTable(rows, cid, eid);
    }
    if (rows.isEmpty())
        return false;
    row = rows.first();
    return true;
}

QMap<int, S_TestTable> loadAll(int cid)
{
    QVector<S_TestTable> rows;
    {
        DbManager db;
        // An eid of -1 fetches every row of the chip, whatever its Eid.
        db.findTestTable(rows, cid, -1);
    }
    QMap<int, S_TestTable> map;
    for (const S_TestTable& row : qAsConst(rows)) {
        if (!map.contains(row.eid))
            map.insert(row.eid, row);
    }
    return map;
}

void save(const S_TestTable& row)
{
    QVector<S_TestTable> found;
    DbManager db;
    db.findTestTable(found, row.cid, row.eid);
    if (!found.isEmpty())
        db.updateTestTable(row);
    else
        db.addTestTable({row});
}

void writeDefaults(int cid, int marker, const QVector<S_TestTable>& defaults)
{
    QVector<S_TestTable> found;
    DbManager db;
    db.findTestTable(found, cid, marker);
    // The marker row is the only check made, so the defaults are written at most once for each
    // chip and stored edits are never overwritten.
    if (!found.isEmpty())
        return;
    QVector<S_TestTable> rows = defaults;
    // Each copy is stamped with cid, so one default list serves any chip.
    for (S_TestTable& row : rows)
        row.cid = cid;
    db.addTestTable(rows);
}

} // namespace TestTableStore
