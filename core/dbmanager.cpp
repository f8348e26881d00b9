/*
 * Wraps one SQLite connection to the program's database and turns each table operation into
 * parameterised SQL. Reads and single statements go through exec, which prepares, binds values by
 * position, runs the statement and hands each result row to a callback that fills records through
 * the readers of dbrecords. Multi-row writes go through write, which puts an optional delete and a
 * batch of inserts in one transaction. Every find method appends to its output without clearing
 * it. Every method returns false after logging when a statement fails. Device settings live as
 * configTable rows under keys built from a family name and a device kind.
 */
#include "dbmanager.h"

#include "appfolder.h"
#include "dbrow.h"
#include "dbstatement.h"
#include "logfile.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QVariant>

namespace {

// %1 takes the driver's error text and %2 the statement. It is filled by execFailure and by the
// BEGIN failure of runTransaction.
const char* const kExecFailure = "Exec sql is failed[error:%1][sql:%2]";

// The tables of data/schema.sql: a file without one of them is no database of this program.
const char* const kSchemaTables[] = {"chipsTable",   "groupTable",     "itemsTable",    "optionTable",
                                     "tabLinkTable", "itemsLinkTable", "registerTable", "paramTable",
                                     "testTable",    "configTable",    "mapTable",      "listTable"};

// Added to the chip description reads so that only rows whose flag column is 1 come back; rows
// with any other flag stay out of every result.
const char* const kShown = "\"flag\" = 1";
// "chipsTable" column that names the chip's document group in "mapTable".
constexpr int kDocGroupColumn = 9;

// Placeholders are positional, so the list built by insertValues for the record type must follow
// this column order exactly.
const char* const kInsertParam =
    "INSERT INTO \"paramTable\" (\"cid\", \"groups\", \"key\", \"addr\", \"value\", \"remark\") "
    "VALUES (?, ?, ?, ?, ?, ?)";
const char* const kInsertTest =
    "INSERT INTO \"testTable\" (\"cid\", \"eid\", \"enable\", \"data\", \"dataString\", \"remark\") "
    "VALUES (?, ?, ?, ?, ?, ?)";
const char* const kInsertConfig =
    "INSERT INTO \"configTable\" (\"type\", \"name\", \"c1\", \"c2\", \"c3\", \"c4\", \"c5\", \"remark\") "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertList =
    "INSERT INTO \"listTable\" (\"cid\", \"name\", \"eid\", \"value\") VALUES (?, ?, ?, ?)";

// Each writer passes one of these commit messages to write, which uses it only when the commit
// itself fails.
const char* const kCommitLower = "db commit data is failed[error:%1][sql:%2]";
const char* const kCommitTest = "Db commit data is failed [error:%1][sql:%2]";
const char* const kCommitConfig = "Db commit data is failed[error:%1][sql:%2]";

QString keyOf(const char* family, uint kind)
{
    // Four upper-case hex digits, zero padded: keyOf("network", 2) gives "network_0002" and
    // keyOf("usb", 0x1A) gives "usb_001A".
    return QString::asprintf("%s_%04X", family, kind);
}

// Prepares, binds in order and executes. On failure the query's lastError() holds the reason;
// a failed prepare is not followed by an exec, whose parameter-count error would hide it.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    // Set before prepare so the result is read once from first to last row without caching; every
    // caller here only steps forward.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

QString execFailure(const QSqlQuery& query, const QString& sql)
{
    return QString::fromLatin1(kExecFailure).arg(query.lastError().text(), sql);
}

// Null text on success, else the failure message.
QString runTransaction(QSqlDatabase& db, const QString& deleteSql, const QVariantList& deleteValues,
                       const QString& insertSql, const QVector<QVariantList>& rows, const char* commitFailure)
{
    // A failed BEGIN returns at once: nothing was started, so there is nothing to roll back.
    if (!db.transaction())
        return QString::fromLatin1(kExecFailure).arg(db.lastError().text(), QStringLiteral("BEGIN"));

    QString failure;
    {
        // The inner scope destroys the query before commit or rollback, so no statement of it is
        // still open when the transaction ends.
        QSqlQuery query(db);
        // An empty deleteSql skips the delete and goes straight to the inserts, which is how the
        // plain add methods reuse this function.
        if (!deleteSql.isEmpty() && !run(query, deleteSql, deleteValues)) {
            failure = execFailure(query, deleteSql);
        } else {
            // Releases the delete statement before the same query object is prepared again with
            // the insert.
            query.finish();
            query.setForwardOnly(true);
            if (!query.prepare(insertSql)) {
                failure = execFailure(query, insertSql);
            } else {
                // The insert is prepared once and re-bound per row. With no rows nothing is
                // inserted, and the call still commits, so a replace with an empty list just
                // deletes the old rows.
                for (const QVariantList& row : rows) {
                    for (int i = 0; i < row.size(); ++i)
                        query.bindValue(i, row.at(i));
                    if (!query.exec()) {
                        failure = execFailure(query, insertSql);
                        break;
                    }
                }
            }
        }
        query.finish();
    }

    // The first failing statement stops the loop; the rollback undoes the delete and any rows
    // already inserted.
    if (!failure.isNull()) {
        db.rollback();
        return failure;
    }
    if (!db.commit()) {
        failure = QString::fromLatin1(commitFailure).arg(db.lastError().text(), insertSql);
        // Leaving the transaction open would make every later writer of this object fail to begin.
        db.rollback();
        return failure;
    }
    // Success is a null QString, which the caller tests with isNull. Every failure message holds
    // text, so it is never null.
    return QString();
}

template <typename Record> std::function<void(DbRow&)> appendTo(QVector<Record>& out)
{
    // The lambda keeps a reference to out, so it may only run while that vector lives; each use
    // here is consumed inside one exec call.
    return [&out](DbRow& row) {
        Record record;
        row >> record;
        out.append(record);
    };
}

template <typename Record> QVector<QVariantList> insertRows(const QVector<Record>& records)
{
    QVector<QVariantList> rows;
    rows.reserve(records.size());
    for (const Record& r : records)
        rows.append(insertValues(r));
    return rows;
}

// Device entries are the configTable rows of one key.
template <typename Entry>
QVector<S_ConfigTable> configRows(const QString& type, const QVector<Entry>& entries)
{
    QVector<S_ConfigTable> rows;
    rows.reserve(entries.size());
    for (const Entry& e : entries)
        rows.append(configRow(type, e));
    return rows;
}

// Returns whether the read succeeded but appends every row collected either way. The converter
// maps each configTable row to the family's entry type.
template <typename Entry>
bool findEntries(DbManager& db, QVector<Entry>& out, const QString& type,
                 Entry (*entry)(const S_ConfigTable&))
{
    QVector<S_ConfigTable> rows;
    const bool ok = db.findConfigTable(rows, type);
    for (const S_ConfigTable& c : qAsConst(rows))
        out.append(entry(c));
    return ok;
}

// For groups, key and addr the value 255 stands for "any"; for cid it is -1.
DbStatement paramFilters(DbStatement statement, int cid, int groups, int key, int addr)
{
    // paramFilters(s, 3, 255, 7, 255) filters on cid = 3 and key = 7 only. Every argument at its
    // "any" value adds no filter.
    return statement.equal("cid", cid, cid != -1)
        .equal("groups", groups, groups != 255)
        .equal("key", key, key != 255)
        .equal("addr", addr, addr != 255);
}

DbStatement configKey(DbStatement statement, const QString& type)
{
    return statement.equal("type", dbText(type));
}

} // namespace

