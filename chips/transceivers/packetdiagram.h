#pragma once

#include "packetdiagramwidgets.h"

class ChipWidget;

// The block diagram (index 0) and the four packet-format rows (indexes 1 to 4) of the transceiver
// pages. Both designs draw the same diagram; they differ in the tabs the buttons open and in the
// block diagram of the chips without a clock output.
class PacketDiagram
{
public:
    struct Tabs
    {
        int chip;
        int preamble;
        int syncWord;
        int payload[4]; // payload tab of formats 1 to 4 ("Data" in format 4)
        int crc;
        int length;
        int address;
        int seqnum;
        int fcs2;
    };
    struct Style
    {
        Tabs tabs;
        bool clockPath; // block diagram with the clock arrow and lines
    };
    static const Style& designA();
    static const Style& designB();
    static const Style& designBWithoutClock();

    // A new parentless box for the page host; every diagram member of widgets is replaced.
    static QGroupBox* build(ChipWidget* page, const Style& style, PacketDiagramWidgets& widgets, int packetIndex);

    // The field order of the format-4 row: Length and Address in their columns (Address first when
    // addressFirst).
    static void placeLengthAndAddress(PacketDiagramWidgets& widgets, bool addressFirst);
};
