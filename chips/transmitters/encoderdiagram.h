#pragma once

#include <QPointer>

class Arrow;
class ChipWidget;
class Line;
class QGroupBox;
class QWidget;

// The diagram widgets of an encoder transmitter page. Every build makes a complete new set, the
// block diagram's arrows and lines and the twelve title boxes of the frame row, and places only
// what the requested face shows (packet index 0: block diagram, any other: frame row). The
// widgets that the face does not place live under a hidden holder of the page, so the hook can
// still title and show them without their ever appearing on screen; the holder of the previous
// build is deleted with its widgets. Members are null until the first build and whenever the
// page host has deleted the box that held them.
class EncoderDiagram
{
public:
    QGroupBox* build(ChipWidget* page, int packetIndex, bool withClock);

    QPointer<Arrow> dataArrow;
    QPointer<Arrow> clockArrow;
    QPointer<Line> clockLineV;
    QPointer<Line> clockLineH;
    QPointer<QGroupBox> preambleTopBox;
    QPointer<QGroupBox> preambleBottomBox;
    QPointer<QGroupBox> syncWordTopBox;
    QPointer<QGroupBox> syncWordBottomBox;
    QPointer<QGroupBox> idAddrTopBox;
    QPointer<QGroupBox> idAddrBottomBox;
    QPointer<QGroupBox> keyTopBox;
    QPointer<QGroupBox> keyBottomBox;
    QPointer<QGroupBox> lbdTopBox;
    QPointer<QGroupBox> lbdBottomBox;
    QPointer<QGroupBox> stopBitTopBox;
    QPointer<QGroupBox> stopBitBottomBox;

private:
    QGroupBox* buildFrameRow(ChipWidget* page);

    QPointer<QWidget> holder;
};
