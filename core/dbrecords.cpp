/*
 * Copies query columns into the record structs in column order and builds the value lists that the
 * inserts bind. It also converts configTable rows to and from the network and USB device entries.
 * Each reader returns the row so calls chain, and reading goes strictly left to right.
 */
#include "dbrecords.h"

#include "dbrow.h"
#include "dbstatement.h"

DbRow& operator>>(DbRow& row, S_ChipsTable& r)
{
    row >> r.cid >> r.kind >> r.name >> r.function >> r.band >> r.modulation >> r.dataRate >> r.package >>
        r.flags;
    // Column index 9, the document group, is skipped: DbManager reads it with textAt and fills
    // documents from mapTable.
    return row.skip() >> r.c10 >> r.remark;
}

DbRow& operator>>(DbRow& row, S_GroupTable& r)
{
    return row >> r.cid >> r.gid >> r.type >> r.title >> r.tabText >> r.c5;
}

DbRow& operator>>(DbRow& row, S_ItemText& r)
{
    return row >> r.enable >> r.name >> r.min >> r.max >> r.value >> r.unit >> r.remark;
}

DbRow& operator>>(DbRow& row, S_ItemsTable& r)
{
    // After the item's own six columns, the cast hands the same row to the S_ItemText reader,
    // which takes the remaining seven.
    return row >> r.cid >> r.gid >> r.eid >> r.oid >> r.row >> r.column >> static_cast<S_ItemText&>(r);
}

DbRow& operator>>(DbRow& row, S_OptionTable& r)
{
    return row >> r.oid >> r.value >> r.text >> r.pattern;
}

DbRow& operator>>(DbRow& row, S_TabLinkTable& r)
{
    return row >> r.cid >> r.c1 >> r.eid >> r.index >> r.gid >> r.remark;
}

DbRow& operator>>(DbRow& row, S_ItemsLinkTable& r)
{
    return row >> r.cid >> r.c1 >> r.activeEid >> r.index >> r.eid >> r.oid >> static_cast<S_ItemText&>(r);
}

DbRow& operator>>(DbRow& row, S_RegisterTable& r)
{
    return row >> r.cid >> r.rid >> r.addr >> r.value >> r.remark;
}

DbRow& operator>>(DbRow& row, S_ParamTable& r)
{
    return row >> r.cid >> r.groups >> r.key >> r.addr >> r.value >> r.remark;
}

QVariantList insertValues(const S_ParamTable& r)
{
    return {r.cid, r.groups, r.key, r.addr, r.value, dbText(r.remark)};
}

DbRow& operator>>(DbRow& row, S_TestTable& r)
{
    return row >> r.cid >> r.eid >> r.enable >> r.data >> r.dataString >> r.remark;
}

QVariantList insertValues(const S_TestTable& r)
{
    return {r.cid, r.eid, r.enable, r.data, dbText(r.dataString), dbText(r.remark)};
}

DbRow& operator>>(DbRow& row, S_ConfigTable& r)
{
    return row >> r.type >> r.name >> r.c1 >> r.c2 >> r.c3 >> r.c4 >> r.c5 >> r.remark;
}

QVariantList insertValues(const S_ConfigTable& r)
{
    return {dbText(r.type), dbText(r.name), dbText(r.c1), dbText(r.c2),
            dbText(r.c3),   dbText(r.c4),   dbText(r.c5), dbText(r.remark)};
}

S_NetworkTable networkEntry(const S_ConfigTable& row)
{
    // The port is parsed as decimal: "5025" gives 5025, while "0x13A1" or "" gives 0.
    return {row.c1, row.c2, row.c3.toInt(nullptr, 10), row.remark};
}

S_ConfigTable configRow(const QString& type, const S_NetworkTable& entry)
{
    // The name, c4 and c5 columns are left null, and the port is written back as decimal text.
    return {type,      QString(), entry.idn,   entry.ip, QString::number(entry.port),
            QString(), QString(), entry.remark};
}

S_UsbTable usbEntry(const S_ConfigTable& row)
{
    // The device name comes from the name column; the other fields take c1 to c5 in order.
    return {row.name, row.c1, row.c2, row.c3, row.c4, row.c5, row.remark};
}

S_ConfigTable configRow(const QString& type, const S_UsbTable& entry)
{
    return {type,
            entry.deviceName,
            entry.interfaceType,
            entry.vendorId,
            entry.productId,
            entry.serialNumber,
            entry.deviceType,
            entry.remark};
}
