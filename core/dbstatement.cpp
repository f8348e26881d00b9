/*
 * Builds parameterized SQL for one table: select or remove sets the fixed head and tail, and each
 * where or equal appends a condition, the first after WHERE and the rest after AND. sql() joins
 * head, conditions and tail, and values() gives the bound values in the order of their
 * placeholders.
 */
#include "dbstatement.h"

#include <utility>

DbStatement::DbStatement(QString head, QString tail) : head(std::move(head)), tail(std::move(tail)) {}

DbStatement DbStatement::select(const char* table, const char* order)
{
    return DbStatement(QStringLiteral("SELECT * FROM \"%1\"").arg(QLatin1String(table)),
                       QStringLiteral(" ORDER BY ") + QLatin1String(order));
}

DbStatement DbStatement::remove(const char* table)
{
    return DbStatement(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)), QString());
}

DbStatement& DbStatement::where(const char* condition)
{
    addCondition(QLatin1String(condition));
    return *this;
}

// For example, equal("cid", 3) followed by equal("name", n, false) adds only ` WHERE "cid" = ?`
// and binds [3], so placeholders and values never drift apart.
DbStatement& DbStatement::equal(const char* column, const QVariant& value, bool inUse)
{
    if (inUse) {
        addCondition(QStringLiteral("\"%1\" = ?").arg(QLatin1String(column)));
        bound << value;
    }
    return *this;
}

void DbStatement::addCondition(const QString& condition)
{
    conditions += conditions.isEmpty() ? QLatin1String(" WHERE ") : QLatin1String(" AND ");
    conditions += condition;
}

QString DbStatement::sql() const
{
    return head + conditions + tail;
}

QVariant dbText(const QString& value)
{
    return value.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(value);
}
