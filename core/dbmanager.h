#pragma once

#include "dbrecords.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

class DbRow;

// The only access path to data/zavix.db. Create one per task, use it in the creating thread and
// delete it: the connection is named after the thread, so at most one may be alive per thread.
class DbManager : public QObject
{
    Q_OBJECT
public:
    explicit DbManager(QObject* parent = nullptr);
    ~DbManager() override;

    // The file every DbManager opens: <application folder>/data/zavix.db.
    static QString databasePath();

    // Opens an existing database file; a missing one is never created.
    bool open(const QString& path);
    // Also ends a connection whose open failed, so the thread's next object registers it afresh.
    bool close();
    bool isOpen() const;
    // True when the open file holds every table of the program's schema (data/schema.sql); false for
    // an empty, cut short or foreign file. A failed read is logged.
    bool isZavixDatabase();

    // Chip description tables (read-only).
    bool findChipsTable(QVector<S_ChipsTable>& out, int cid, const QString& name);
    bool findGroupTable(QVector<S_GroupTable>& out, int cid, int page);
    bool findItemsTable(QVector<S_ItemsTable>& out, int cid, int gid, int eid);
    bool findOptionTable(QVector<S_OptionTable>& out, int oid);
    // The option rows of every list and format that the chip's items and item links name.
    bool findChipOptionTable(QVector<S_OptionTable>& out, int cid);
    bool findTabLinkTable(QVector<S_TabLinkTable>& out, int cid, int eid);
    bool findItemsLinkTable(QVector<S_ItemsLinkTable>& out, int cid, int activeEid);
    bool findRegTable(QVector<S_RegisterTable>& out, int cid, int rid);

    // Presets: 255 means any value for groups, key and addr; -1 means any only for cid.
    bool findParamTable(QVector<S_ParamTable>& out, int cid, int groups, int key, int addr);
    bool delParamTable(int cid, int groups, int key, int addr);
    bool addParamTable(const QVector<S_ParamTable>& rows);
    // Every row of the chip's group replaced by `rows` in one transaction: a failure keeps the old rows.
    bool replaceParamTable(int cid, int groups, const QVector<S_ParamTable>& rows);

    // Bench test settings.
    bool findTestTable(QVector<S_TestTable>& out, int cid, int eid);
    bool addTestTable(const QVector<S_TestTable>& rows);
    bool updateTestTable(const S_TestTable& row);
    bool delTestTable(int cid, int eid);

    // Device settings.
    bool findConfigTable(QVector<S_ConfigTable>& out, const QString& type);
    bool addConfigTable(const QVector<S_ConfigTable>& rows);
    bool delConfigTable(const QString& type);
    bool findConfigFlag(uint kind);
    bool setConfigFlag(uint kind, bool on);
    bool setNetworkTable(const QVector<S_NetworkTable>& rows, uint kind);
    bool setUsbTable(const QVector<S_UsbTable>& rows, uint kind);
    bool findNetworkTable(QVector<S_NetworkTable>& out, uint kind);
    bool findUsbTable(QVector<S_UsbTable>& out, uint kind);

    // Key/value texts: the program version and the chips' document lists.
    QString findMapTable(const QString& key);
    bool findMapTable(QHash<QString, QString>& out, const QString& groups);
    bool updateMapTable(const QString& key, const QString& value, const QString& groups);
    bool addMapTable(const QString& key, const QString& value, const QString& groups);

    // Named configurations.
    bool findListNameTable(QStringList& out, int cid);
    bool findListTable(QMap<int, QString>& out, int cid, const QString& name);
    bool addListTable(int cid, const QString& name, const QMap<int, QString>& values);
    bool delListTable(int cid, const QString& name);

private:
    // Every statement outside the transaction writers: prepared, bound in order, executed, and each
    // result row handed to eachRow. A failure is logged under `function`.
    bool exec(const char* function, const QString& sql, const QVariantList& values,
              const std::function<void(DbRow&)>& eachRow = {});
    // One transaction: the delete (when deleteSql is not empty), one insert per row, commit. Any
    // failure rolls the whole call back, so the old rows survive, and is logged under `function`.
    bool write(const char* function, const QString& deleteSql, const QVariantList& deleteValues,
               const char* insertSql, const QVector<QVariantList>& rows, const char* commitFailure);
    // The configTable rows of one key replaced by `rows`.
    bool replaceConfigRows(const char* function, const QString& type, const QVector<S_ConfigTable>& rows);

    QString connectionName;
    QSqlDatabase db;
};
