/*
 * Builds the request and reply packets the update code exchanges: pairs are grouped into elements
 * by key, and a new key adds an element and raises len by one.
 */
#include "httppacket.h"

HttpPacket::HttpPacket(const QString& cmd, const QString& user) : m_cmd(cmd), m_user(user) {}

HttpPacket::HttpPacket(const QString& cmd, const QString& oid, const QString& value, int key,
                       const QString& user)
    : m_cmd(cmd), m_user(user)
{
    addItem(oid, value, key);
}

void HttpPacket::addItem(const QString& oid, const QString& value, int key)
{
    // Only the first element with the key receives the pair; its count rises with each pair after
    // the first.
    for (HttpItem& item : m_items) {
        if (item.key == key) {
            item.pairs.append(qMakePair(oid, value));
            ++item.count;
            return;
        }
    }
    HttpItem item;
    item.count = 0;
    item.key = key;
    item.pairs.append(qMakePair(oid, value));
    m_items.append(item);
    ++m_len;
}

QString HttpPacket::findValue(const QString& oid, int key) const
{
    for (const HttpItem& item : m_items) {
        if (item.key != key)
            continue;
        for (const auto& pair : item.pairs) {
            if (pair.first == oid)
                return pair.second;
        }
    }
    return QStringLiteral("");
}
