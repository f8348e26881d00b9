#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

class DbRow;

// One record per database table row, copied by value. Fields follow the table's column order (the
// two item tables: their own columns, then those of S_ItemText).
// Beside each record: its row reader (`row >> record` takes the record's columns in that order) and,
// for the tables the program writes, the values of its INSERT in column order.

struct S_ChipsTable
{
    int cid = 0;
    int kind = 0;
    QString name;
    QString function;
    QString band;
    QString modulation;
    QString dataRate;
    QString package;
    int flags = 0;
    int c10 = 0;
    QString remark;
    QHash<QString, QString> documents; // menu text -> document file name, from mapTable
};

// The document group (column 10) is not a field: DbManager reads it apart to fill `documents`.
DbRow& operator>>(DbRow& row, S_ChipsTable& record);

struct S_GroupTable
{
    int cid = 0;
    int gid = 0;
    int type = 0;
    QString title;
    QString tabText;
    QString c5;
};

DbRow& operator>>(DbRow& row, S_GroupTable& record);

// The columns both item tables end with, in this order: how an item shows (enabled, name, range,
// value, unit). An item link puts its non-empty ones over the linked item's own.
struct S_ItemText
{
    int enable = 0;
    QString name;
    QString min;
    QString max;
    QString value;
    QString unit;
    QString remark;
};

DbRow& operator>>(DbRow& row, S_ItemText& record);

// Its own columns come first, then those of S_ItemText.
struct S_ItemsTable : S_ItemText
{
    int cid = 0;
    int gid = 0;
    int eid = 0;
    int oid = 0;
    int row = 0;
    int column = 0;
};

DbRow& operator>>(DbRow& row, S_ItemsTable& record);

struct S_OptionTable
{
    int oid = 0;
    int value = 0;
    QString text;
    QString pattern;
};

DbRow& operator>>(DbRow& row, S_OptionTable& record);

struct S_TabLinkTable
{
    int cid = 0;
    int c1 = 0;
    int eid = 0;
    int index = 0;
    int gid = 0;
    QString remark;
};

DbRow& operator>>(DbRow& row, S_TabLinkTable& record);

// Its own columns come first, then those of S_ItemText.
struct S_ItemsLinkTable : S_ItemText
{
    int cid = 0;
    int c1 = 0;
    int activeEid = 0;
    int index = 0;
    int eid = 0;
    int oid = 0;
};

DbRow& operator>>(DbRow& row, S_ItemsLinkTable& record);

struct S_RegisterTable
{
    int cid = 0;
    int rid = 0;
    int addr = 0;
    int value = 0;
    QString remark;
};

DbRow& operator>>(DbRow& row, S_RegisterTable& record);

struct S_ParamTable
{
    int cid = 0;
    int groups = 0;
    int key = 0;
    int addr = 0;
    int value = 0;
    QString remark;
};

DbRow& operator>>(DbRow& row, S_ParamTable& record);
QVariantList insertValues(const S_ParamTable& record);

struct S_TestTable
{
    int cid = 0;
    int eid = 0;
    int enable = 0;
    int data = 0;
    QString dataString;
    QString remark;
};

DbRow& operator>>(DbRow& row, S_TestTable& record);
QVariantList insertValues(const S_TestTable& record);

struct S_ConfigTable
{
    QString type;
    QString name;
    QString c1;
    QString c2;
    QString c3;
    QString c4;
    QString c5;
    QString remark;
};

DbRow& operator>>(DbRow& row, S_ConfigTable& record);
QVariantList insertValues(const S_ConfigTable& record);

struct S_NetworkTable
{
    QString idn;
    QString ip;
    int port = 0;
    QString remark;
};

// Stored as configTable rows of one key: c1 the identity, c2 the address, c3 the port (a text that
// is no decimal number reads as 0), remark.
S_NetworkTable networkEntry(const S_ConfigTable& row);
S_ConfigTable configRow(const QString& type, const S_NetworkTable& entry);

struct S_UsbTable
{
    QString deviceName;
    QString interfaceType;
    QString vendorId;
    QString productId;
    QString serialNumber;
    QString deviceType;
    QString remark;
};

// Stored as configTable rows of one key: name the device name, c1 to c5 the interface type, vendor
// id, product id, serial number and device type, remark.
S_UsbTable usbEntry(const S_ConfigTable& row);
S_ConfigTable configRow(const QString& type, const S_UsbTable& entry);

// Device kinds number the configTable keys "config_flag_%04X", "network_%04X" and "usb_%04X".
enum DeviceKind : unsigned
{
    DeviceSerial = 1,
    DeviceSpectrumAnalyzer = 2,
    DeviceSignalGenerator = 3,
    DeviceAmmeter = 4,
    DevicePowerSupply = 5,
    DeviceScope = 6,
};
