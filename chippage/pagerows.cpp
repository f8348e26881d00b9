/*
 * Loads all description rows of one chip with one database handle and serves every later lookup
 * from memory. Items and options are bucketed by group and option id; links and preset rows stay
 * flat and are filtered on each query. keepDefaults derives the default preset from the preset
 * rows after the constructor and after readPresets, which reloads only the preset rows.
 */
#include "pagerows.h"

#include "dbmanager.h"

namespace {

// Key is a pointer to an int member of Row. A wanted value of -1 returns the whole vector
// unfiltered; any other value returns a copy of the matching rows in their stored order.
template <typename Row, typename Key> QVector<Row> rowsWith(const QVector<Row>& rows, Key key, int wanted)
{
    if (wanted == -1)
        return rows;
    QVector<Row> found;
    for (const Row& row : rows) {
        if (row.*key == wanted)
            found.append(row);
    }
    return found;
}

} // namespace

PageRows::PageRows(int cid) : cid(cid)
{
    DbManager db;
    QVector<S_ItemsTable> items;
    db.findItemsTable(items, cid, -1, -1);
    for (const S_ItemsTable& row : qAsConst(items))
        itemsByGroup[row.gid].append(row);
    QVector<S_OptionTable> options;
    db.findChipOptionTable(options, cid);
    for (const S_OptionTable& row : qAsConst(options))
        optionsByOid[row.oid].append(row);
    db.findTabLinkTable(tabLinkRows, cid, -1);
    db.findItemsLinkTable(itemLinkRows, cid, -1);
    db.findParamTable(paramRows, cid, 255, 255, 255);
    // Must follow the preset query: the default preset is derived from paramRows.
    keepDefaults();
}

QVector<S_ItemsTable> PageRows::groupItems(int gid) const
{
    return itemsByGroup.value(gid);
}

QVector<S_OptionTable> PageRows::options(int oid) const
{
    return optionsByOid.value(oid);
}

QVector<S_TabLinkTable> PageRows::tabLinks(int eid) const
{
    return rowsWith(tabLinkRows, &S_TabLinkTable::eid, eid);
}

QVector<S_ItemsLinkTable> PageRows::itemLinks(int activeEid) const
{
    return rowsWith(itemLinkRows, &S_ItemsLinkTable::activeEid, activeEid);
}

QVector<S_ParamTable> PageRows::presetRows(int group, int key) const
{
    QVector<S_ParamTable> found;
    for (const S_ParamTable& row : paramRows) {
        // 255 matches every value, so presetRows(0, 255) gives every row of group 0, the index
        // rows.
        if ((group == 255 || row.groups == group) && (key == 255 || row.key == key))
            found.append(row);
    }
    return found;
}

QMap<quint8, quint8> PageRows::defaultPreset() const
{
    return defaults;
}

void PageRows::readPresets()
{
    paramRows.clear();
    {
        DbManager db;
        db.findParamTable(paramRows, cid, 255, 255, 255);
    }
    keepDefaults();
}

void PageRows::keepDefaults()
{
    const int group = defaultGroup(presetRows(0, 255));
    // For example, an index row with value 0 and addr 3 makes group 3 the default, and its rows
    // become the map. Without such a row, or when it names group 0, the map is empty.
    defaults = group != 0 ? registers(presetRows(group, 255)) : QMap<quint8, quint8>();
}

int PageRows::defaultGroup(const QVector<S_ParamTable>& indexRows)
{
    // The first index row of kind 0 names the group; group 0 merges nothing and ends the search.
    for (const S_ParamTable& row : indexRows) {
        if (row.value == 0)
            return row.addr;
    }
    return 0;
}

QMap<quint8, quint8> PageRows::registers(const QVector<S_ParamTable>& rows)
{
    // A later row of the same address wins.
    QMap<quint8, quint8> regs;
    for (const S_ParamTable& row : rows)
        regs.insert(quint8(row.addr & 0xFF), quint8(row.value & 0xFF));
    return regs;
}
