#pragma once

#include "httpitem.h"

#include <QString>
#include <QVector>

// A request to or a reply from the update server, before it becomes or after it was JSON.
class HttpPacket
{
public:
    HttpPacket() = default;
    HttpPacket(const QString& cmd, const QString& user);
    HttpPacket(const QString& cmd, const QString& oid, const QString& value, int key, const QString& user);

    QString cmd() const { return m_cmd; }
    void setCmd(const QString& cmd) { m_cmd = cmd; }
    QString result() const { return m_result; }
    void setResult(const QString& result) { m_result = result; }
    QString user() const { return m_user; }
    void setUser(const QString& user) { m_user = user; }
    int len() const { return m_len; }
    void setLen(int len) { m_len = len; }

    QVector<HttpItem> items() const { return m_items; }
    void setItems(const QVector<HttpItem>& items) { m_items = items; }
    // Appends the element unchanged; len stays as it is.
    void appendItem(const HttpItem& item) { m_items.append(item); }

    // Adds the pair to the first element with that key, or to a new element (which counts in len).
    void addItem(const QString& oid, const QString& value, int key);
    // The value of the first pair with that oid in the elements with that key; "" when none.
    QString findValue(const QString& oid, int key) const;

private:
    QString m_cmd = QStringLiteral("FF");
    QString m_result = QStringLiteral("255");
    QString m_user = QStringLiteral("user");
    int m_len = 0;
    QVector<HttpItem> m_items;
};