DbManager::DbManager(QObject* parent) : QObject(parent)
{
    // The thread's address in decimal, for example "sqlite3_140231" plus digits. Two live objects
    // on one thread would share this name.
    connectionName =
        QStringLiteral("sqlite3_") + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
    // The open result is not kept; callers check isOpen, and isZavixDatabase, before use.
    open(databasePath());
}

QString DbManager::databasePath()
{
    return appFilePath(QStringLiteral("data/zavix.db"));
}

DbManager::~DbManager()
{
    close();
}

bool DbManager::exec(const char* function, const QString& sql, const QVariantList& values,
                     const std::function<void(DbRow&)>& eachRow)
{
    // Bound to this object's named connection, so a closed or failed connection fails here and is
    // logged.
    QSqlQuery query(db);
    if (!run(query, sql, values)) {
        logFailure(__LINE__, QString::fromLatin1(metaObject()->className()), QString::fromLatin1(function),
                   execFailure(query, sql));
        return false;
    }
    // Without a callback the result rows are never stepped. A statement that matches nothing still
    // returns true.
    while (eachRow && query.next()) {
        DbRow row(query);
        eachRow(row);
    }
    return true;
}

bool DbManager::write(const char* function, const QString& deleteSql, const QVariantList& deleteValues,
                      const char* insertSql, const QVector<QVariantList>& rows, const char* commitFailure)
{
    const QString failure =
        runTransaction(db, deleteSql, deleteValues, QString::fromLatin1(insertSql), rows, commitFailure);
    if (failure.isNull())
        return true;
    logFailure(__LINE__, QString::fromLatin1(metaObject()->className()), QString::fromLatin1(function),
               failure);
    return false;
}

