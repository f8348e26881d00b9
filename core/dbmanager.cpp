#include "dbmanager.h"

#include "appfolder.h"
#include "logfile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {

const char* const kExecFailure = "Exec sql is failed[error:%1][sql:%2]";

// A null QString would be bound as SQL NULL; the tables keep empty texts instead.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(value);
}

QString keyOf(const char* family, uint kind)
{
    return QString::asprintf("%s_%04X", family, kind);
}

// Prepares, binds in order and executes. On failure the query's lastError() holds the reason;
// a failed prepare is not followed by an exec, whose parameter-count error would hide it.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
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

// Filter clauses come from fixed text only; the values travel as bound parameters.
void addFilter(QString& where, QVariantList& values, const char* clause, const QVariant& value)
{
    where += where.isEmpty() ? QLatin1String(" WHERE ") : QLatin1String(" AND ");
    where += QLatin1String(clause);
    values << value;
}

// One transaction: an optional delete, then one insert per row, then commit. Any failure rolls the
// whole call back, so the old rows survive. Returns a null text on success, else the failure message.
QString runTransaction(QSqlDatabase& db, const QString& deleteSql, const QVariantList& deleteValues,
                       const QString& insertSql, const QVector<QVariantList>& rows, const char* commitFailure)
{
    if (!db.transaction())
        return QString::fromLatin1(kExecFailure).arg(db.lastError().text(), QStringLiteral("BEGIN"));

    QString failure;
    {
        QSqlQuery query(db);
        if (!deleteSql.isEmpty() && !run(query, deleteSql, deleteValues)) {
            failure = execFailure(query, deleteSql);
        } else {
            query.finish();
            query.setForwardOnly(true);
            if (!query.prepare(insertSql)) {
                failure = execFailure(query, insertSql);
            } else {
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
    return QString();
}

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
const char* const kDeleteConfig = "DELETE FROM \"configTable\" WHERE \"type\" = ?";

const char* const kCommitLower = "db commit data is failed[error:%1][sql:%2]";
const char* const kCommitTest = "Db commit data is failed [error:%1][sql:%2]";
const char* const kCommitConfig = "Db commit data is failed[error:%1][sql:%2]";

QVector<QVariantList> configRows(const QVector<S_ConfigTable>& rows)
{
    QVector<QVariantList> values;
    values.reserve(rows.size());
    for (const S_ConfigTable& r : rows)
        values.append({text(r.type), text(r.name), text(r.c1), text(r.c2), text(r.c3), text(r.c4), text(r.c5),
                       text(r.remark)});
    return values;
}

} // namespace

DbManager::DbManager(QObject* parent) : QObject(parent)
{
    connectionName =
        QStringLiteral("sqlite3_") + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
    open(appFilePath(QStringLiteral("data/zavix.db")));
}

// Every statement outside the transaction writers goes through here, so each failure is logged once,
// under the name of the method that ran it.
bool DbManager::exec(QSqlQuery& query, const char* function, const QString& sql, const QVariantList& values)
{
    if (run(query, sql, values))
        return true;
    logFailure(__LINE__, QString::fromLatin1(metaObject()->className()), QString::fromLatin1(function),
               execFailure(query, sql));
    return false;
}

DbManager::~DbManager()
{
    close();
}

bool DbManager::open(const QString& path)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    const bool ok = db.open();
    if (!ok)
        ZAVIX_LOG_FAILURE(QStringLiteral("Open sqlite3 db is failed![%1]").arg(path));
    return ok;
}

bool DbManager::close()
{
    if (db.isOpen()) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    return true;
}

// ---- Chip description tables ----

bool DbManager::findChipsTable(QVector<S_ChipsTable>& out, int cid, const QString& name)
{
    QString where = QStringLiteral(" WHERE \"flag\" = 1");
    QVariantList values;
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (!name.isEmpty())
        addFilter(where, values, "\"name\" = ?", text(name));
    const QString sql =
        QStringLiteral("SELECT * FROM \"chipsTable\"") + where + QStringLiteral(" ORDER BY \"cid\"");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_ChipsTable r;
        r.cid = query.value(0).toInt();
        r.kind = query.value(1).toInt();
        r.name = query.value(2).toString();
        r.function = query.value(3).toString();
        r.band = query.value(4).toString();
        r.modulation = query.value(5).toString();
        r.dataRate = query.value(6).toString();
        r.package = query.value(7).toString();
        r.flags = query.value(8).toInt();
        const QString docGroup = query.value(9).toString();
        // An empty group must not read the documents of every group.
        if (!docGroup.isEmpty())
            findMapTable(r.documents, docGroup);
        r.c10 = query.value(10).toInt();
        r.remark = query.value(11).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::findGroupTable(QVector<S_GroupTable>& out, int cid, int page)
{
    QString where = QStringLiteral(" WHERE \"flag\" = 1");
    QVariantList values;
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (page != -1)
        addFilter(where, values, "\"page\" = ?", page);
    const QString sql =
        QStringLiteral("SELECT * FROM \"groupTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_GroupTable r;
        r.cid = query.value(0).toInt();
        r.gid = query.value(1).toInt();
        r.type = query.value(2).toInt();
        r.title = query.value(3).toString();
        r.tabText = query.value(4).toString();
        r.c5 = query.value(5).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::findItemsTable(QVector<S_ItemsTable>& out, int cid, int gid, int eid)
{
    QString where = QStringLiteral(" WHERE \"flag\" = 1");
    QVariantList values;
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (gid != -1)
        addFilter(where, values, "\"gid\" = ?", gid);
    if (eid != -1)
        addFilter(where, values, "\"eid\" = ?", eid);
    const QString sql =
        QStringLiteral("SELECT * FROM \"itemsTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_ItemsTable r;
        r.cid = query.value(0).toInt();
        r.gid = query.value(1).toInt();
        r.eid = query.value(2).toInt();
        r.oid = query.value(3).toInt();
        r.row = query.value(4).toInt();
        r.column = query.value(5).toInt();
        r.enable = query.value(6).toInt();
        r.name = query.value(7).toString();
        r.min = query.value(8).toString();
        r.max = query.value(9).toString();
        r.value = query.value(10).toString();
        r.unit = query.value(11).toString();
        r.remark = query.value(12).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::findOptionTable(QVector<S_OptionTable>& out, int oid)
{
    QString where;
    QVariantList values;
    if (oid >= 0)
        addFilter(where, values, "\"oid\" = ?", oid);
    const QString sql =
        QStringLiteral("SELECT * FROM \"optionTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_OptionTable r;
        r.oid = query.value(0).toInt();
        r.value = query.value(1).toInt();
        r.text = query.value(2).toString();
        r.pattern = query.value(3).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::findTabLinkTable(QVector<S_TabLinkTable>& out, int cid, int eid)
{
    QString where;
    QVariantList values;
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (eid != -1)
        addFilter(where, values, "\"eid\" = ?", eid);
    const QString sql =
        QStringLiteral("SELECT * FROM \"tabLinkTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_TabLinkTable r;
        r.cid = query.value(0).toInt();
        r.c1 = query.value(1).toInt();
        r.eid = query.value(2).toInt();
        r.index = query.value(3).toInt();
        r.gid = query.value(4).toInt();
        r.remark = query.value(5).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::findItemsLinkTable(QVector<S_ItemsLinkTable>& out, int cid, int activeEid)
{
    QString where;
    QVariantList values;
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (activeEid != -1)
        addFilter(where, values, "\"activeEid\" = ?", activeEid);
    const QString sql =
        QStringLiteral("SELECT * FROM \"itemsLinkTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_ItemsLinkTable r;
        r.cid = query.value(0).toInt();
        r.c1 = query.value(1).toInt();
        r.activeEid = query.value(2).toInt();
        r.index = query.value(3).toInt();
        r.eid = query.value(4).toInt();
        r.oid = query.value(5).toInt();
        r.enable = query.value(6).toInt();
        r.name = query.value(7).toString();
        r.min = query.value(8).toString();
        r.max = query.value(9).toString();
        r.value = query.value(10).toString();
        r.unit = query.value(11).toString();
        r.remark = query.value(12).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::findRegTable(QVector<S_RegisterTable>& out, int cid, int rid)
{
    QString where;
    QVariantList values;
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (rid != -1)
        addFilter(where, values, "\"rid\" = ?", rid);
    const QString sql =
        QStringLiteral("SELECT * FROM \"registerTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_RegisterTable r;
        r.cid = query.value(0).toInt();
        r.rid = query.value(1).toInt();
        r.addr = query.value(2).toInt();
        r.value = query.value(3).toInt();
        r.remark = query.value(4).toString();
        out.append(r);
    }
    return true;
}

// ---- Presets ----

namespace {
// For groups, key and addr the value 255 stands for "any"; for cid it is -1.
void paramFilters(QString& where, QVariantList& values, int cid, int groups, int key, int addr)
{
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (groups != 255)
        addFilter(where, values, "\"groups\" = ?", groups);
    if (key != 255)
        addFilter(where, values, "\"key\" = ?", key);
    if (addr != 255)
        addFilter(where, values, "\"addr\" = ?", addr);
}
} // namespace

bool DbManager::findParamTable(QVector<S_ParamTable>& out, int cid, int groups, int key, int addr)
{
    QString where;
    QVariantList values;
    paramFilters(where, values, cid, groups, key, addr);
    const QString sql =
        QStringLiteral("SELECT * FROM \"paramTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_ParamTable r;
        r.cid = query.value(0).toInt();
        r.groups = query.value(1).toInt();
        r.key = query.value(2).toInt();
        r.addr = query.value(3).toInt();
        r.value = query.value(4).toInt();
        r.remark = query.value(5).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::delParamTable(int cid, int groups, int key, int addr)
{
    QString where;
    QVariantList values;
    paramFilters(where, values, cid, groups, key, addr);
    const QString sql = QStringLiteral("DELETE FROM \"paramTable\"") + where;

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    return true;
}

bool DbManager::addParamTable(const QVector<S_ParamTable>& rows)
{
    QVector<QVariantList> values;
    values.reserve(rows.size());
    for (const S_ParamTable& r : rows)
        values.append({r.cid, r.groups, r.key, r.addr, r.value, text(r.remark)});
    const QString failure =
        runTransaction(db, QString(), {}, QString::fromLatin1(kInsertParam), values, kCommitLower);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

bool DbManager::replaceParamTable(int cid, int groups, const QVector<S_ParamTable>& rows)
{
    QVector<QVariantList> values;
    values.reserve(rows.size());
    for (const S_ParamTable& r : rows)
        values.append({r.cid, r.groups, r.key, r.addr, r.value, text(r.remark)});
    const QString failure = runTransaction(
        db, QStringLiteral("DELETE FROM \"paramTable\" WHERE \"cid\" = ? AND \"groups\" = ?"), {cid, groups},
        QString::fromLatin1(kInsertParam), values, kCommitLower);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

// ---- Bench test settings ----

bool DbManager::findTestTable(QVector<S_TestTable>& out, int cid, int eid)
{
    QString where;
    QVariantList values;
    if (cid != -1)
        addFilter(where, values, "\"cid\" = ?", cid);
    if (eid != -1)
        addFilter(where, values, "\"eid\" = ?", eid);
    const QString sql =
        QStringLiteral("SELECT * FROM \"testTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next()) {
        S_TestTable r;
        r.cid = query.value(0).toInt();
        r.eid = query.value(1).toInt();
        r.enable = query.value(2).toInt();
        r.data = query.value(3).toInt();
        r.dataString = query.value(4).toString();
        r.remark = query.value(5).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::addTestTable(const QVector<S_TestTable>& rows)
{
    QVector<QVariantList> values;
    values.reserve(rows.size());
    for (const S_TestTable& r : rows)
        values.append({r.cid, r.eid, r.enable, r.data, text(r.dataString), text(r.remark)});
    const QString failure =
        runTransaction(db, QString(), {}, QString::fromLatin1(kInsertTest), values, kCommitTest);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

bool DbManager::updateTestTable(const S_TestTable& row)
{
    const QString sql =
        QStringLiteral("UPDATE \"testTable\" SET \"enable\" = ?, \"data\" = ?, \"dataString\" = ?, "
                       "\"remark\" = ? WHERE \"cid\" = ? AND \"eid\" = ?");
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, {row.enable, row.data, text(row.dataString), text(row.remark), row.cid, row.eid}))
        return false;
    return true;
}

bool DbManager::delTestTable(int cid, int eid)
{
    QString where;
    QVariantList values;
    addFilter(where, values, "\"cid\" = ?", cid);
    if (eid != -1)
        addFilter(where, values, "\"eid\" = ?", eid);
    const QString sql = QStringLiteral("DELETE FROM \"testTable\"") + where;

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    return true;
}

// ---- Device settings ----

bool DbManager::findConfigTable(QVector<S_ConfigTable>& out, const QString& type)
{
    const QString sql = QStringLiteral("SELECT * FROM \"configTable\" WHERE \"type\" = ? ORDER BY rowid");
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, {text(type)}))
        return false;
    while (query.next()) {
        S_ConfigTable r;
        r.type = query.value(0).toString();
        r.name = query.value(1).toString();
        r.c1 = query.value(2).toString();
        r.c2 = query.value(3).toString();
        r.c3 = query.value(4).toString();
        r.c4 = query.value(5).toString();
        r.c5 = query.value(6).toString();
        r.remark = query.value(7).toString();
        out.append(r);
    }
    return true;
}

bool DbManager::addConfigTable(const QVector<S_ConfigTable>& rows)
{
    const QString failure = runTransaction(db, QString(), {}, QString::fromLatin1(kInsertConfig),
                                           configRows(rows), kCommitConfig);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

bool DbManager::delConfigTable(const QString& type)
{
    const QString sql = QString::fromLatin1(kDeleteConfig);
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, {text(type)}))
        return false;
    return true;
}

bool DbManager::findConfigFlag(uint kind)
{
    QVector<S_ConfigTable> rows;
    if (!findConfigTable(rows, keyOf("config_flag", kind)) || rows.isEmpty())
        return false;
    bool ok = false;
    const int value = rows.first().c1.toInt(&ok, 10);
    return ok && value != 0;
}

// The three setters replace a key's rows in one transaction: a failed insert keeps the old rows
// instead of leaving the device without settings.
bool DbManager::setConfigFlag(uint kind, bool on)
{
    const QString key = keyOf("config_flag", kind);
    S_ConfigTable row;
    row.type = key;
    row.c1 = on ? QStringLiteral("1") : QStringLiteral("0");
    const QString failure =
        runTransaction(db, QString::fromLatin1(kDeleteConfig), {key}, QString::fromLatin1(kInsertConfig),
                       configRows({row}), kCommitConfig);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

bool DbManager::setNetworkTable(const QVector<S_NetworkTable>& rows, uint kind)
{
    const QString key = keyOf("network", kind);
    QVector<S_ConfigTable> configs;
    configs.reserve(rows.size());
    for (const S_NetworkTable& n : rows) {
        S_ConfigTable c;
        c.type = key;
        c.c1 = n.idn;
        c.c2 = n.ip;
        c.c3 = QString::number(n.port);
        c.remark = n.remark;
        configs.append(c);
    }
    const QString failure =
        runTransaction(db, QString::fromLatin1(kDeleteConfig), {key}, QString::fromLatin1(kInsertConfig),
                       configRows(configs), kCommitConfig);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

bool DbManager::setUsbTable(const QVector<S_UsbTable>& rows, uint kind)
{
    const QString key = keyOf("usb", kind);
    QVector<S_ConfigTable> configs;
    configs.reserve(rows.size());
    for (const S_UsbTable& u : rows) {
        S_ConfigTable c;
        c.type = key;
        c.name = u.deviceName;
        c.c1 = u.interfaceType;
        c.c2 = u.vendorId;
        c.c3 = u.productId;
        c.c4 = u.serialNumber;
        c.c5 = u.deviceType;
        c.remark = u.remark;
        configs.append(c);
    }
    const QString failure =
        runTransaction(db, QString::fromLatin1(kDeleteConfig), {key}, QString::fromLatin1(kInsertConfig),
                       configRows(configs), kCommitConfig);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

bool DbManager::findNetworkTable(QVector<S_NetworkTable>& out, uint kind)
{
    QVector<S_ConfigTable> rows;
    const bool ok = findConfigTable(rows, keyOf("network", kind));
    for (const S_ConfigTable& c : rows) {
        S_NetworkTable n;
        n.idn = c.c1;
        n.ip = c.c2;
        bool isNumber = false;
        n.port = c.c3.toInt(&isNumber, 10);
        if (!isNumber)
            n.port = 0;
        n.remark = c.remark;
        out.append(n);
    }
    return ok;
}

bool DbManager::findUsbTable(QVector<S_UsbTable>& out, uint kind)
{
    QVector<S_ConfigTable> rows;
    const bool ok = findConfigTable(rows, keyOf("usb", kind));
    for (const S_ConfigTable& c : rows) {
        S_UsbTable u;
        u.deviceName = c.name;
        u.interfaceType = c.c1;
        u.vendorId = c.c2;
        u.productId = c.c3;
        u.serialNumber = c.c4;
        u.deviceType = c.c5;
        u.remark = c.remark;
        out.append(u);
    }
    return ok;
}

// ---- Key/value texts ----

QString DbManager::findMapTable(const QString& key)
{
    const QString sql = QStringLiteral("SELECT * FROM \"mapTable\" WHERE \"key\" = ? ORDER BY rowid");
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, {text(key)}))
        return QString();
    QString value;
    while (query.next()) {
        value = query.value(1).toString();
        // A row whose value is NULL still counts as found.
        if (value.isNull())
            value = QString::fromLatin1("");
    }
    return value;
}

bool DbManager::findMapTable(QHash<QString, QString>& out, const QString& groups)
{
    QString where;
    QVariantList values;
    if (!groups.isEmpty())
        addFilter(where, values, "\"groups\" = ?", text(groups));
    const QString sql =
        QStringLiteral("SELECT * FROM \"mapTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next())
        out.insert(query.value(0).toString(), query.value(1).toString());
    return true;
}

bool DbManager::updateMapTable(const QString& key, const QString& value, const QString& groups)
{
    QString sql;
    QVariantList values;
    if (groups.isEmpty()) {
        sql = QStringLiteral("UPDATE \"mapTable\" SET \"value\" = ? WHERE \"key\" = ?");
        values << text(value) << text(key);
    } else {
        sql = QStringLiteral("UPDATE \"mapTable\" SET \"value\" = ?, \"groups\" = ? WHERE \"key\" = ?");
        values << text(value) << text(groups) << text(key);
    }
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    return true;
}

bool DbManager::addMapTable(const QString& key, const QString& value, const QString& groups)
{
    const QString sql =
        QStringLiteral("INSERT INTO \"mapTable\" (\"key\", \"value\", \"groups\") VALUES (?, ?, ?)");
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, {text(key), text(value), text(groups)}))
        return false;
    return true;
}

// ---- Named configurations ----

bool DbManager::findListNameTable(QStringList& out, int cid)
{
    // Each name once, in the order of its first row.
    const QString sql = QStringLiteral(
        "SELECT \"name\" FROM \"listTable\" WHERE \"cid\" = ? GROUP BY \"name\" ORDER BY MIN(rowid)");
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, {cid}))
        return false;
    while (query.next())
        out.append(query.value(0).toString());
    return true;
}

bool DbManager::findListTable(QMap<int, QString>& out, int cid, const QString& name)
{
    QString where;
    QVariantList values;
    addFilter(where, values, "\"cid\" = ?", cid);
    if (!name.isEmpty())
        addFilter(where, values, "\"name\" = ?", text(name));
    const QString sql =
        QStringLiteral("SELECT * FROM \"listTable\"") + where + QStringLiteral(" ORDER BY rowid");

    QSqlQuery query(db);
    if (!exec(query, __func__, sql, values))
        return false;
    while (query.next())
        out.insert(query.value(2).toInt(), query.value(3).toString());
    return true;
}

bool DbManager::addListTable(int cid, const QString& name, const QMap<int, QString>& values)
{
    QVector<QVariantList> rows;
    rows.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.append({cid, text(name), it.key(), text(it.value())});
    const QString failure =
        runTransaction(db, QString(), {}, QString::fromLatin1(kInsertList), rows, kCommitLower);
    if (!failure.isNull()) {
        ZAVIX_LOG_FAILURE(failure);
        return false;
    }
    return true;
}

bool DbManager::delListTable(int cid, const QString& name)
{
    const QString sql = QStringLiteral("DELETE FROM \"listTable\" WHERE \"cid\" = ? AND \"name\" = ?");
    QSqlQuery query(db);
    if (!exec(query, __func__, sql, {cid, text(name)}))
        return false;
    return true;
}
