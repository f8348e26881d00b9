#pragma once

#include "antenna.h"
#include "arrow.h"
#include "line.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>

// The widgets of a transceiver page's latest diagram, which its hook addresses. Every build
// replaces them; a widget that the shown face does not place waits in the hidden holder, so showing
// it never makes it a window of its own. Null until the first build; lengthButton, addressButton
// and fieldGrid only while the field row of packet format 4 is shown.
struct PacketDiagramWidgets
{
    QPointer<Arrow> dataArrow;
    QPointer<Arrow> clockArrow;
    QPointer<Line> clockLineV;
    QPointer<Line> clockLineH;
    QPointer<Antenna> antenna;
    QPointer<QGroupBox> preambleTopBox, preambleBottomBox;
    QPointer<QGroupBox> syncWordTopBox, syncWordBottomBox;
    QPointer<QGroupBox> lengthTopBox, lengthBottomBox;
    QPointer<QGroupBox> addressTopBox, addressBottomBox;
    QPointer<QGroupBox> seqnumTopBox, seqnumBottomBox;
    QPointer<QGroupBox> fcs2TopBox, fcs2BottomBox;
    QPointer<QGroupBox> payloadTopBox, payloadBottomBox;
    QPointer<QGroupBox> crcTopBox, crcBottomBox;
    QPointer<QPushButton> lengthButton;
    QPointer<QPushButton> addressButton;
    QPointer<QGridLayout> fieldGrid;
    // Parent of the widgets that the latest build did not place; owned by the page.
    QPointer<QWidget> holder;
};
