#pragma once

#include <QString>
#include <QtGlobal>

// What a transceiver register map reads and writes: item values of the page and its register
// image. The page implements it over its edit items; tests over plain maps. An item missing from
// the page reads as 0 (text empty).
class TrxRegisterContext
{
public:
    virtual ~TrxRegisterContext() = default;

    // Value of a numeric item in its unit, single precision (0 when the text is no number).
    virtual float itemFloat(int eid) = 0;
    // Selected option index (-1 when none), or the line edit's text as unsigned in the item's base.
    virtual int itemIndex(int eid) = 0;
    // The number written in the item's first option (-1 when it shows no options).
    virtual int itemFirstOptionValue(int eid) = 0;
    // The value as shown.
    virtual QString itemText(int eid) = 0;
    // The text parsed in base (0 = the item's own base); 0 when it does not parse.
    virtual int itemInt(int eid, int base) = 0;
    virtual uint itemUInt(int eid, int base) = 0;
    virtual quint64 itemULongLong(int eid, int base) = 0;

    virtual quint8 regGet(quint8 addr) = 0;
    virtual void regSet(quint8 addr, quint8 value) = 0;
    // Merges the paramTable preset (group, key) into the image; nothing when there is none.
    virtual void applyPowerPreset(int group, int key) = 0;

    // Replaces the bits of mask in register addr by value (already shifted into place).
    void writeField(quint8 addr, quint8 mask, quint8 value)
    {
        regSet(addr, static_cast<quint8>((regGet(addr) & ~mask) | (value & mask)));
    }
    void writeFlag(quint8 addr, int bit, bool on) { writeField(addr, quint8(1u << bit), on ? 0xFF : 0x00); }
    // Writes the low count bytes of value into count registers from first on, least significant first.
    void writeLittleEndian(quint8 first, int count, quint64 value)
    {
        for (int i = 0; i < count; ++i)
            regSet(static_cast<quint8>(first + i), static_cast<quint8>(value >> (8 * i)));
    }
};
