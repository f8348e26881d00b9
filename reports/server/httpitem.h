#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// One data element of an update-server packet: ordered (oid, value) text pairs under a key.
struct HttpItem
{
    int count = 0; // pairs added after the first one; a received element's "len" read as hex
    int key = 0;   // the caller's key, or the element's position in a received "data" array
    QVector<QPair<QString, QString>> pairs;
};
