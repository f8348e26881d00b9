#pragma once

#include "txregistercontext.h"

#include <optional>

// What the encoder transmitters' frame conversions read besides the radio items: numbers written
// in an item's text. An item whose text is no number in that base, or that the page marks invalid
// (outside its range), gives none, and its conversion leaves the registers as they were.
class EncoderRegisterContext : public TxRegisterContext
{
public:
    // base 0: the item's own number base.
    virtual std::optional<quint32> itemUInt(int eid, int base) = 0;
    virtual std::optional<qint32> itemInt(int eid, int base) = 0;
};
