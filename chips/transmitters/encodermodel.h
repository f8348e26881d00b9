#pragma once

#include "txmodel.h"

#include <QSet>

#include <optional>

// The rules in which the four encoder transmitters differ. The radio half is a basic transmitter's
// TxModel; the rest says how the frame, the key and the page's dependent items behave.
struct EncoderModel
{
    // Key type and key bytes: the long key has five key types and fifteen key bytes in registers
    // 48 to 62, the short one three key bytes in registers 48, 50 and 54.
    enum class Key
    {
        Long,
        Short
    };
    // Which mode items switch the data-rate maximum between "100" and "300".
    enum class RateMaximum
    {
        None,
        DataAndDirectMode,
        DataModeOnly
    };

    TxModel radio;
    Key key = Key::Long;
    // The filter follows rule A when the number written in the mode item's option is 2.
    bool filterByModeNumber = false;
    RateMaximum rateMaximum = RateMaximum::None;
    // Clock output, pin selectors, power steps and the mirrored output frequency.
    bool clockAndSteps = false;
    // Every Eid the model converts itself; the rest goes to the page's base operation.
    QSet<int> handledEids;

    bool handles(int eid) const { return handledEids.contains(eid); }
    // Register of a key byte item, none for an Eid that is no key byte of this model.
    std::optional<quint8> keyByteRegister(int eid) const;
    // The Eids of one model: radio items, the frame and option items and the key bytes.
    static QSet<int> frameEids(Key key);
};
