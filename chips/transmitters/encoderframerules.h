#pragma once

#include <QString>

class ChipWidget;
class EncoderDiagram;

// The frame half of the encoder transmitters' hook: the titles of the twelve boxes around the
// frame buttons follow the field items, the top box of a switched-off field is hidden, the Stop
// Bit field carries the SyncWord field's length, order and value, and a value is cut to its bit
// length when the length changes. Every rule is safe to repeat and to re-enter: setting an item
// to what it already shows raises no change, which ends every chain.
class EncoderFrameRules
{
public:
    // "0x" and the value's upper-case hex digits, cut and padded to the bit length 32 - index
    // (0 to 32 bits; at least two digits). A text that is no 32-bit hex number counts as 0.
    static QString hexTitle(const QString& valueText, int lengthIndex);

    // True when the Eid is a frame item that these rules handled.
    static bool apply(ChipWidget* page, EncoderDiagram& diagram, int eid, int index);

    // The empty box of the ID/ADDR tab and the Stop Bit tab's note on the copied SyncWord data.
    static void createExtraWidgets(ChipWidget* page);
};
