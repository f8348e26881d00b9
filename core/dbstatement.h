#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The text and bound values of a statement on one table with optional filters: each filter in use
// adds `"column" = ?` to the WHERE clause, in the order the filters are given. Values never enter
// the text; the clauses come from fixed text only.
class DbStatement
{
public:
    // SELECT * FROM "table" [WHERE ...] ORDER BY order
    static DbStatement select(const char* table, const char* order = "rowid");
    // DELETE FROM "table" [WHERE ...]
    static DbStatement remove(const char* table);

    // A condition of fixed text that always applies.
    DbStatement& where(const char* condition);
    // "column" = value, only when inUse.
    DbStatement& equal(const char* column, const QVariant& value, bool inUse = true);

    QString sql() const;
    QVariantList values() const { return bound; }

private:
    DbStatement(QString head, QString tail);
    void addCondition(const QString& condition);

    QString head;
    QString conditions;
    QString tail;
    QVariantList bound;
};

// A null QString would be bound as SQL NULL; the tables keep empty texts instead.
QVariant dbText(const QString& value);
