#pragma once

#include "taviitem.h"

#include <QVector>

// The ordered items of a Tavi message. A value type: copies share storage until one is changed.
class TaviItemList
{
public:
    // The wire length of an item is 16 bits and includes its 5 header bytes.
    static constexpr int kMaxItemData = 0xFFFF - 5;

    TaviItemList() = default;
    TaviItemList(int oid, uint value, ushort width);
    TaviItemList(int oid, const char* data, ushort length);
    explicit TaviItemList(int oid);
    explicit TaviItemList(const TaviItem& item);

    // `value` big-endian in n bytes: width 4, 3 or 2 give that many, width 0 the fewest of 1..4
    // that hold the value, any other width one byte (the low byte).
    void addItem(int oid, uint value, ushort width);
    // These refuse (return false, append nothing) data longer than kMaxItemData.
    bool addItem(int oid, const QByteArray& data);
    bool addItem(int oid, const char* data, ushort length);
    // A query item: no data.
    void addItem(int oid);

    int size() const { return list.size(); }
    bool isEmpty() const { return list.isEmpty(); }
    // A copy; a default item when i is out of range.
    TaviItem at(int i) const;
    void append(const TaviItem& item) { list.append(item); }
    void removeAt(int i);
    void clear() { list.clear(); }
    // Removes the first n items (all of them when n >= size()).
    void removeFirst(int n);

    // The data of the first item with this oid; empty when there is none.
    QByteArray itemData(int oid) const;

private:
    QVector<TaviItem> list;
};

Q_DECLARE_METATYPE(TaviItemList)
