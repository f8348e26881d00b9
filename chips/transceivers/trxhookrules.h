#pragma once

#include "packetdiagramwidgets.h"

#include <QString>

class ChipWidget;
class EditItem;

// What the hook rules of both transceiver designs share: reading and changing the page's items by
// Eid (an item the page lacks reads as index 0 and empty text and is left alone), the block
// diagram's antenna, data and clock arrows (a widget not built yet is skipped), and texts in the
// translation context of the model class.
class TrxHookRules
{
protected:
    TrxHookRules(ChipWidget* page, PacketDiagramWidgets& widgets);

    EditItem* item(int eid) const;
    int indexOf(int eid) const;
    QString textOf(int eid) const;
    QString textWithUnitOf(int eid) const;
    QString hexTextOf(int eid, int bits) const;
    void setEnabled(int eid, bool enabled) const;
    QString tr(const char* text) const;

    static void setTitle(QGroupBox* box, const QString& title);
    static void setShown(QWidget* widget, bool shown);

    // The antenna and the data arrow: towards the chip when it transmits the data.
    void showDataDirection(bool transmit) const;
    void showClockPath(bool shown) const;
    // The data and clock arrows name the pins chosen in 0x2001 and 0x2002.
    void showPinTexts() const;
    // The clock pin (0x2002) back at its first option, with the data pin's option greyed out.
    void resetClockPin(int dataPinOption) const;
    // The data pin (0x2001) changed: its option is greyed out in the clock pin's list while that
    // list is enabled.
    void dataPinChanged(EditItem* dataPin, int clockOption) const;
    void clockPinChanged(EditItem* clockPin) const;

    ChipWidget* page;
    PacketDiagramWidgets& w;
};