bool DbManager::open(const QString& path)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // SQLite would create a missing file, and an empty file serves nobody: every later start would
    // find it and stay empty. "mode=rw" opens read-write without create.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    const bool ok = db.open();
    if (!ok)
        ZAVIX_LOG_FAILURE(QStringLiteral("Open sqlite3 db is failed![%1]").arg(path));
    return ok;
}

bool DbManager::close()
{
    if (db.isValid()) {
        db.close();
        // The handle is dropped first because removeDatabase expects no QSqlDatabase object to
        // still refer to the connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    return true;
}

bool DbManager::isOpen() const
{
    return db.isOpen();
}

bool DbManager::isZavixDatabase()
{
    QSet<QString> tables;
    // A failed read of sqlite_master means the file is unreadable as a database, logged by exec.
    const bool listed =
        exec(__func__, QStringLiteral("SELECT \"name\" FROM \"sqlite_master\" WHERE \"type\" = 'table'"), {},
             [&tables](DbRow& row) {
                 QString name;
                 row >> name;
                 tables.insert(name);
             });
    // SQLite refuses to read a file shorter than its header says, so a file cut short fails here too.
    if (!listed)
        return false;
    // Only presence is checked: extra tables are allowed, and column layouts are not compared.
    for (const char* table : kSchemaTables) {
        if (!tables.contains(QLatin1String(table)))
            return false;
    }
    return true;
}

// ---- Chip description tables ----

bool DbManager::findChipsTable(QVector<S_ChipsTable>& out, int cid, const QString& name)
{
    const DbStatement s = DbStatement::select("chipsTable", "\"cid\"")
                              .where(kShown)
                              .equal("cid", cid, cid != -1)
                              .equal("name", dbText(name), !name.isEmpty());
    // For each chip row a second query on the same connection fills its documents from mapTable
    // while the outer result is still being read.
    return exec(__func__, s.sql(), s.values(), [&](DbRow& row) {
        S_ChipsTable chip;
        row >> chip;
        const QString docGroup = row.textAt(kDocGroupColumn);
        // An empty group must not read the documents of every group.
        if (!docGroup.isEmpty())
            findMapTable(chip.documents, docGroup);
        out.append(chip);
    });
}

bool DbManager::findGroupTable(QVector<S_GroupTable>& out, int cid, int page)
{
    const DbStatement s = DbStatement::select("groupTable")
                              .where(kShown)
                              .equal("cid", cid, cid != -1)
                              .equal("page", page, page != -1);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::findItemsTable(QVector<S_ItemsTable>& out, int cid, int gid, int eid)
{
    const DbStatement s = DbStatement::select("itemsTable")
                              .where(kShown)
                              .equal("cid", cid, cid != -1)
                              .equal("gid", gid, gid != -1)
                              .equal("eid", eid, eid != -1);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::findOptionTable(QVector<S_OptionTable>& out, int oid)
{
    // Any negative oid adds no filter and reads every option row.
    const DbStatement s = DbStatement::select("optionTable").equal("oid", oid, oid >= 0);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::findChipOptionTable(QVector<S_OptionTable>& out, int cid)
{
    const DbStatement s = DbStatement::select("optionTable")
                              .where("\"oid\" IN (SELECT \"oid\" FROM \"itemsTable\" WHERE \"cid\" = ? "
                                     "UNION SELECT \"oid\" FROM \"itemsLinkTable\" WHERE \"cid\" = ?)");
    // The subquery has two placeholders, so cid is bound twice. UNION removes duplicate oids
    // before the IN test.
    return exec(__func__, s.sql(), {cid, cid}, appendTo(out));
}

bool DbManager::findTabLinkTable(QVector<S_TabLinkTable>& out, int cid, int eid)
{
    const DbStatement s =
        DbStatement::select("tabLinkTable").equal("cid", cid, cid != -1).equal("eid", eid, eid != -1);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::findItemsLinkTable(QVector<S_ItemsLinkTable>& out, int cid, int activeEid)
{
    const DbStatement s = DbStatement::select("itemsLinkTable")
                              .equal("cid", cid, cid != -1)
                              .equal("activeEid", activeEid, activeEid != -1);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::findRegTable(QVector<S_RegisterTable>& out, int cid, int rid)
{
    const DbStatement s =
        DbStatement::select("registerTable").equal("cid", cid, cid != -1).equal("rid", rid, rid != -1);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

// ---- Presets ----

bool DbManager::findParamTable(QVector<S_ParamTable>& out, int cid, int groups, int key, int addr)
{
    const DbStatement s = paramFilters(DbStatement::select("paramTable"), cid, groups, key, addr);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::delParamTable(int cid, int groups, int key, int addr)
{
    const DbStatement s = paramFilters(DbStatement::remove("paramTable"), cid, groups, key, addr);
    // Uses the same "any" values as findParamTable, so the arguments that select rows to read
    // select the same rows to delete.
    return exec(__func__, s.sql(), s.values());
}

bool DbManager::addParamTable(const QVector<S_ParamTable>& rows)
{
    return write(__func__, QString(), {}, kInsertParam, insertRows(rows), kCommitLower);
}

bool DbManager::replaceParamTable(int cid, int groups, const QVector<S_ParamTable>& rows)
{
    // Both filters apply unconditionally here: cid -1 or groups 255 match only rows that actually
    // hold those values.
    const DbStatement removal = DbStatement::remove("paramTable").equal("cid", cid).equal("groups", groups);
    return write(__func__, removal.sql(), removal.values(), kInsertParam, insertRows(rows), kCommitLower);
}

// ---- Bench test settings ----

bool DbManager::findTestTable(QVector<S_TestTable>& out, int cid, int eid)
{
    const DbStatement s =
        DbStatement::select("testTable").equal("cid", cid, cid != -1).equal("eid", eid, eid != -1);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::addTestTable(const QVector<S_TestTable>& rows)
{
    return write(__func__, QString(), {}, kInsertTest, insertRows(rows), kCommitTest);
}

bool DbManager::updateTestTable(const S_TestTable& row)
{
    const QString sql =
        QStringLiteral("UPDATE \"testTable\" SET \"enable\" = ?, \"data\" = ?, \"dataString\" = ?, "
                       "\"remark\" = ? WHERE \"cid\" = ? AND \"eid\" = ?");
    // Binding order follows the placeholders: four SET values, then cid and eid. An UPDATE that
    // matches no row still succeeds.
    return exec(__func__, sql,
                {row.enable, row.data, dbText(row.dataString), dbText(row.remark), row.cid, row.eid});
}

bool DbManager::delTestTable(int cid, int eid)
{
    // cid is always filtered; eid -1 deletes every test row of that chip.
    const DbStatement s = DbStatement::remove("testTable").equal("cid", cid).equal("eid", eid, eid != -1);
    return exec(__func__, s.sql(), s.values());
}

// ---- Device settings ----

bool DbManager::findConfigTable(QVector<S_ConfigTable>& out, const QString& type)
{
    const DbStatement s = configKey(DbStatement::select("configTable"), type);
    return exec(__func__, s.sql(), s.values(), appendTo(out));
}

bool DbManager::addConfigTable(const QVector<S_ConfigTable>& rows)
{
    return write(__func__, QString(), {}, kInsertConfig, insertRows(rows), kCommitConfig);
}

bool DbManager::delConfigTable(const QString& type)
{
    const DbStatement s = configKey(DbStatement::remove("configTable"), type);
    return exec(__func__, s.sql(), s.values());
}

bool DbManager::findConfigFlag(uint kind)
{
    QVector<S_ConfigTable> rows;
    // A failed read and a missing key both read as off.
    if (!findConfigTable(rows, keyOf("config_flag", kind)) || rows.isEmpty())
        return false;
    bool ok = false;
    // Only the first row counts. c1 "1" or "12" gives true; "0", "" or "on" gives false.
    const int value = rows.first().c1.toInt(&ok, 10);
    return ok && value != 0;
}

bool DbManager::setConfigFlag(uint kind, bool on)
{
    S_ConfigTable row;
    row.type = keyOf("config_flag", kind);
    row.c1 = on ? QStringLiteral("1") : QStringLiteral("0");
    // Replacing instead of inserting keeps at most the one row this method writes under the key.
    return replaceConfigRows(__func__, row.type, {row});
}

bool DbManager::setNetworkTable(const QVector<S_NetworkTable>& rows, uint kind)
{
    const QString key = keyOf("network", kind);
    // All entries of one device kind are rewritten together; entries not in rows disappear.
    return replaceConfigRows(__func__, key, configRows(key, rows));
}

bool DbManager::setUsbTable(const QVector<S_UsbTable>& rows, uint kind)
{
    const QString key = keyOf("usb", kind);
    return replaceConfigRows(__func__, key, configRows(key, rows));
}

// A key's rows go in one transaction: a failed insert keeps the old rows instead of leaving the
// device without settings.
bool DbManager::replaceConfigRows(const char* function, const QString& type,
                                  const QVector<S_ConfigTable>& rows)
{
    const DbStatement removal = configKey(DbStatement::remove("configTable"), type);
    return write(function, removal.sql(), removal.values(), kInsertConfig, insertRows(rows), kCommitConfig);
}

bool DbManager::findNetworkTable(QVector<S_NetworkTable>& out, uint kind)
{
    return findEntries(*this, out, keyOf("network", kind), networkEntry);
}

bool DbManager::findUsbTable(QVector<S_UsbTable>& out, uint kind)
{
    return findEntries(*this, out, keyOf("usb", kind), usbEntry);
}

// ---- Key/value texts ----

QString DbManager::findMapTable(const QString& key)
{
    const DbStatement s = DbStatement::select("mapTable").equal("key", dbText(key));
    QString value;
    // When no row matches, value stays a null QString. A matching row with NULL becomes an empty,
    // non-null text, so callers tell "missing" from "empty" with isNull.
    exec(__func__, s.sql(), s.values(), [&value](DbRow& row) {
        QString rowKey;
        row >> rowKey >> value;
        // A row whose value is NULL still counts as found.
        if (value.isNull())
            value = QString::fromLatin1("");
    });
    return value;
}

bool DbManager::findMapTable(QHash<QString, QString>& out, const QString& groups)
{
    // An empty groups reads every row of the table.
    const DbStatement s = DbStatement::select("mapTable").equal("groups", dbText(groups), !groups.isEmpty());
    return exec(__func__, s.sql(), s.values(), [&out](DbRow& row) {
        QString key;
        QString value;
        row >> key >> value;
        // A key met twice keeps the value of the last row read.
        out.insert(key, value);
    });
}

bool DbManager::updateMapTable(const QString& key, const QString& value, const QString& groups)
{
    // An empty groups leaves the stored groups column unchanged instead of clearing it.
    if (groups.isEmpty())
        return exec(__func__, QStringLiteral("UPDATE \"mapTable\" SET \"value\" = ? WHERE \"key\" = ?"),
                    {dbText(value), dbText(key)});
    return exec(__func__,
                QStringLiteral("UPDATE \"mapTable\" SET \"value\" = ?, \"groups\" = ? WHERE \"key\" = ?"),
                {dbText(value), dbText(groups), dbText(key)});
}

bool DbManager::addMapTable(const QString& key, const QString& value, const QString& groups)
{
    // Adds a row without checking for an existing key; updateMapTable is the path for keys already
    // present.
    return exec(__func__,
                QStringLiteral("INSERT INTO \"mapTable\" (\"key\", \"value\", \"groups\") VALUES (?, ?, ?)"),
                {dbText(key), dbText(value), dbText(groups)});
}

// ---- Named configurations ----

bool DbManager::findListNameTable(QStringList& out, int cid)
{
    // Each name once, in the order of its first row.
    const QString sql = QStringLiteral(
        "SELECT \"name\" FROM \"listTable\" WHERE \"cid\" = ? GROUP BY \"name\" ORDER BY MIN(rowid)");
    return exec(__func__, sql, {cid}, [&out](DbRow& row) {
        QString name;
        row >> name;
        out.append(name);
    });
}

bool DbManager::findListTable(QMap<int, QString>& out, int cid, const QString& name)
{
    const DbStatement s =
        DbStatement::select("listTable").equal("cid", cid).equal("name", dbText(name), !name.isEmpty());
    // An empty name reads every configuration of the chip into one map.
    return exec(__func__, s.sql(), s.values(), [&out](DbRow& row) {
        int rowCid = 0;
        QString rowName;
        int eid = 0;
        QString value;
        // cid and name are read only to move the cursor on to the eid and value columns.
        row >> rowCid >> rowName >> eid >> value;
        // When rows share an eid, the last one read wins.
        out.insert(eid, value);
    });
}

bool DbManager::addListTable(int cid, const QString& name, const QMap<int, QString>& values)
{
    QVector<QVariantList> rows;
    rows.reserve(values.size());
    // QMap iterates in ascending key order, so the rows are inserted by ascending eid.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.append({cid, dbText(name), it.key(), dbText(it.value())});
    return write(__func__, QString(), {}, kInsertList, rows, kCommitLower);
}

bool DbManager::delListTable(int cid, const QString& name)
{
    // name is always filtered, so an empty name deletes only rows stored with an empty name.
    const DbStatement s = DbStatement::remove("listTable").equal("cid", cid).equal("name", dbText(name));
    return exec(__func__, s.sql(), s.values());
}
