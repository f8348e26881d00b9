#pragma once

#include <QtGlobal>

// What a transmitter register map reads and writes: item values of the page and its register
// image. The page implements it over its edit items; tests over plain maps.
class TxRegisterContext
{
public:
    virtual ~TxRegisterContext() = default;

    // Value of a numeric item in its unit (0 when the text is no number).
    virtual float itemFloat(int eid) = 0;
    // Selected option index (-1 when none).
    virtual int itemIndex(int eid) = 0;
    // The number written in the item's first option (-1 when it shows no options).
    virtual int itemFirstOptionValue(int eid) = 0;

    virtual quint8 regGet(quint8 addr) = 0;
    virtual void regSet(quint8 addr, quint8 value) = 0;
    // Merges the paramTable preset (group, key) into the image; nothing when there is none.
    virtual void applyPowerPreset(int group, int key) = 0;
};
