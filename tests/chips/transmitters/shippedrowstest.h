#pragma once

// The base of the shipped-rows tests of the transmitters and receivers: one database built from
// the given row files for the whole test, and the reads the tests check the rows with.
#include "testappfolder.h"

#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct ShippedItem
{
    int gid = 0;
    int oid = 0;
    int enable = 0;
    QString name, min, max, value;
};

class ShippedRowsTest : public QObject
{
protected:
    bool openRows(const QStringList& sqlFiles)
    {
        if (!folder.buildDatabaseFromFiles(sqlFiles))
            return false;
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shipped"));
        db.setDatabaseName(folder.databasePath());
        return db.open();
    }

    void closeRows()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("shipped"));
    }

    // The texts of an option list, in their order.
    QStringList options(int oid)
    {
        QStringList texts;
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT text FROM optionTable WHERE oid = ? ORDER BY rowid"));
        query.addBindValue(oid);
        if (query.exec()) {
            while (query.next())
                texts << query.value(0).toString();
        }
        return texts;
    }

    // The chip's shown items by Eid.
    QMap<int, ShippedItem> items(int cid)
    {
        QMap<int, ShippedItem> result;
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT eid, gid, oid, enable, name, min, max, value FROM itemsTable "
                                     "WHERE cid = ? AND flag = 1"));
        query.addBindValue(cid);
        if (query.exec()) {
            while (query.next()) {
                ShippedItem item{query.value(1).toInt(),    query.value(2).toInt(),
                                 query.value(3).toInt(),    query.value(4).toString(),
                                 query.value(5).toString(), query.value(6).toString(),
                                 query.value(7).toString()};
                result.insert(query.value(0).toInt(), item);
            }
        }
        return result;
    }

    // The first column of a query, as integers.
    QVector<int> ints(const QString& sql)
    {
        QVector<int> values;
        QSqlQuery query(db);
        if (query.exec(sql)) {
            while (query.next())
                values << query.value(0).toInt();
        }
        return values;
    }

    TestAppFolder folder;
    QSqlDatabase db;
};
