#pragma once

#include "dbrecords.h"

#include <QMap>
#include <QVector>

// The test settings and rule cells in "testTable", one row per (cid, Eid). Every call opens the
// thread's database connection for itself and releases it afterwards.
namespace TestTableStore {

// The first stored row of (cid, eid); false when there is none.
bool find(int cid, int eid, S_TestTable& row);
// Every row of the chip by Eid (the first stored row of an Eid wins).
QMap<int, S_TestTable> loadAll(int cid);
// Updates the stored row of (cid, eid) or adds it.
void save(const S_TestTable& row);
// Writes `defaults` in one transaction when the chip has no row of `marker`.
void writeDefaults(int cid, int marker, const QVector<S_TestTable>& defaults);

} // namespace TestTableStore
