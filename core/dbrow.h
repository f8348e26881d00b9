#pragma once

#include <QString>

class QSqlQuery;

// The current result row of a query, read column by column from the first: the tables' column
// order is the file format. Integers take the database's conversion, so a text that is no number
// reads as 0; a NULL text reads as an empty one.
class DbRow
{
public:
    explicit DbRow(const QSqlQuery& query);

    DbRow& operator>>(int& value);
    DbRow& operator>>(QString& value);
    // Passes over a column that the record does not hold.
    DbRow& skip();
    // One column by position, apart from the reading order.
    QString textAt(int column) const;

private:
    const QSqlQuery& query;
    int next = 0;
};
