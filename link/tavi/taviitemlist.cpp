/*
 * Builds the ordered items of Tavi requests: every add goes through makeItem, which sets the wire
 * length and marks the item as a request, and the index helpers quietly ignore or default
 * out-of-range positions instead of failing.
 */
#include "taviitemlist.h"

#include "taviprotocol.h"

namespace {

constexpr int kRequestReply = TaviProtocol::Result::Request;

TaviItem makeItem(int oid, const QByteArray& data)
{
    TaviItem item;
    // The wire length counts the 5 header bytes, so 2 data bytes give len 7.
    item.len = data.size() + 5;
    item.oid = oid;
    item.reply = kRequestReply;
    item.data = data;
    return item;
}

// With width 0 the value picks its size: 0x1234 needs 2 bytes and 0x12345 needs 3.
int bytesForWidth(uint value, ushort width)
{
    switch (width) {
    case 4:
        return 4;
    case 3:
        return 3;
    case 2:
        return 2;
    case 0:
        if (value > 0xFFFFFF)
            return 4;
        if (value > 0xFFFF)
            return 3;
        if (value > 0xFF)
            return 2;
        return 1;
    default:
        // A width of 1 or any unlisted width keeps only the low byte, so 0x1234 becomes the single
        // byte 0x34.
        return 1;
    }
}

} // namespace

TaviItemList::TaviItemList(int oid, uint value, ushort width)
{
    addItem(oid, value, width);
}

TaviItemList::TaviItemList(int oid, const char* data, ushort length)
{
    addItem(oid, data, length);
}

TaviItemList::TaviItemList(int oid)
{
    addItem(oid);
}

TaviItemList::TaviItemList(const TaviItem& item)
{
    append(item);
}

void TaviItemList::addItem(int oid, uint value, ushort width)
{
    const int n = bytesForWidth(value, width);
    QByteArray data(n, '\0');
    for (int i = 0; i < n; ++i)
        data[n - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    list.append(makeItem(oid, data));
}

bool TaviItemList::addItem(int oid, const QByteArray& data)
{
    if (data.size() > kMaxItemData)
        return false;
    list.append(makeItem(oid, data));
    return true;
}

bool TaviItemList::addItem(int oid, const char* data, ushort length)
{
    // A ushort length is at most 65535, five more than an item can carry.
    if (length > kMaxItemData)
        return false;
    list.append(makeItem(oid, QByteArray(data, length)));
    return true;
}

void TaviItemList::addItem(int oid)
{
    list.append(makeItem(oid, QByteArray()));
}

TaviItem TaviItemList::at(int i) const
{
    if (i < 0 || i >= list.size())
        return TaviItem();
    return list.at(i);
}

void TaviItemList::removeAt(int i)
{
    if (i >= 0 && i < list.size())
        list.removeAt(i);
}

void TaviItemList::removeFirst(int n)
{
    if (n <= 0)
        return;
    // n is clamped, so asking for more items than the list holds just empties it.
    list.erase(list.begin(), list.begin() + qMin(n, list.size()));
}

QByteArray TaviItemList::itemData(int oid) const
{
    for (const TaviItem& item : list) {
        // The first match wins, so the data of any later item with the same oid is never returned.
        if (item.oid == oid)
            return item.data;
    }
    return QByteArray();
}
