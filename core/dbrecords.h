#pragma once

#include <QHash>
#include <QString>

// One record per database table row, copied by value. Fields follow the table's column order.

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

struct S_GroupTable
{
    int cid = 0;
    int gid = 0;
    int type = 0;
    QString title;
    QString tabText;
    QString c5;
};

struct S_ItemsTable
{
    int cid = 0;
    int gid = 0;
    int eid = 0;
    int oid = 0;
    int row = 0;
    int column = 0;
    int enable = 0;
    QString name;
    QString min;
    QString max;
    QString value;
    QString unit;
    QString remark;
};

struct S_OptionTable
{
    int oid = 0;
    int value = 0;
    QString text;
    QString pattern;
};

struct S_TabLinkTable
{
    int cid = 0;
    int c1 = 0;
    int eid = 0;
    int index = 0;
    int gid = 0;
    QString remark;
};

struct S_ItemsLinkTable
{
    int cid = 0;
    int c1 = 0;
    int activeEid = 0;
    int index = 0;
    int eid = 0;
    int oid = 0;
    int enable = 0;
    QString name;
    QString min;
    QString max;
    QString value;
    QString unit;
    QString remark;
};

struct S_RegisterTable
{
    int cid = 0;
    int rid = 0;
    int addr = 0;
    int value = 0;
    QString remark;
};

struct S_ParamTable
{
    int cid = 0;
    int groups = 0;
    int key = 0;
    int addr = 0;
    int value = 0;
    QString remark;
};

struct S_TestTable
{
    int cid = 0;
    int eid = 0;
    int enable = 0;
    int data = 0;
    QString dataString;
    QString remark;
};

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

struct S_NetworkTable
{
    QString idn;
    QString ip;
    int port = 0;
    QString remark;
};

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

// Device kinds number the configTable keys "config_flag_%04X", "network_%04X" and "usb_%04X".
enum DeviceKind : unsigned {
    DeviceSerial = 1,
    DeviceSpectrumAnalyzer = 2,
    DeviceSignalGenerator = 3,
    DeviceAmmeter = 4,
    DevicePowerSupply = 5,
    DeviceScope = 6,
};
