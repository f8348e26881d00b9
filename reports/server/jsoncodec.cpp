/*
 * Turns packets into the server's JSON body and back. packetToJson writes one "data" element for
 * each packet element that holds pairs. packetFromJson rebuilds the packet from such a body,
 * keeping the members that have the expected type and defaulting the rest.
 */
#include "jsoncodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString stringMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    // A member that is missing or not a string gives an empty text, e.g. a number 5 under "cmd"
    // reads as "".
    return v.isString() ? v.toString() : QString();
}

// A "len" member: only a JSON string holding a number in the base counts; anything else is 0.
int numberMember(const QJsonObject& object, int base)
{
    bool ok = false;
    const int n = stringMember(object, QStringLiteral("len")).toInt(&ok, base);
    return ok ? n : 0;
}
} // namespace

bool JsonCodec::packetToJson(QByteArray& json, const HttpPacket& packet) const
{
    const QVector<HttpItem> items = packet.items();
    QJsonArray data;
    for (const HttpItem& item : items) {
        // An element without pairs is left out of "data", yet still counts in every element's
        // "len": three elements, one of them empty, give two entries that each say len 3.
        if (item.pairs.isEmpty())
            continue;
        QJsonArray oidData;
        for (const auto& pair : item.pairs) {
            QJsonObject o;
            o.insert(QStringLiteral("oid"), pair.first);
            o.insert(QStringLiteral("value"), pair.second.isNull() ? QStringLiteral("") : pair.second);
            oidData.append(o);
        }
        QJsonObject element;
        element.insert(QStringLiteral("len"), items.size());
        element.insert(QStringLiteral("oidData"), oidData);
        data.append(element);
    }
    QJsonObject root;
    root.insert(QStringLiteral("cmd"), packet.cmd());
    root.insert(QStringLiteral("result"), packet.result());
    root.insert(QStringLiteral("len"), packet.len());
    root.insert(QStringLiteral("user"), packet.user());
    root.insert(QStringLiteral("data"), data);
    json = QJsonDocument(root).toJson(QJsonDocument::Indented);
    return true;
}

bool JsonCodec::packetFromJson(HttpPacket& packet, const QByteArray& json) const
{
    if (json.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // A valid document that is not an object, or an empty object, counts as read and leaves packet
    // unchanged.
    if (!doc.isObject())
        return true;
    const QJsonObject root = doc.object();
    if (root.isEmpty())
        return true;
    packet.setCmd(stringMember(root, QStringLiteral("cmd")));
    packet.setResult(stringMember(root, QStringLiteral("result")));
    packet.setUser(stringMember(root, QStringLiteral("user")));
    packet.setLen(numberMember(root, 10));
    const QJsonArray data = root.value(QStringLiteral("data")).toArray();
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject entry = data.at(i).toObject();
        if (!data.at(i).isObject() || entry.isEmpty())
            continue;
        HttpItem item;
        // The element's len is read in base 16 ("1A" gives 26), while the root's is read in base
        // 10.
        item.count = numberMember(entry, 16);
        // The key is the entry's index in "data", so skipped entries leave gaps: entries 0 and 2
        // read with a non-object at 1 give keys 0 and 2.
        item.key = i;
        const QJsonArray oidData = entry.value(QStringLiteral("oidData")).toArray();
        for (const QJsonValue& v : oidData) {
            const QJsonObject pair = v.toObject();
            if (!v.isObject() || pair.isEmpty())
                continue;
            item.pairs.append(qMakePair(stringMember(pair, QStringLiteral("oid")),
                                        stringMember(pair, QStringLiteral("value"))));
        }
        packet.appendItem(item);
    }
    return true;
}
