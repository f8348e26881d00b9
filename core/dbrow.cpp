/*
 * Reads one result row of a QSqlQuery. Each >> takes the next column, skip passes one, and textAt
 * reads any column by index without moving.
 */
#include "dbrow.h"

#include <QSqlQuery>
#include <QVariant>

DbRow::DbRow(const QSqlQuery& query) : query(query) {}

DbRow& DbRow::operator>>(int& value)
{
    value = query.value(next++).toInt();
    return *this;
}

DbRow& DbRow::operator>>(QString& value)
{
    value = query.value(next++).toString();
    return *this;
}

DbRow& DbRow::skip()
{
    ++next;
    return *this;
}

QString DbRow::textAt(int column) const
{
    return query.value(column).toString();
}
